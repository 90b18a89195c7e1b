#include "host/scenario/CabNames.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "monitor/MonitorRefresh.h"
#include "monitor/SpeedAlarm.h"
#include "output/OutputQueue.h"
#include "plugin/CabInterface.h"
#include "plugin/CabInterfaceJa.h"

namespace lumorax::scenario {

namespace {

constexpr int32_t kSlots = 256;
constexpr int32_t kKeys = 16;
constexpr int32_t kLastBeaconType = 255; // the page names types 0..255

using NameOf = const char* (*)(int32_t);

// {"n":"name",...} for every number in [0, count) that has a name.
std::string table(int32_t count, NameOf name) {
    std::string out = "{";
    for (int32_t i = 0; i < count; ++i) {
        const char* text = name(i);
        if (text != nullptr) {
            out += (out.size() > 1 ? "," : "") + jsonString(std::to_string(i)) + ":" +
                   jsonString(text);
        }
    }
    return out + "}";
}

// The names of the uses of slots with more than one, by what writes them:
// {"152":{"beacon":"...","door":"...",...},...}. The page names a change by
// the calls made before its frame.
struct CauseName {
    uint32_t cause;
    const char* word;
};
constexpr CauseName kCauses[] = {
    {cab::kBySetUp, "setUp"},   {cab::kByInitialize, "initialize"},
    {cab::kByFrame, "frame"},   {cab::kByKey, "key"},
    {cab::kByDoor, "door"},     {cab::kByBeacon, "beacon"},
    {cab::kByHandle, "handle"},
};
constexpr int32_t kMaxUses = 8;

using UsesOf = int32_t (*)(int32_t, const cab::SlotUse**, int32_t);
using NameFor = const char* (*)(int32_t, uint32_t);

std::string sharedUses(UsesOf uses, NameFor nameFor) {
    std::string out = "{";
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const cab::SlotUse* found[kMaxUses];
        if (uses(slot, found, kMaxUses) < 2) {
            continue;
        }
        std::string byCause;
        for (const CauseName& c : kCauses) {
            const char* name = nameFor(slot, c.cause);
            if (name != nullptr) {
                byCause +=
                    (byCause.empty() ? "" : ",") + jsonString(c.word) + ":" + jsonString(name);
            }
        }
        out +=
            (out.size() > 1 ? "," : "") + jsonString(std::to_string(slot)) + ":{" + byCause + "}";
    }
    return out + "}";
}

// --- The registry's Japanese, found through the English entry ------------
// The main use of a slot is the first use covering it, as panelSlotName
// takes it; a use for some causes the first whose causes match, else the main.
const char* useNameJa(UsesOf uses, int32_t slot, uint32_t causes) {
    const cab::SlotUse* found[kMaxUses];
    const int32_t n = uses(slot, found, kMaxUses);
    if (n == 0) {
        return nullptr;
    }
    const cab::SlotUse* use = found[0];
    for (int32_t i = 0; i < n && i < kMaxUses; ++i) {
        if ((found[i]->causes & causes) != 0) {
            use = found[i];
            break;
        }
    }
    const cab::SlotUseJa* ja = cab::japanese(*use);
    return ja != nullptr ? ja->name : nullptr;
}
// The Japanese tables are written by runs, so that a page carries each name
// once for a run of slots or types that share it: {"131-135":"...","140":"..."}
// (cabview.js, lumoraxNamesIn, spreads them out again). `value` gives a
// number's JSON value, empty when it has none.
template <typename Value> std::string runs(int32_t count, Value value) {
    std::string out = "{";
    int32_t i = 0;
    while (i < count) {
        const std::string v = value(i);
        int32_t last = i;
        while (!v.empty() && last + 1 < count && value(last + 1) == v) {
            ++last;
        }
        if (!v.empty()) {
            out += (out.size() > 1 ? ",\"" : "\"") + std::to_string(i) +
                   (last > i ? "-" + std::to_string(last) : "") + "\":" + v;
        }
        i = last + 1;
    }
    return out + "}";
}

std::string runsOf(int32_t count, NameOf name) {
    return runs(count, [name](int32_t i) {
        const char* text = name(i);
        return text != nullptr ? jsonString(text) : std::string();
    });
}

const char* panelNameJa(int32_t slot) {
    return useNameJa(cab::panelSlotUses, slot, 0);
}
const char* soundNameJa(int32_t slot) {
    return useNameJa(cab::soundSlotUses, slot, 0);
}
const char* panelNameForJa(int32_t slot, uint32_t causes) {
    return useNameJa(cab::panelSlotUses, slot, causes);
}
const char* soundNameForJa(int32_t slot, uint32_t causes) {
    return useNameJa(cab::soundSlotUses, slot, causes);
}
const char* keyNameJa(int32_t screen, int32_t key) {
    const cab::KeyUse* use = cab::findKey(screen, key);
    const cab::KeyUseJa* ja = use != nullptr ? cab::japanese(*use) : nullptr;
    return ja != nullptr ? ja->name : nullptr;
}
const char* normalKeyJa(int32_t key) {
    return keyNameJa(cab::kScreenNormal, key);
}
const char* menuKeyJa(int32_t key) {
    return keyNameJa(cab::kScreenSettingMenu, key);
}
const char* doorScreenKeyJa(int32_t key) {
    return keyNameJa(cab::kScreenDoorControl, key);
}
const char* beaconNameJa(int32_t type) {
    const cab::BeaconUse* use = cab::findBeaconType(type);
    const cab::BeaconUseJa* ja = use != nullptr ? cab::japanese(*use) : nullptr;
    return ja != nullptr ? ja->name : nullptr;
}
// cabview.js heads its boxes with these displays' names by these numbers.
static_assert(static_cast<int32_t>(cab::Display::SpeedStep) == 4, "cabview.js DISPLAY");
static_assert(static_cast<int32_t>(cab::Display::SettingMenu) == 15, "cabview.js DISPLAY");
static_assert(static_cast<int32_t>(cab::Display::DoorControlScreen) == 16, "cabview.js DISPLAY");

const char* displayNameEn(int32_t display) {
    return cab::displayName(static_cast<cab::Display>(display));
}
const char* displayNameJa(int32_t display) {
    return cab::displayNameJa(static_cast<cab::Display>(display));
}

// The Japanese names of the uses of shared slots, by run of slots: only the
// causes whose use is not the slot's main one ({"152":{"door":"...",
// "beacon":"..."}}); the page takes the main name for the others.
std::string usesJa(UsesOf uses, NameOf main, NameFor nameFor) {
    return runs(kSlots, [uses, main, nameFor](int32_t slot) {
        if (uses(slot, nullptr, 0) < 2) {
            return std::string();
        }
        const std::string mainName = main(slot) != nullptr ? main(slot) : "";
        std::string byCause;
        for (const CauseName& c : kCauses) {
            const char* name = nameFor(slot, c.cause);
            if (name != nullptr && mainName != name) {
                byCause +=
                    (byCause.empty() ? "" : ",") + jsonString(c.word) + ":" + jsonString(name);
            }
        }
        return byCause.empty() ? std::string() : "{" + byCause + "}";
    });
}

const char* normalKey(int32_t key) {
    return cab::keyName(cab::kScreenNormal, key);
}
const char* menuKey(int32_t key) {
    return cab::keyName(cab::kScreenSettingMenu, key);
}
const char* doorScreenKey(int32_t key) {
    return cab::keyName(cab::kScreenDoorControl, key);
}

// Items gathered under the constant that names them, in the order the
// constants first come, written as {"constant":OPEN item,item CLOSE,...}.
// The pages' tables of numbers and meanings by constant are built with it.
class ByConstant {
  public:
    void add(const std::string& constant, const std::string& item) {
        for (auto& c : groups_) {
            if (c.first == constant) {
                c.second += "," + item;
                return;
            }
        }
        groups_.emplace_back(constant, item);
    }
    std::string json(const char* open, const char* close) const {
        std::string out = "{";
        for (const auto& c : groups_) {
            out +=
                (out.size() > 1 ? "," : "") + jsonString(c.first) + ":" + open + c.second + close;
        }
        return out + "}";
    }

  private:
    std::vector<std::pair<std::string, std::string>> groups_;
};

// {"constant":[[first,last],...],...}: the slots (or beacon types) of every
// entry of a registry table under the core's constant that numbers it, in
// table order. A constant with several entries (the door lamps of the two
// sides) lists each. The pages find their slots here by name, so that the
// numbers live only in the core.
template <typename Entry> std::string numbers(cab::Table<Entry> table) {
    ByConstant byConstant;
    for (const Entry& e : table) {
        byConstant.add(e.constant,
                       "[" + std::to_string(e.first) + "," + std::to_string(e.last) + "]");
    }
    return byConstant.json("[", "]");
}

// {"cabKey::kAcknowledge":[[screen,key],...],...}: the keys each screen reads.
std::string keyNumbers() {
    ByConstant byConstant;
    for (const cab::KeyUse& k : cab::keys()) {
        byConstant.add(k.constant,
                       "[" + std::to_string(k.screen) + "," + std::to_string(k.key) + "]");
    }
    return byConstant.json("[", "]");
}

// The meanings of the values of every panel slot use that names some, by the
// use's constant and its run of slots: {"formation::kPanelCarStatusFirst":
// {"181-188":{"1":"fixed status ...",...}},...}. `meaning` gives the text of
// code i of a use, nullptr to leave it out. The pages label a slot's value
// with these (cabview.js, valueMeaning).
template <typename Meaning> std::string panelValues(Meaning meaning) {
    ByConstant byConstant;
    for (const cab::SlotUse& use : cab::panelSlots()) {
        std::string codes;
        for (int32_t i = 0; i < use.codeCount; ++i) {
            const char* text = meaning(use, i);
            if (text != nullptr) {
                codes += (codes.empty() ? "" : ",") +
                         jsonString(std::to_string(use.codes[i].value)) + ":" + jsonString(text);
            }
        }
        if (codes.empty()) {
            continue;
        }
        const std::string run = "\"" + std::to_string(use.first) +
                                (use.last > use.first ? "-" + std::to_string(use.last) : "") +
                                "\":{" + codes + "}";
        byConstant.add(use.constant, run);
    }
    return byConstant.json("{", "}");
}

const char* codeMeaningEn(const cab::SlotUse& use, int32_t i) {
    return use.codes[i].meaning;
}
// The Japanese lists a use's meanings in the order of its English codes.
const char* codeMeaningJa(const cab::SlotUse& use, int32_t i) {
    const cab::SlotUseJa* ja = cab::japanese(use);
    return ja != nullptr && i < ja->codeCount ? ja->codes[i] : nullptr;
}

// A speed (km/h) as a JSON number: whole speeds without a fraction.
std::string kmhNumber(double kmh) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", kmh);
    return text;
}

// The alarm's speeds: the alarm speed of each step 1..5 (km/h), the
// acknowledged allowance (km/h) and the step that ends it.
std::string alarmNumbers() {
    std::string speeds = "[";
    for (int32_t step = 1; step <= alarm::kAlarmSteps; ++step) {
        speeds += (step > 1 ? "," : "") + kmhNumber(alarm::alarmSpeedKmh(step));
    }
    return "{\"speedsKmh\":" + speeds +
           "],\"acknowledgedLimitKmh\":" + kmhNumber(alarm::kAcknowledgedLimitKmh) +
           ",\"acknowledgeEndStep\":" + std::to_string(alarm::kAcknowledgeEndStep) + "}";
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string cabNamesJson() {
    static_assert(kNamesScreenNormal == cab::kScreenNormal, "screen numbers");
    static_assert(kNamesScreenSettingMenu == cab::kScreenSettingMenu, "screen numbers");
    static_assert(kNamesScreenDoorControl == cab::kScreenDoorControl, "screen numbers");
    return "{\"panel\":" + table(kSlots, cab::panelSlotName) +
           ",\"sound\":" + table(kSlots, cab::soundSlotName) +
           ",\"keys\":{\"0\":" + table(kKeys, normalKey) + ",\"1\":" + table(kKeys, menuKey) +
           ",\"2\":" + table(kKeys, doorScreenKey) +
           "},\"hostKeys\":" + table(kKeys, cab::hostKeyName) +
           ",\"beacons\":" + table(kLastBeaconType + 1, cab::beaconTypeName) +
           ",\"panelUses\":" + sharedUses(cab::panelSlotUses, cab::panelSlotNameFor) +
           ",\"soundUses\":" + sharedUses(cab::soundSlotUses, cab::soundSlotNameFor) +
           ",\"hostDefaultKeys\":" + table(kKeys, cab::hostDefaultKey) +
           ",\"displays\":" + table(cab::kDisplayCount, displayNameEn) +
           ",\"screens\":" + table(cab::kScreenCount, cab::screenName) +
           ",\"panelValues\":" + panelValues(codeMeaningEn) + ",\"numbers\":" + cabNumbersJson() +
           ",\"ja\":" + cabNamesJaJson() + "}";
}

std::string cabNamesJaJson() {
    return "{\"panel\":" + runsOf(kSlots, panelNameJa) +
           ",\"sound\":" + runsOf(kSlots, soundNameJa) +
           ",\"keys\":{\"0\":" + runsOf(kKeys, normalKeyJa) + ",\"1\":" + runsOf(kKeys, menuKeyJa) +
           ",\"2\":" + runsOf(kKeys, doorScreenKeyJa) +
           "},\"beacons\":" + runsOf(kLastBeaconType + 1, beaconNameJa) +
           ",\"panelUses\":" + usesJa(cab::panelSlotUses, panelNameJa, panelNameForJa) +
           ",\"soundUses\":" + usesJa(cab::soundSlotUses, soundNameJa, soundNameForJa) +
           ",\"displays\":" + table(cab::kDisplayCount, displayNameJa) +
           ",\"screens\":" + table(cab::kScreenCount, cab::screenNameJa) +
           ",\"panelValues\":" + panelValues(codeMeaningJa) + "}";
}

std::string cabNumbersJson() {
    return "{\"panel\":" + numbers(cab::panelSlots()) + ",\"sound\":" + numbers(cab::soundSlots()) +
           ",\"beacons\":" + numbers(cab::beaconTypes()) + ",\"keys\":" + keyNumbers() +
           ",\"alarm\":" + alarmNumbers() +
           ",\"soundValues\":{\"stop\":" + std::to_string(kSoundStop) +
           ",\"loop\":" + std::to_string(kSoundLoop) +
           ",\"once\":" + std::to_string(kSoundPlayOnce) +
           "},\"blankDigit\":" + std::to_string(refresh::kBlankDigit) + "}";
}

} // namespace lumorax::scenario
