#include "plugin/CabInterface.h"

namespace lumorax::cab {

namespace {

struct Name {
    int32_t first;
    int32_t last;
    const char* name;
};

const Name kPanel[] = {
    {100, 100, "start-up lamp"},
    {104, 104, "current-falling lamp"},
    {106, 106, "pilot lamp"},
    {107, 107, "current-negative lamp"},
    {111, 111, "door-cut lamp"},
    {120, 120, "step-in-force lamp"},
    {122, 122, "overspeed alarm lamp"},
    {124, 124, "step-known lamp"},
    {125, 125, "acknowledgement lamp"},
    {126, 126, "stop-step lamp"},
    {127, 127, "beacon lamp"},
    {128, 128, "pattern warning"},
    {130, 130, "no-step lamp"},
    {131, 135, "speed-step lamp"},
    {140, 140, "setting menu"},
    {141, 148, "setting-menu item lamp"},
    {151, 151, "driver's door control"},
    {152, 152, "menu picture"},
    {153, 153, "route display"},
    {154, 157, "clock digit"},
    {158, 160, "distance digit"},
    {164, 164, "emergency-brake lamp"},
    {165, 165, "speed-step indicator"},
    {170, 178, "car picture"},
    {180, 180, "number of cars"},
    {181, 187, "car status"},
    {188, 188, "door lamp (car status of car 8)"},
    {189, 201, "door lamp"},
    {202, 202, "previous stop"},
    {203, 203, "next stop"},
    {204, 205, "next-stop message"},
    {206, 207, "approach message"},
    {210, 210, "switch lamp"},
    {212, 212, "door-control screen"},
    {213, 213, "number of cars (copy)"},
};

const Name kSound[] = {
    {31, 31, "overspeed alarm"},       {220, 227, "chime"},
    {231, 231, "approach chime"},      {232, 232, "door-open sound"},
    {233, 233, "door-hold key sound"}, {234, 234, "door-close key sound"},
    {235, 235, "door-open key sound"}, {236, 237, "held-key sound"},
};

const Name kNormalKeys[] = {
    {0, 0, "held-key sound"}, {2, 2, "display standby"},    {3, 3, "acknowledge alarm"},
    {7, 7, "chime"},          {8, 8, "door cut"},           {9, 9, "door hold"},
    {10, 10, "close doors"},  {11, 11, "open doors"},       {12, 12, "door-control screen"},
    {13, 13, "setting menu"}, {15, 15, "switch with lamp"},
};
const Name kMenuKeys[] = {
    {1, 1, "confirm"},     {2, 2, "close menu"}, {5, 5, "cursor up"},
    {6, 6, "cursor down"}, {7, 14, "menu item"}, {15, 15, "clear cursor"},
};
const Name kDoorScreenKeys[] = {
    {1, 2, "close screen"},
    {3, 3, "driver's control on"},
    {4, 4, "driver's control off"},
    {12, 12, "show choice"},
};

const Name kBeacons[] = {
    {100, 100, "signal approach"},
    {101, 102, "own protection"},
    {103, 103, "stop delay"},
    {104, 104, "forced stop"},
    {105, 105, "beacon lamp and speed-limit mode"},
    {106, 106, "line speed limit"},
    {107, 107, "menu cursor"},
    {108, 108, "pattern check"},
    {109, 111, "own protection"},
    {112, 120, "not implemented"},
    {121, 121, "cap or stop at a signal"},
    {122, 122, "not implemented"},
    {123, 123, "no effect"},
    {124, 129, "not implemented"},
    {130, 130, "aspect table"},
    {131, 131, "route change"},
    {132, 132, "route display A"},
    {133, 133, "route display B"},
    {134, 134, "stop list entry"},
    {135, 135, "door sides for openings"},
    {136, 136, "door sides for closings"},
    {137, 137, "driver's door control"},
};

const char* const kHostKeys[] = {"S", "A1", "A2", "B1", "B2", "C1", "C2", "D",
                                 "E", "F",  "G",  "H",  "I",  "J",  "K",  "L"};

template <int32_t N> const char* find(const Name (&names)[N], int32_t n) {
    for (const Name& entry : names) {
        if (n >= entry.first && n <= entry.last) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace

const char* panelSlotName(int32_t slot) {
    return find(kPanel, slot);
}

const char* soundSlotName(int32_t slot) {
    return find(kSound, slot);
}

const char* keyName(int32_t screen, int32_t key) {
    switch (screen) {
    case kScreenNormal:
        return find(kNormalKeys, key);
    case kScreenSettingMenu:
        return find(kMenuKeys, key);
    case kScreenDoorControl:
        return find(kDoorScreenKeys, key);
    default:
        return nullptr;
    }
}

const char* hostKeyName(int32_t key) {
    return key >= 0 && key < 16 ? kHostKeys[key] : nullptr;
}

const char* beaconTypeName(int32_t type) {
    return find(kBeacons, type);
}

} // namespace lumorax::cab
