// The cab log in-process, fed frames and calls as the simulator side feeds
// it: the line each display's change writes, sounds at a volume and on slots
// without a name, the host's refusals, the plug-in's hold, the door lamps of
// short trains, the forced stop held off by the limit mode, and the route
// change's displays named for the door opening the driver's key makes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "controls/KeyDispatch.h"
#include "host/scenario/CabSlots.h"
#include "host/scenario/SlotNames.h"
#include "host/scenario/observe/CabLog.h"
#include "host/scenario/sim/HostCall.h"
#include "plugin/CabInterface.h"

namespace lumorax::scenario {
namespace {

constexpr int kUnnamedSlot = 250; // a slot the cab interface gives no name

// One cab log and the slots of the frames it is fed.
struct Cab {
    CabLog log;
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    Handles handles{};
    DriverView driver;
    std::string refusal;
    float speed = 0.0f;
    int32_t time = 0;
    size_t read = 0; // the lines already returned by newLines()

    void frame() {
        VehicleState state{};
        state.time = time;
        state.speed = speed;
        const std::vector<std::string> shown;
        log.frame(
            FrameObservation{state, handles, panel, sound, shown, driver, true, handles, refusal});
        time += 100;
    }
    void call(const HostCall& c) {
        log.beforeCall(c);
        log.call(c);
    }
    // The lines written since the last call, without their stamps.
    std::vector<std::string> newLines() {
        std::vector<std::string> out;
        std::istringstream in(log.text().substr(read));
        read = log.text().size();
        std::string line;
        while (std::getline(in, line)) {
            const size_t stamp = line.find(" km/h  ");
            out.push_back(stamp == std::string::npos ? line : line.substr(stamp + 7));
        }
        return out;
    }
};

HostCall beaconCall(int32_t type, int32_t optional) {
    HostCall c;
    c.entry = Entry::SetBeaconData;
    c.origin = Origin::Track;
    c.beacon.type = type;
    c.beacon.optional = optional;
    return c;
}

HostCall plainCall(Entry entry, int32_t value = 0, int line = 0) {
    HostCall c;
    c.entry = entry;
    c.value = value;
    c.line = line;
    return c;
}

using Lines = std::vector<std::string>;

struct DisplayCase {
    int slot;
    int32_t value;
    const char* line; // after "REF" (the slot's name and number)
};

TEST(CabLog, EachDisplaysChangeIsOneLine) {
    const DisplayCase cases[] = {
        {slot::kDoorControlScreen, 2, " shown, driver's door control marked on"},
        {slot::kDoorControlScreen, 1, " shown, driver's door control marked off"},
        {slot::kDoorControlScreen, 0, " closed"},
        {slot::kStepIndicator, 4, ": speed step 3 (alarm above 51 km/h)"},
        {slot::kStepIndicator, 0, ": blank (display standby)"},
        {slot::kNextStation, 5, ": station 5"},
        {slot::kNextStation, 0, ": blank"},
        {slot::kSettingMenu, 1, " shown"},
        {slot::kSettingMenu, 0, " closed"},
        {slot::kEmergencyLamp, 1, " on"},
        {slot::kRouteDisplayB, 3, ": 3"},
        {slot::kNextStopMark, 1,
         " lit: the first frame above 30 km/h since the start or the last door closing; it names "
         "the next stop for 5 s"},
        {slot::kApproachMark, 1,
         " lit: the train passed 500 m before the next stop, as the stop advance of the last "
         "door opening armed it"},
        {slot::kNextStopNumber, 6, ": station 6"},
        {slot::kPatternWarning, 1, " blinking"},
        {slot::kSpeedLimitLamp, 1, " on"},
    };
    Cab cab;
    cab.frame();
    cab.newLines();
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE("panel " + std::to_string(c.slot) + " = " + std::to_string(c.value));
        cab.panel[c.slot] = c.value;
        cab.frame();
        EXPECT_EQ(cab.newLines(), Lines{panelRef(c.slot) + c.line});
    }
    // A slot the log does not follow writes nothing, nor a mark or a number
    // going out, nor a warning or a lamp changing only its value.
    cab.panel[kUnnamedSlot] = 7;
    cab.panel[slot::kNextStopMark] = 0;
    cab.panel[slot::kApproachMark] = 0;
    cab.panel[slot::kNextStopNumber] = 0;
    cab.panel[slot::kPatternWarning] = 2;
    cab.panel[slot::kSpeedLimitLamp] = 2;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{});
}

TEST(CabLog, SoundsAtAVolumeAndOnSlotsWithoutAName) {
    Cab cab;
    cab.frame();
    cab.newLines();
    cab.sound[kUnnamedSlot] = slot::kSoundOnce;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{"sound 250 played once"});
    cab.sound[kUnnamedSlot] = -4000;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{"sound 250 looping at volume -4000"});
    cab.sound[kUnnamedSlot] = slot::kSoundStop;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{"sound 250 stopped"});
    // The host's own value after a play-once says nothing.
    cab.sound[kUnnamedSlot] = slot::kSoundContinue;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{});
}

TEST(CabLog, TheHostsRefusalAndThePlugInsHoldStartAndEndOnce) {
    Cab cab;
    cab.driver.brake = 2;
    cab.handles.brake = 2;
    cab.frame();
    cab.newLines();
    cab.refusal = "power 9 out of range 0..5";
    cab.handles.brake = 8;
    cab.frame();
    EXPECT_EQ(cab.newLines(),
              (Lines{"host: handles refused: power 9 out of range 0..5; the plug-in is marked "
                     "failed",
                     "plug-in holds the train: brake 8, power 0"}));
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{});
    cab.refusal.clear();
    cab.handles.brake = 2;
    cab.frame();
    EXPECT_EQ(cab.newLines(), (Lines{"host: the plug-in's handles are taken again",
                                     "handles back with the driver"}));
}

TEST(CabLog, AShortTrainsDoorLampsAreItsCarsOnly) {
    struct LampCase {
        int32_t cars;
        const char* lamps;
    } cases[] = {{1, "(panel 194)"}, {2, "(panel 194-195)"}, {8, "(panel 194-199)"}};
    for (const LampCase& c : cases) {
        SCOPED_TRACE(c.cars);
        Cab cab;
        HostCall spec = plainCall(Entry::SetVehicleSpec);
        spec.spec.cars = c.cars;
        cab.call(spec);
        cab.frame();
        cab.newLines();
        cab.panel[slot::kFirstDoorLamp + slot::kDoorLampsPerSide] = 1;
        cab.frame();
        EXPECT_EQ(cab.newLines(),
                  Lines{std::string("side 1 door lamps ") + c.lamps + ": doors open"});
    }
}

TEST(CabLog, AForcedStopUnderTheLimitModeActsAfterTheDoorClosing) {
    Cab cab;
    cab.frame();
    cab.call(beaconCall(105, 1));
    cab.call(beaconCall(104, 0));
    EXPECT_EQ(cab.newLines(),
              Lines{"forced stop set (type-104 beacon): from the next evaluation of the own "
                    "table every aspect gives step 0, for the rest of the run; the speed-limit "
                    "mode (type-105 beacon) holds it off until the next door closing"});
    // Step 0 shown while the limit mode holds: not yet the forced stop.
    cab.panel[slot::kStepIndicator] = 1;
    cab.frame();
    const Lines held = cab.newLines();
    ASSERT_EQ(held.size(), 1u);
    cab.call(plainCall(Entry::DoorClose));
    EXPECT_EQ(cab.newLines(),
              Lines{"speed-limit mode ended by the door closing: the forced stop acts from the "
                    "next evaluation of the own table"});
    cab.panel[slot::kStepIndicator] = 2;
    cab.frame();
    cab.panel[slot::kStepIndicator] = 1;
    cab.frame();
    const Lines acting = cab.newLines();
    ASSERT_EQ(acting.size(), 3u);
    EXPECT_EQ(acting[2], "forced stop acting: the own table gives step 0 for every aspect; "
                         "nothing clears it");
    // A second door closing after it acts says nothing more.
    cab.call(beaconCall(105, 1));
    cab.call(plainCall(Entry::DoorClose));
    EXPECT_EQ(cab.newLines(), Lines{});
}

TEST(CabLog, TheDriversDoorKeyTakesUpARouteChangeAtAStand) {
    Cab cab;
    cab.panel[slot::kDriverDoorControl] = 1;
    cab.frame();
    cab.call(beaconCall(131, 0));
    cab.newLines();
    // The key in motion, or a key other than door-open, takes nothing up.
    cab.speed = 20.0f;
    cab.frame();
    cab.call(plainCall(Entry::KeyDown, cabKey::kDoorOpen, 12));
    cab.speed = 0.0f;
    cab.frame();
    cab.call(plainCall(Entry::KeyDown, cabKey::kDoorOpen - 1, 13));
    cab.newLines();
    cab.call(plainCall(Entry::KeyDown, cabKey::kDoorOpen, 14));
    cab.panel[slot::kMenuPicture] = 4;
    cab.frame();
    const std::string door =
        scenario::panelSlotNameFor(slot::kMenuPicture, ::lumorax::cab::kByDoor);
    ASSERT_FALSE(door.empty());
    EXPECT_NE(door, panelSlotName(slot::kMenuPicture));
    EXPECT_EQ(cab.newLines(), Lines{door + " (panel 152): 4"});
    // The next frame's change is the menu's again.
    cab.panel[slot::kMenuPicture] = 5;
    cab.frame();
    EXPECT_EQ(cab.newLines(), Lines{panelRef(slot::kMenuPicture) + ": 5"});
}

TEST(SlotNames, SlotsWithoutANameAreNamedByNumber) {
    EXPECT_EQ(panelRef(kUnnamedSlot), "panel 250");
    EXPECT_EQ(soundRef(kUnnamedSlot), "sound 250");
    EXPECT_EQ(panelSlotUseNames(kUnnamedSlot), "");
    EXPECT_EQ(beaconTypeName(99), "");
    EXPECT_EQ(panelRef(slot::kAlarmLamp), panelSlotName(slot::kAlarmLamp) + " (panel 122)");
    EXPECT_FALSE(panelSlotName(slot::kAlarmLamp).empty());
    EXPECT_FALSE(beaconTypeName(105).empty());
    // A slot of several uses: each name once, in the registry's order.
    const std::string uses = panelSlotUseNames(slot::kMenuPicture);
    EXPECT_NE(uses.find(" / "), std::string::npos) << uses;
    EXPECT_NE(uses.find(scenario::panelSlotNameFor(slot::kMenuPicture, ::lumorax::cab::kByDoor)),
              std::string::npos)
        << uses;
}

} // namespace
} // namespace lumorax::scenario
