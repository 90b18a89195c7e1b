// A route file's track in-process. The beacon check: the line it writes for
// each beacon the plug-in reads (what the plug-in does with that type and
// value), and the traps it must not report where the route is sound: a pass
// station is no stop, a stop ends the limit mode, the farthest approach
// beacon of a signal decides, an approach on a line without a limit needs no
// braking room. The track the host drives: each section's signal keys, and
// the stations the train stops at, up to its last.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/scenario/RouteLint.h"
#include "host/scenario/track/RouteTrack.h"

namespace lumorax::scenario {
namespace {

constexpr route::Micro kUm = route::kMicroPerUnit; // millionths per metre (or km/h)

route::Route oneSectionRoute() {
    route::Route r;
    r.files = {"r.txt"};
    route::Section s;
    s.positionUm = 1000 * kUm;
    s.aspects = {0, 4};
    s.place.line = 2;
    r.sections.push_back(s);
    return r;
}

route::Beacon beacon(int32_t line, double metres, int32_t type, int32_t sendData) {
    route::Beacon b;
    b.positionUm = static_cast<route::Micro>(metres * 1e6);
    b.type = type;
    b.sendData = sendData;
    b.place.line = line;
    return b;
}

struct EffectCase {
    int32_t type;
    int32_t sendData;
    const char* effect;
    int traps; // the error-box types are also a trap
};

TEST(RouteLint, SaysWhatThePlugInDoesWithEachBeaconTypeAndValue) {
    const EffectCase cases[] = {
        {100, 1, "signal approach: the speed step from the aspect of the section it names (far)",
         0},
        {100, 2, "signal approach: the speed step from the aspect of the section it names (middle)",
         0},
        {100, 3, "signal approach: the speed step from the aspect of the section it names (near)",
         0},
        {100, 0,
         "signal approach: the speed step from the aspect of the section it names (kind by "
         "distance)",
         0},
        {101, 0, "switches to the railway's own protection", 0},
        {102, 0, "switches to the railway's own protection", 0},
        {103, -1, "stop delay -1: the next own-mode stop at a door opening is kept", 0},
        {103, 0, "stop delay: the next own-mode stop at a door opening is skipped", 0},
        {104, 0, "forced stop: the own table gives step 0 from now on", 1},
        {105, 1, "beacon lamp blinking and the speed-limit mode until the next door closing", 0},
        {105, 2, "beacon lamp steady", 0},
        {105, 0, "beacon lamp off", 0},
        {106, 45, "line speed limit 45 km/h", 0},
        {107, 3, "setting-menu cursor 3", 0},
        {108, 2, "pattern check starts, expecting menu item 2", 0},
        {108, 0, "pattern check ends", 0},
        {109, 0, "switches to the railway's own protection", 0},
        {110, 0, "switches to the railway's own protection", 0},
        {111, 0, "switches to the railway's own protection", 0},
        {112, 0, "not implemented: shows the error box", 1},
        {120, 0, "not implemented: shows the error box", 1},
        {121, 2, "limit at the signal of the section it names, kind 2", 0},
        {122, 0, "not implemented: shows the error box", 1},
        {123, 0, "accepted, no effect", 0},
        {124, 0, "not implemented: shows the error box", 1},
        {129, 0, "not implemented: shows the error box", 1},
        {130, 6, "the own aspect table", 0},
        {130, 0, "the default aspect table", 0},
        {131, 0, "route change at the next door opening", 0},
        {132, 5, "route display A 5", 0},
        {133, 7, "route display B 7", 0},
        {134, 4, "station 4 joins the next stop list", 0},
        {135, 1, "door opening sides, code 1", 0},
        {136, 2, "door closing sides, code 2", 0},
        {137, 0, "driver's door control off, the stop list being collected emptied", 0},
        {137, 1, "driver's door control on, the stop list being collected emptied", 0},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.sendData));
        route::Route r = oneSectionRoute();
        r.beacons.push_back(beacon(7, 12.5, c.type, c.sendData));
        const LintResult lint = lintBeacons(r);
        ASSERT_FALSE(lint.lines.empty());
        EXPECT_EQ(lint.lines[0], std::string("r.txt:7: beacon ") + std::to_string(c.type) +
                                     " at 12.5 m: " + c.effect);
        EXPECT_EQ(lint.findings, c.traps);
        EXPECT_EQ(lint.lines.size(), static_cast<size_t>(1 + c.traps));
        EXPECT_EQ(lint.otherSystems, 0);
    }
}

TEST(RouteLint, CountsOtherSystemsBeaconsAndReportsTheCloseSideCode0) {
    route::Route r = oneSectionRoute();
    r.beacons.push_back(beacon(3, 10, 99, 0));
    r.beacons.push_back(beacon(4, 20, 136, 0));
    r.beacons.push_back(beacon(5, 30, 138, 0));
    const LintResult lint = lintBeacons(r);
    EXPECT_EQ(lint.otherSystems, 2);
    ASSERT_EQ(lint.lines.size(), 2u);
    EXPECT_EQ(lint.lines[1], "r.txt:4: trap: door side code 0: closes side 0 only (side 0 alone "
                             "is -1)");
    EXPECT_EQ(lint.findings, 1);
}

TEST(RouteLint, SoundRoutesSetNoTrap) {
    route::Route r = oneSectionRoute();
    route::Station pass;
    pass.pass = true;
    pass.positionUm = 50 * kUm;
    r.stations.push_back(pass);
    route::Station stop;
    stop.positionUm = 300 * kUm;
    r.stations.push_back(stop);
    // The first list after a pass station: the pass station takes no list up.
    r.beacons.push_back(beacon(3, 60, 134, 1));
    // The limit mode, ended by the stop's door closing before the forced stop
    // (which is a trap of its own, and the only one).
    r.beacons.push_back(beacon(4, 100, 105, 1));
    // A lamp that is steady starts no limit mode.
    r.beacons.push_back(beacon(5, 320, 105, 2));
    r.beacons.push_back(beacon(6, 340, 104, 0));
    // The line has no limit here: no braking room needed, however short.
    r.beacons.push_back(beacon(7, 990, 100, 1));
    // A limit from here on; a second approach of the same signal, nearer
    // than the train could stop from it: the farthest one decides.
    route::SpeedLimit limit;
    limit.positionUm = 995 * kUm;
    limit.limitUkmh = 120 * kUm;
    r.speedLimits.push_back(limit);
    r.beacons.push_back(beacon(8, 996, 100, 1));
    // A section the host finds while driving, and the next one at a stop.
    route::Beacon unresolved = beacon(9, 997, 100, 1);
    unresolved.sectionIndex = route::kUnresolved;
    r.beacons.push_back(unresolved);
    route::Beacon atStop = beacon(10, 998, 121, 1);
    atStop.relativeSection = -1;
    atStop.sectionIndex = 3;
    r.beacons.push_back(atStop);
    const LintResult lint = lintBeacons(r);
    EXPECT_EQ(lint.findings, 1);
    EXPECT_EQ(lint.lines.size(), 9u);
    int traps = 0;
    for (const std::string& line : lint.lines) {
        if (line.find(": trap: ") != std::string::npos) {
            ++traps;
            EXPECT_EQ(line, "r.txt:6: trap: type-104 forced stop: nothing clears it for the rest "
                            "of the run");
        }
    }
    EXPECT_EQ(traps, 1);
}

std::string lintOf(const std::string& path, int* status) {
    std::FILE* out = std::tmpfile();
    *status = lintRoute(path, out);
    std::string text;
    std::rewind(out);
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(out);
    return text;
}

TEST(RouteLint, TheRouteFileReadOrNamedAndTheExitStatus) {
    int status = -1;
    EXPECT_EQ(lintOf("no-such-dir/none.txt", &status),
              "no-such-dir/none.txt:0: cannot open the file\nlint: route not read: exit 2\n");
    EXPECT_EQ(status, 2);

    const std::string path = ::testing::TempDir() + "lint-clean.txt";
    {
        std::ofstream f(path, std::ios::binary);
        f << "BveTs Map 2.02\n0; Section.Begin(0, 4);\n100; Beacon.Put(106, 1, 60);\n";
    }
    EXPECT_EQ(lintOf(path, &status),
              path + ":3: beacon 106 at 100.0 m: line speed limit 60 km/h\n"
                     "lint: 1 beacons, 0 of other systems (ignored), 0 trap(s): exit 0\n");
    EXPECT_EQ(status, 0);
    std::remove(path.c_str());
}

route::Station station(const char* key, const char* name, double metres, int32_t line) {
    route::Station s;
    s.key = key;
    s.name = name;
    s.positionUm = static_cast<route::Micro>(metres * 1e6);
    s.place.line = line;
    return s;
}

TEST(RouteTrack, SignalKeysPerSectionAndTheStationsUpToTheLast) {
    route::Route r = oneSectionRoute();
    route::Section dark; // a section without aspects shows stop
    dark.positionUm = 2000 * kUm;
    dark.place.line = 3;
    r.sections.push_back(dark);
    const struct {
        const char* key;
        int32_t section;
    } signals[] = {{"a", 0}, {"a", 0}, {"b", 0}, {"c", 1}, {"far", 2}, {"back", -1}};
    for (const auto& s : signals) {
        route::Signal signal;
        signal.key = s.key;
        signal.sectionIndex = s.section;
        r.signals.push_back(signal);
    }
    route::Station pass = station("p", "Pass", 500, 10);
    pass.pass = true;
    r.stations.push_back(pass);
    route::Station first = station("s1", "", 800, 11); // no name, no stop time
    first.toleranceBackUm = 2 * kUm;
    first.toleranceForwardUm = 3 * kUm;
    r.stations.push_back(first);
    route::Station last = station("s2", "Second", 1500, 12);
    last.stopTimeMs = 30000;
    last.terminal = true;
    r.stations.push_back(last);
    r.stations.push_back(station("s3", "Beyond", 1800, 13));

    RouteTrack track;
    buildRouteTrack(r, &track);
    ASSERT_EQ(track.signals.size(), 2u);
    EXPECT_EQ(track.signals[0].key, "a/b");
    EXPECT_EQ(track.signals[0].aspect, 4);
    EXPECT_EQ(track.signals[1].key, "c");
    EXPECT_EQ(track.signals[1].aspect, 0);
    EXPECT_EQ(track.signalPlaces[1], "r.txt:3");
    ASSERT_EQ(track.stations.size(), 2u);
    EXPECT_EQ(track.stations[0].name, "s1");
    EXPECT_EQ(track.stations[0].dwellMs, 0);
    EXPECT_EQ(track.stations[0].tolerance, 3 * kUm);
    EXPECT_EQ(track.stations[1].name, "Second");
    EXPECT_EQ(track.stations[1].dwellMs, 30000);
    EXPECT_EQ(track.stationPlaces[1], "r.txt:12");
}

} // namespace
} // namespace lumorax::scenario
