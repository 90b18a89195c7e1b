// The scenario host's HTML timeline, drawn from a Recorder fed frame by frame.
#include "host/scenario/Timeline.h"
#include "host/scenario/Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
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
    bool hostDoors;
};

// Plays the frames through a Recorder, panels holding their values between
// frames as the host's arrays do, and returns the page.
std::string page(const std::vector<Frame>& frames) {
    Recorder recorder("timeline", 1700000000, 8);
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    for (const Frame& f : frames) {
        for (const auto& change : f.panel) {
            panel[change.first] = change.second;
        }
        VehicleState state{};
        state.time = f.time;
        state.speed = f.speed;
        DriverView driver;
        driver.doorsOpen = f.hostDoors;
        recorder.frame(state, Handles{0, 0, 1, 0}, panel, sound, {}, driver);
    }
    recorder.finish(1);
    return timelineHtml(recorder);
}

std::string attribute(const std::string& tag, const std::string& name) {
    std::smatch m;
    const std::regex re(" " + name + "=\"([^\"]*)\"");
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

struct Box {
    double x0, y0, x1, y1;
};

// The clip rectangle of a lane and everything drawn inside its group.
Box clipBox(const std::string& html, const std::string& lane) {
    const size_t at = html.find("<clipPath id=\"" + lane + "\"><rect");
    EXPECT_NE(at, std::string::npos) << lane;
    if (at == std::string::npos) {
        return Box{0, 0, 0, 0};
    }
    const std::string rect = html.substr(at, html.find("/>", at) - at);
    const double x = std::stod(attribute(rect, "x"));
    const double y = std::stod(attribute(rect, "y"));
    return Box{x, y, x + std::stod(attribute(rect, "width")),
               y + std::stod(attribute(rect, "height"))};
}

std::string clippedGroup(const std::string& html, const std::string& lane) {
    const std::string open = "<g clip-path=\"url(#" + lane + ")\">";
    const size_t at = html.find(open);
    EXPECT_NE(at, std::string::npos) << lane;
    if (at == std::string::npos) {
        return std::string();
    }
    return html.substr(at, html.find("</g>", at) - at);
}

// Every polyline point of a lane lies inside its plot area: the axis covers
// what is drawn, the clip path only guards.
void expectSeriesInside(const std::string& html, const std::string& lane) {
    const Box box = clipBox(html, lane);
    const std::string group = clippedGroup(html, lane);
    const std::regex pointsRe("points=\"([^\"]*)\"");
    int points = 0;
    for (std::sregex_iterator it(group.begin(), group.end(), pointsRe), end; it != end; ++it) {
        const std::string list = (*it)[1].str();
        const std::regex pairRe("(-?[0-9.]+),(-?[0-9.]+)");
        for (std::sregex_iterator p(list.begin(), list.end(), pairRe); p != end; ++p) {
            const double x = std::stod((*p)[1].str());
            const double y = std::stod((*p)[2].str());
            EXPECT_GE(x, box.x0 - 0.05) << lane;
            EXPECT_LE(x, box.x1 + 0.05) << lane;
            EXPECT_GE(y, box.y0 - 0.05) << lane << " point " << x << "," << y;
            EXPECT_LE(y, box.y1 + 0.05) << lane << " point " << x << "," << y;
            ++points;
        }
    }
    EXPECT_GT(points, 0) << lane << " draws no series";
}

// The rough box of every text of the page (its own characters, not its
// tooltip), from its anchor and font size.
std::vector<std::pair<Box, std::string>> textBoxes(const std::string& html) {
    std::vector<std::pair<Box, std::string>> boxes;
    const std::regex textRe("<text([^>]*)>([^<]*)");
    for (std::sregex_iterator it(html.begin(), html.end(), textRe), end; it != end; ++it) {
        const std::string tag = (*it)[1].str();
        std::string text = (*it)[2].str();
        for (const char* entity : {"&gt;", "&lt;", "&amp;", "&quot;"}) {
            for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity)) {
                text.replace(at, std::char_traits<char>::length(entity), "x");
            }
        }
        const double size = attribute(tag, "class").find("label") == 0 ? 12.0 : 10.0;
        const double width = 0.55 * size * static_cast<double>(text.size());
        const double x = std::stod(attribute(tag, "x"));
        const double y = std::stod(attribute(tag, "y"));
        const std::string anchor = attribute(tag, "text-anchor");
        const double x0 = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
        boxes.push_back({Box{x0, y - 0.75 * size, x0 + width, y + 0.2 * size}, text});
    }
    return boxes;
}

bool overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

constexpr int kStep = slot::kStepIndicator;
constexpr int kPilot = slot::kPilotLamp;

// --- Doors ---------------------------------------------------------------

struct DoorCase {
    const char* name;
    int slot;       // written at 00:01 and cleared at 00:03; 0: none
    int32_t value;  // what is written at 00:01
    bool hostDoors; // the host's doors open from 00:01 to 00:03
    bool cabBand;   // expected: the doors lane shows the doors open 00:01 to 00:03
};

void PrintTo(const DoorCase& c, std::ostream* os) {
    *os << c.name;
}

class ScenarioTimelineDoors : public ::testing::TestWithParam<DoorCase> {};

// The pilot lamp stays 0 all along, as before the first closing of a run:
// only a lit door lamp puts the doors open.
TEST_P(ScenarioTimelineDoors, OpenWhileADoorLampIsLit) {
    const DoorCase& c = GetParam();
    std::vector<std::pair<int, int32_t>> on;
    std::vector<std::pair<int, int32_t>> off;
    if (c.slot != 0) {
        on.push_back({c.slot, c.value});
        off.push_back({c.slot, 0});
    }
    const std::string html = page({
        {0, 0.0f, {{kStep, 6}, {kPilot, 0}}, false},
        {500, 0.0f, {}, false},
        {1000, 0.0f, on, c.hostDoors},
        {2000, 0.0f, {}, c.hostDoors},
        {3000, 0.0f, off, false},
        {4000, 0.0f, {}, false},
    });
    const std::string door = clippedGroup(html, "lane-doors");
    const std::string cab = "doors open (a door lamp, panel 188 to 201, lit) ";
    EXPECT_EQ(door.find(cab + "00:01.000 to 00:03.000") != std::string::npos, c.cabBand) << door;
    EXPECT_EQ(door.find(cab) != std::string::npos, c.cabBand) << door;
    const std::string host = "host's doors open (DoorOpen to DoorClose) ";
    EXPECT_EQ(door.find(host + "00:01.000 to 00:03.000") != std::string::npos, c.hostDoors) << door;
    EXPECT_EQ(html.find("could not be read back"), std::string::npos);
}

const DoorCase kDoorCases[] = {
    {"first lamp of side 0", 188, 1, false, true},
    {"last lamp of side 0 with 6 cars", 193, 1, false, true},
    {"first lamp of side 1", 194, 1, false, true},
    {"last lamp of side 1 with 8 cars", 201, 1, false, true},
    {"host doors with their lamps", 196, 1, true, true},
    {"host doors before any lamp", 0, 0, true, false},
    {"car status 2 in the shared slot 188", 188, 2, false, false},
    {"slot below the lamps", 187, 1, false, false},
    {"slot above the lamps", 202, 1, false, false},
    {"nothing opens", 0, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTimelineDoors, ::testing::ValuesIn(kDoorCases));

// Lamps that light one after another and go out one after another make one
// band, from the first lit to the last out.
TEST(ScenarioTimelineDoorsBand, SpansFirstLampLitToLastLampOut) {
    const std::string html = page({
        {0, 0.0f, {{kStep, 6}, {kPilot, 1}}, false},
        {1000, 0.0f, {{kPilot, 0}}, false},
        {1050, 0.0f, {{192, 1}}, false},
        {1100, 0.0f, {{188, 1}, {189, 1}}, false},
        {2000, 0.0f, {{192, 0}}, false},
        {2100, 0.0f, {{188, 0}}, false},
        {2200, 0.0f, {{189, 0}, {kPilot, 1}}, false},
        {3000, 0.0f, {}, false},
    });
    const std::string door = clippedGroup(html, "lane-doors");
    EXPECT_NE(door.find("lit) 00:01.050 to 00:02.200"), std::string::npos) << door;
    EXPECT_EQ(door.find("lit) 00:0", door.find("lit) 00:01.050") + 4), std::string::npos)
        << "one band only: " << door;
}

// --- Value axes ----------------------------------------------------------

struct AxisCase {
    const char* name;
    float speed;       // km/h from 00:01 on
    int32_t indicator; // panel 165 from 00:01 on
    const char* topTick;
    const char* bottomTick;
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

class ScenarioTimelineAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ScenarioTimelineAxes, SpeedAxisCoversEverySeriesWithRoundTicks) {
    const AxisCase& c = GetParam();
    const std::string html = page({
        {0, 0.0f, {{kStep, 1}}, false},
        {1000, c.speed, {{kStep, c.indicator}}, false},
        {2000, c.speed, {}, false},
        {3000, 0.0f, {}, false},
    });
    for (const char* lane : {"lane-speed", "lane-step", "lane-notches"}) {
        expectSeriesInside(html, lane);
    }
    const Box speed = clipBox(html, "lane-speed");
    const auto tickAt = [&](double y, const std::string& text) {
        char where[32];
        std::snprintf(where, sizeof where, "%.1f", y + 4.0);
        return "y=\"" + std::string(where) + "\" text-anchor=\"end\" class=\"tick\">" + text +
               "</text>";
    };
    EXPECT_NE(html.find(tickAt(speed.y0, c.topTick)), std::string::npos)
        << "top of the speed axis should read " << c.topTick;
    EXPECT_NE(html.find(tickAt(speed.y1, c.bottomTick)), std::string::npos)
        << "bottom of the speed axis should read " << c.bottomTick;
}

const AxisCase kAxisCases[] = {
    // Step 5 at a stand: its alarm speed of 111 km/h is the highest line.
    {"alarm speed of step 5 above the train", 0.0f, 6, "120", "0"},
    {"alarm speed of step 4", 40.0f, 5, "80", "0"},
    {"train above every alarm speed", 250.0f, 2, "250", "0"},
    {"train just above a round value", 101.0f, 0, "120", "0"},
    {"reversing train", -15.0f, 4, "60", "-20"},
    {"speed not a number", std::nanf(""), 3, "35", "0"},
    {"standing train, blank display", 0.0f, 0, "20", "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTimelineAxes, ::testing::ValuesIn(kAxisCases));

// --- Labels --------------------------------------------------------------

struct LabelCase {
    const char* name;
    std::vector<Frame> frames;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class ScenarioTimelineLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ScenarioTimelineLabels, NoTextOverlapsAnother) {
    const std::string html = page(GetParam().frames);
    const auto boxes = textBoxes(html);
    ASSERT_GT(boxes.size(), 10u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(overlap(boxes[i].first, boxes[j].first))
                << "\"" << boxes[i].second << "\" and \"" << boxes[j].second << "\"";
        }
    }
}

// Station displays changing every 200 ms of a 60 s run: labels a few px
// apart, more than the lane has rows for.
std::vector<Frame> busyStations() {
    std::vector<Frame> frames{{0, 0.0f, {{kStep, 6}}, false}};
    for (int32_t i = 1; i <= 20; ++i) {
        frames.push_back(
            {i * 200, 10.0f, {{slot::kPreviousStation, i}, {slot::kNextStation, i + 1}}, false});
    }
    frames.push_back({60000, 0.0f, {{slot::kNextStation, 0}}, false});
    return frames;
}

// Changes near the right edge, whose labels would run past the plot.
std::vector<Frame> lateStations() {
    return {
        {0, 0.0f, {{kStep, 3}}, false},
        {59000, 0.0f, {{slot::kPreviousStation, 123}, {slot::kNextStation, 124}}, false},
        {59900, 0.0f, {{slot::kNextStation, 0}}, false},
        {60000, 0.0f, {}, false},
    };
}

const LabelCase kLabelCases[] = {
    {"every lane with its numbers", {{0, 0.0f, {{kStep, 6}}, false}, {5000, 80.0f, {}, false}}},
    {"station labels close together", busyStations()},
    {"station labels at the right edge", lateStations()},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTimelineLabels, ::testing::ValuesIn(kLabelCases));

} // namespace
} // namespace lumorax::scenario
