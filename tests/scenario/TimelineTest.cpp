// The scenario host's timeline page: the data it carries, read back as the
// page's scripts read it. What the page draws is checked in a real browser
// (tests/browser/).
#include "host/scenario/Timeline.h"
#include "host/scenario/CabNames.h"
#include "host/scenario/observe/Recorder.h"
#include "plugin/CabInterfaceJa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace lumorax::scenario {
namespace {

struct Frame {
    int32_t time;                               // ms
    float speed;                                // km/h
    std::vector<std::pair<int, int32_t>> panel; // slots changed at this frame
    std::vector<std::pair<int, int32_t>> sound;
    std::vector<HostCall> calls; // made before the frame
};

const std::string kNoRefusal;

HostCall hostCall(Entry entry, int32_t value = 0) {
    HostCall c;
    c.entry = entry;
    c.value = value;
    return c;
}

HostCall beaconCall(int32_t type, int32_t signal, float distance, int32_t optional) {
    HostCall c = hostCall(Entry::SetBeaconData);
    c.beacon = BeaconData{type, signal, distance, optional};
    return c;
}

// Plays the frames through a Recorder, the arrays keeping their values
// between frames as the host's do.
Recorder record(const std::vector<Frame>& frames, const std::string& name = "timeline") {
    Recorder recorder(name, 1700000000, 8);
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    for (const Frame& f : frames) {
        for (const HostCall& call : f.calls) {
            recorder.call(call);
        }
        for (const auto& change : f.panel) {
            panel[change.first] = change.second;
        }
        for (const auto& change : f.sound) {
            sound[change.first] = change.second;
        }
        VehicleState state{};
        state.time = f.time;
        state.speed = f.speed;
        const Handles handles{0, 0, 1, 0};
        const std::vector<std::string> shown;
        const DriverView driver;
        recorder.frame(FrameObservation{state, handles, panel, sound, shown, driver, true, handles,
                                        kNoRefusal});
    }
    recorder.finish(1);
    return recorder;
}

// The list that follows "key": in the data, as text.
std::string listAfter(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":[");
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t open = json.find('[', at);
    int depth = 0;
    for (size_t i = open; i < json.size(); ++i) {
        depth += json[i] == '[' ? 1 : json[i] == ']' ? -1 : 0;
        if (depth == 0) {
            return json.substr(open, i - open + 1);
        }
    }
    return std::string();
}

std::vector<long> numbers(const std::string& list) {
    std::vector<long> out;
    const std::regex re("-?[0-9]+");
    for (std::sregex_iterator it(list.begin(), list.end(), re), end; it != end; ++it) {
        out.push_back(std::strtol(it->str().c_str(), nullptr, 10));
    }
    return out;
}

// The page rebuilds the arrays of every frame from the change lists; doing
// the same here must give the arrays the frames were recorded with.
TEST(ScenarioTimelineData, SlotChangesRebuildEveryFramesArrays) {
    const std::vector<Frame> frames = {
        {0, 0.0f, {{165, 6}, {0, 3}, {255, 7}}, {{31, -10000}}, {}},
        {16, 0.0f, {}, {}, {}},
        {33, 12.5f, {{188, 1}, {165, 4}}, {{220, 1}, {255, 2}}, {}},
        {50, 12.5f, {{188, 0}, {0, 0}}, {{31, 0}}, {}},
        {66, 0.0f, {{188, 1}}, {}, {}},
    };
    const std::string json = timelineJson(record(frames), nullptr);
    for (const char* array : {"panel", "sound"}) {
        const std::vector<long> flat = numbers(listAfter(json, array));
        ASSERT_EQ(flat.size() % 3, 0u) << array;
        std::vector<long> values(kHostSlotCount, 0);
        std::vector<long> expected(kHostSlotCount, 0);
        size_t k = 0;
        for (size_t f = 0; f < frames.size(); ++f) {
            const auto& changes = std::string(array) == "panel" ? frames[f].panel : frames[f].sound;
            for (const auto& c : changes) {
                expected[static_cast<size_t>(c.first)] = c.second;
            }
            long lastFrame = -1;
            for (; k < flat.size() && flat[k] == static_cast<long>(f); k += 3) {
                EXPECT_GE(flat[k], lastFrame) << array << ": changes out of frame order";
                lastFrame = flat[k];
                values[static_cast<size_t>(flat[k + 1])] = flat[k + 2];
            }
            EXPECT_EQ(values, expected) << array << " after frame " << f;
        }
        EXPECT_EQ(k, flat.size()) << array << ": changes for frames that do not exist";
    }
}

struct CallCase {
    HostCall call;
    const char* text;   // as the trace writes the call
    const char* record; // as the page's data carries it: [frame,name,args,result,shown]
};

void PrintTo(const CallCase& c, std::ostream* os) {
    *os << c.text;
}

class ScenarioTimelineCalls : public ::testing::TestWithParam<CallCase> {};

// The trace's text and the page's record come from the same typed call.
TEST_P(ScenarioTimelineCalls, CarryNameArgumentsAndResult) {
    const Recorder recorder =
        record({{0, 0.0f, {}, {}, {}}, {20, 0.0f, {}, {}, {GetParam().call}}});
    EXPECT_EQ(listAfter(timelineJson(recorder, nullptr), "calls"),
              std::string("[") + GetParam().record + "]");
    EXPECT_NE(recorder.trace().find(std::string("| before: ") + GetParam().text + " |"),
              std::string::npos)
        << recorder.trace();
}

HostCall versionCall() {
    HostCall c = hostCall(Entry::GetPluginVersion);
    c.returned = 131072;
    return c;
}

HostCall specCall() {
    HostCall c = hostCall(Entry::SetVehicleSpec);
    c.spec = VehicleSpec{8, 5, 1, 6, 6};
    return c;
}

const CallCase kCallCases[] = {
    {beaconCall(100, 0, 80.0f, 0), "SetBeaconData(100, 0, 80.000, 0)",
     R"([1,"SetBeaconData",["100","0","80.000","0"],"",[]])"},
    {beaconCall(135, -1, -12.5f, -2), "SetBeaconData(135, -1, -12.500, -2)",
     R"([1,"SetBeaconData",["135","-1","-12.500","-2"],"",[]])"},
    {versionCall(), "GetPluginVersion() = 131072", R"([1,"GetPluginVersion",[],"131072",[]])"},
    {hostCall(Entry::Load), "Load()", R"([1,"Load",[],"",[]])"},
    {hostCall(Entry::KeyDown, 3), "KeyDown(3)", R"([1,"KeyDown",["3"],"",[]])"},
    {specCall(), "SetVehicleSpec(8, 5, 1, 6, 6)",
     R"([1,"SetVehicleSpec",["8","5","1","6","6"],"",[]])"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTimelineCalls, ::testing::ValuesIn(kCallCases));

// A frames column read back as timeline.js's decodeColumn reads it, each
// value as the trace's text ("49.95", "null" for nan and inf).
std::vector<std::string> column(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex re("\"" + key + "\":\\{\"o\":([12]),\"d\":([0-9]),\"s\":\"([^\"]*)\"\\}");
    EXPECT_TRUE(std::regex_search(json, m, re)) << key;
    if (m.empty()) {
        return {};
    }
    const int order = std::stoi(m[1]);
    const int decimals = std::stoi(m[2]);
    const std::string text = m[3];
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    size_t i = 0;
    const auto number = [&]() {
        uint64_t z = 0;
        int shift = 0;
        size_t c = 0;
        do {
            c = digits.find(text.at(i++));
            EXPECT_NE(c, std::string::npos);
            z |= static_cast<uint64_t>(c & 31u) << shift;
            shift += 5;
        } while (c >= 32);
        return (z & 1u) != 0 ? -static_cast<int64_t>(z >> 1) - 1 : static_cast<int64_t>(z >> 1);
    };
    struct Symbol {
        bool present;
        int64_t value;
    };
    const auto symbol = [&]() {
        if (text[i] == '!') {
            ++i;
            return Symbol{false, 0};
        }
        return Symbol{true, number()};
    };
    std::vector<Symbol> d;
    while (i < text.size()) {
        if (text[i] == '.') {
            ++i;
            const int64_t count = number();
            const Symbol s = symbol();
            d.insert(d.end(), static_cast<size_t>(count), s);
        } else if (text[i] == '~') {
            ++i;
            const size_t period = static_cast<size_t>(number());
            const size_t count = period * static_cast<size_t>(number());
            for (size_t k = 0; k < count; ++k) {
                d.push_back(d[d.size() - period]);
            }
        } else {
            d.push_back(symbol());
        }
    }
    std::vector<std::string> out;
    int64_t value = 0;
    int64_t step = 0;
    for (const Symbol& s : d) {
        if (!s.present) {
            out.push_back("null");
            continue;
        }
        if (order == 2) {
            step += s.value;
            value += step;
        } else {
            value += s.value;
        }
        std::string t = std::to_string(value < 0 ? -value : value);
        if (decimals > 0) {
            t.insert(
                0, static_cast<size_t>(std::max<int>(0, decimals + 1 - static_cast<int>(t.size()))),
                '0');
            t.insert(t.size() - static_cast<size_t>(decimals), ".");
        }
        out.push_back((value < 0 ? "-" : "") + t);
    }
    return out;
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list) {
        out += (out.empty() ? "" : ",") + s;
    }
    return out;
}

// Numbers as the trace writes them, so that the cursor's readout can equal
// the trace; a speed that is not a number stays readable data.
TEST(ScenarioTimelineData, FramesUseTheTracesNumbers) {
    const std::string json = timelineJson(
        record({{0, 0.0f, {}, {}, {}}, {16, 49.954f, {}, {}, {}}, {33, std::nanf(""), {}, {}, {}}}),
        nullptr);
    EXPECT_EQ(joined(column(json, "t")), "0,16,33");
    EXPECT_EQ(joined(column(json, "v")), "0.00,49.95,null");
    EXPECT_EQ(joined(column(json, "x")), "0.000,0.000,0.000");
}

// The compact columns give back every frame's text, through runs, repeats
// (the 16, 17, 17 ms of a 60 fps drive), values that are not numbers, and
// negative and large values; and a steady drive costs next to nothing.
TEST(ScenarioTimelineData, CompactColumnsGiveBackEveryFrame) {
    std::vector<Frame> frames;
    std::vector<std::string> times;
    std::vector<std::string> speeds;
    for (int k = 0; k < 900; ++k) {
        const int32_t t = 1000 + k * 1000 / 60; // floor, as the drive's clock
        float v = k < 300 ? 0.25f * static_cast<float>(k) : k < 600 ? 75.0f : -3.5f;
        if (k == 450) {
            v = std::nanf("");
        }
        if (k == 451) {
            v = 99999.99f;
        }
        frames.push_back({t, v, {}, {}, {}});
        times.push_back(std::to_string(t));
        speeds.push_back(std::isnan(v) ? "null" : formatSpeed(v));
    }
    const std::string json = timelineJson(record(frames), nullptr);
    EXPECT_EQ(column(json, "t"), times);
    EXPECT_EQ(column(json, "v"), speeds);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(json, m, std::regex("\"t\":\\{[^}]*\"s\":\"([^\"]*)\"")));
    EXPECT_LT(m[1].length(), 24) << "900 frames at 60 fps: " << m[1];
}

// The broken checks as the page gets them: a property broken on frames in a
// row is one entry counting them (with its first frame's text), a gap or an
// event of its own starts another, properties broken together keep apart;
// a run in which nothing broke writes no list at all.
struct CheckCase {
    const char* name;
    std::vector<TimelineCheck> broken; // frame, perFrame (1/0), name, text
    const char* expected;              // the "checks" list; null: no list
};

const CheckCase kCheckCases[] = {
    {"nothing broken", {}, nullptr},
    {"a run of frames, a gap, a new run",
     {{1, 1, "alarm-holds-train", "brake 0"},
      {2, 1, "alarm-holds-train", "brake 1"},
      {3, 1, "alarm-holds-train", "brake 2"},
      {5, 1, "alarm-holds-train", "brake 3"}},
     R"([[1,3,"alarm-holds-train","brake 0"],[5,1,"alarm-holds-train","brake 3"]])"},
    {"two properties on the same frames",
     {{1, 1, "a", "x"}, {2, 1, "a", "x"}, {2, 1, "b", "y"}, {3, 1, "a", "x"}, {3, 1, "b", "y"}},
     R"([[1,3,"a","x"],[2,2,"b","y"]])"},
    {"events on frames in a row stay apart",
     {{4, 0, "stop-signal-held", "passed 500 m"},
      {5, 0, "stop-signal-held", "passed 510 m"},
      {5, 0, "expect", "s.scn:3: t=80: brake expected 8, seen \"0\""}},
     R"([[4,1,"stop-signal-held","passed 500 m"],[5,1,"stop-signal-held","passed 510 m"],)"
     R"([5,1,"expect","s.scn:3: t=80: brake expected 8, seen \"0\""]])"},
};

TEST(ScenarioTimelineData, BrokenChecksOneEntryPerRun) {
    for (const CheckCase& c : kCheckCases) {
        std::vector<Frame> frames;
        for (int k = 0; k < 8; ++k) {
            frames.push_back({k * 100, 0.0f, {}, {}, {}});
        }
        Recorder recorder = record(frames);
        // The entry's `frames` field says here whether the check is per frame.
        for (const TimelineCheck& b : c.broken) {
            recorder.timelineRecorder().checkBroken(b.frame, b.name, b.text, b.frames == 1);
        }
        const std::string json = timelineJson(recorder, nullptr);
        if (c.expected == nullptr) {
            EXPECT_EQ(json.find("\"checks\""), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(listAfter(json, "checks"), c.expected) << c.name;
        }
    }
}

// One file that opens offline: nothing is loaded from elsewhere, and no text
// from the run can end the data's script element.
TEST(ScenarioTimelinePage, SelfContainedWhateverTheRunNames) {
    Recorder recorder("a</script><script>alert(1)</script>", 1700000000, 8);
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    HostCall load = hostCall(Entry::Load);
    load.shown = {"caption: </script> \"quoted\" \\ text"};
    recorder.call(load);
    VehicleState state{};
    const Handles handles{};
    const std::vector<std::string> shown = {"</SCRIPT>"};
    const DriverView driver;
    const std::string refusal;
    recorder.frame(
        FrameObservation{state, handles, panel, sound, shown, driver, false, handles, refusal});
    recorder.finish(0);
    const std::string html = timelineHtml(recorder);
    for (const std::regex& loads : {std::regex("<script[^>]*\\ssrc=", std::regex::icase),
                                    std::regex("<link[^>]*href=", std::regex::icase),
                                    std::regex("<img|<iframe|@import", std::regex::icase)}) {
        EXPECT_FALSE(std::regex_search(html, loads));
    }
    const std::string open = "<script type=\"application/json\" id=\"lx-data\">";
    const size_t from = html.find(open);
    ASSERT_NE(from, std::string::npos);
    const size_t to = html.find("</script>", from);
    const std::string data = html.substr(from + open.size(), to - from - open.size());
    EXPECT_EQ(data.find('<'), std::string::npos) << "the data must not hold a tag";
    EXPECT_NE(data.find(R"(\"quoted\" \\ text)"), std::string::npos) << data.substr(0, 200);
    EXPECT_EQ(std::regex_search(html.substr(0, from), std::regex("<script")), false)
        << "the data comes before every script";
    const std::string title = html.substr(0, html.find("</title>"));
    EXPECT_EQ(title.find("<script"), std::string::npos) << title;
}

// The object under the keys `path` of a names JSON ("ja", "keys", "0"), as
// text; empty when missing. The names hold no braces.
std::string objectAt(const std::string& json, const std::vector<std::string>& path) {
    size_t at = 0;
    for (const std::string& key : path) {
        at = json.find("\"" + key + "\":{", at);
        if (at == std::string::npos) {
            return "";
        }
        at += key.size() + 3;
    }
    int depth = 0;
    for (size_t i = at; i < json.size(); ++i) {
        depth += json[i] == '{' ? 1 : json[i] == '}' ? -1 : 0;
        if (depth == 0) {
            return json.substr(at, i - at + 1);
        }
    }
    return "";
}

// A table of runs ({"131-135":"name","140":"name"}) spread to number: name,
// as cabview.js's lumoraxNamesIn spreads it.
std::map<int, std::string> spreadRuns(const std::string& object) {
    std::map<int, std::string> out;
    const std::regex entry("\"([0-9]+)(?:-([0-9]+))?\":\"([^\"]*)\"");
    for (std::sregex_iterator it(object.begin(), object.end(), entry), end; it != end; ++it) {
        const int first = std::stoi((*it)[1]);
        const int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
        EXPECT_LE(first, last) << it->str();
        for (int n = first; n <= last; ++n) {
            EXPECT_EQ(out.count(n), 0u) << "number " << n << " in two runs";
            out[n] = (*it)[3];
        }
    }
    return out;
}

// The pages' Japanese names, spread from their runs, are the registry's
// Japanese of every panel and sound slot's main use, of every key on each
// screen and of every beacon type, and name nothing the registry does not.
TEST(ScenarioCabNames, JapaneseRunsGiveTheRegistrysJapanese) {
    const std::string json = cabNamesJson();
    constexpr int kSlots = 256;
    constexpr int kKeys = 16;
    constexpr int kTypes = 256;
    using Uses = int32_t (*)(int32_t, const cab::SlotUse**, int32_t);
    auto slotJa = [](Uses uses) {
        return [uses](int slot) -> std::string {
            const cab::SlotUse* use = nullptr;
            if (uses(slot, &use, 1) == 0) {
                return "";
            }
            const cab::SlotUseJa* ja = cab::japanese(*use);
            return ja != nullptr ? ja->name : "?";
        };
    };
    auto keyJa = [](int screen) {
        return [screen](int key) -> std::string {
            const cab::KeyUse* use = cab::findKey(screen, key);
            return use == nullptr ? "" : cab::japanese(*use) ? cab::japanese(*use)->name : "?";
        };
    };
    const struct {
        std::vector<std::string> path;
        int count;
        std::function<std::string(int)> registry;
    } cases[] = {
        {{"ja", "panel"}, kSlots, slotJa(cab::panelSlotUses)},
        {{"ja", "sound"}, kSlots, slotJa(cab::soundSlotUses)},
        {{"ja", "keys", "0"}, kKeys, keyJa(cab::kScreenNormal)},
        {{"ja", "keys", "1"}, kKeys, keyJa(cab::kScreenSettingMenu)},
        {{"ja", "keys", "2"}, kKeys, keyJa(cab::kScreenDoorControl)},
        {{"ja", "beacons"},
         kTypes,
         [](int type) -> std::string {
             const cab::BeaconUse* use = cab::findBeaconType(type);
             return use == nullptr ? "" : cab::japanese(*use) ? cab::japanese(*use)->name : "?";
         }},
    };
    for (const auto& c : cases) {
        const std::string object = objectAt(json, c.path);
        ASSERT_FALSE(object.empty()) << c.path.back();
        const std::map<int, std::string> names = spreadRuns(object);
        int named = 0;
        for (int n = 0; n < c.count; ++n) {
            const std::string want = c.registry(n);
            const auto got = names.find(n);
            EXPECT_EQ(got == names.end() ? "" : got->second, want)
                << c.path[c.path.size() - 2] << "/" << c.path.back() << " " << n;
            named += want.empty() ? 0 : 1;
        }
        EXPECT_GT(named, 0) << c.path.back();
    }
}

// The pages' value meanings are the registry's, in both languages: under
// each panel use's constant and run of slots, every code of the use with its
// English meaning, and in "ja" its Japanese one, and no value besides.
TEST(ScenarioCabNames, PanelValuesGiveTheRegistrysMeanings) {
    const std::string json = cabNamesJson();
    const struct {
        std::vector<std::string> path;
        std::function<const char*(const cab::SlotUse&, int32_t)> meaning;
    } languages[] = {
        {{"panelValues"}, [](const cab::SlotUse& use, int32_t i) { return use.codes[i].meaning; }},
        {{"ja", "panelValues"},
         [](const cab::SlotUse& use, int32_t i) -> const char* {
             const cab::SlotUseJa* ja = cab::japanese(use);
             return ja != nullptr && i < ja->codeCount ? ja->codes[i] : "?";
         }},
    };
    const std::regex entry("\"(-?[0-9]+)\":\"([^\"]*)\"");
    for (const auto& language : languages) {
        const std::string values = objectAt(json, language.path);
        ASSERT_FALSE(values.empty()) << language.path.front();
        int32_t codes = 0;
        for (const cab::SlotUse& use : cab::panelSlots()) {
            if (use.codeCount == 0) {
                continue;
            }
            const std::string run = std::to_string(use.first) +
                                    (use.last > use.first ? "-" + std::to_string(use.last) : "");
            const std::string object = objectAt(objectAt(values, {use.constant}), {run});
            std::map<int32_t, std::string> got;
            for (std::sregex_iterator it(object.begin(), object.end(), entry), end; it != end;
                 ++it) {
                got[std::stoi((*it)[1])] = (*it)[2];
            }
            for (int32_t i = 0; i < use.codeCount; ++i) {
                EXPECT_EQ(got[use.codes[i].value], language.meaning(use, i))
                    << language.path.front() << " " << use.constant << " " << run << " value "
                    << use.codes[i].value;
            }
            codes += use.codeCount;
        }
        EXPECT_GT(codes, 0);
        const auto listed = std::distance(std::sregex_iterator(values.begin(), values.end(), entry),
                                          std::sregex_iterator());
        EXPECT_EQ(listed, codes) << language.path.front() << ": values the registry does not name";
    }
}

} // namespace
} // namespace lumorax::scenario
