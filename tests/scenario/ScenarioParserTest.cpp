// The scenario reader's exact numbers and driver lines, and the drive mode's
// train model. The refusals of malformed files are checked on the built host
// (tests/scenario/malformed), where the exit status counts too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/ScenarioChecks.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/train/TrainModel.h"

namespace lumorax::scenario {
namespace {

// The text goes straight to the parser, with no file involved; "t.scn" is only the name that heads
// each error message. EXPECT_TRUE does not stop the test, so a refused text still hands back a
// Scenario that may hold nothing. That is why callers assert a list's size before they index into
// it.
Scenario parseOk(const std::string& text) {
    Scenario s;
    std::string error;
    EXPECT_TRUE(parseScenario("t.scn", text, &s, &error)) << error;
    return s;
}

// Returns the message alone, so a caller compares the whole string, including the "t.scn:LINE:" in
// front. A text that is read after all fails here first, whatever the caller then does with the
// message.
std::string parseError(const std::string& text) {
    Scenario s;
    std::string error;
    EXPECT_FALSE(parseScenario("t.scn", text, &s, &error));
    return error;
}

// `text` is pasted in as a user would type it and `expected` counts millionths of the unit, so
// "80" stands for 80000000 and "0.000001" for 1.
struct DecimalCase {
    const char* text;
    Micro expected;
};

class DecimalField : public ::testing::TestWithParam<DecimalCase> {};

// The number passes through a whole Elapse line rather than a bare number reader, so the field
// syntax around it is covered too. The fatal size check guards the two reads of script[0] below
// it.
TEST_P(DecimalField, IsReadExactlyInMillionths) {
    const Scenario s = parseOk(std::string("Elapse location=") + GetParam().text + "\n");
    ASSERT_EQ(s.script.size(), 1u);
    EXPECT_TRUE(s.script[0].hasLocation);
    EXPECT_EQ(s.script[0].location, GetParam().expected);
}

// Digits may be missing on either side of the point, a plus sign is allowed, and "-0" is plain 0.
// 1234567.654321 becomes 1234567654321, which needs more than 32 bits and has more digits than a
// float can keep, so a reader that went through either would fail this row.
INSTANTIATE_TEST_SUITE_P(Scenario, DecimalField,
                         ::testing::Values(DecimalCase{"80", 80000000}, DecimalCase{"0.000001", 1},
                                           DecimalCase{"-2.5", -2500000},
                                           DecimalCase{"+3", 3000000}, DecimalCase{".5", 500000},
                                           DecimalCase{"5.", 5000000},
                                           DecimalCase{"1234567.654321", 1234567654321},
                                           DecimalCase{"-0", 0}));

// `triggerValue` is in the trigger's own unit: milliseconds for time and after, millionths for
// location, and 0 for a trigger without a number. `commandValue` is the one number the action
// keeps in its `value`, such as a notch, a key or a beacon type.
struct DriverCase {
    const char* line;
    TriggerKind trigger;
    int64_t triggerValue;
    CommandKind command;
    int32_t commandValue;
};

class DriverLine : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverLine, SplitsIntoTriggerAndAction) {
    const DriverCase& c = GetParam();
    const Scenario s = parseOk(std::string("drive\n") + c.line + "\n");
    ASSERT_EQ(s.driver.size(), 1u);
    EXPECT_EQ(s.driver[0].trigger.kind, c.trigger);
    EXPECT_EQ(s.driver[0].trigger.value, c.triggerValue);
    EXPECT_EQ(s.driver[0].command.kind, c.command);
    EXPECT_EQ(s.driver[0].command.value, c.commandValue);
    EXPECT_EQ(s.driver[0].command.line, 2);
}

// The jump row has a time= on both sides of the action: the trigger keeps 5, and the later 60000
// belongs to the jump, whose `value` is its mode, 1. In the same way stopat keeps its notch 3 as
// `value`, not the position 100. A location is scaled on reading, so 12.5 arrives as 12500000,
// while time=1500 stays 1500.
INSTANTIATE_TEST_SUITE_P(
    Scenario, DriverLine,
    ::testing::Values(
        DriverCase{"at time=1500 SetPower 3", TriggerKind::Time, 1500, CommandKind::SetPower, 3},
        DriverCase{"at location=12.5 press 3", TriggerKind::Location, 12500000, CommandKind::Press,
                   3},
        DriverCase{"at stand end", TriggerKind::Stand, 0, CommandKind::End, 0},
        DriverCase{"at stop press 3", TriggerKind::Stop, 0, CommandKind::Press, 3},
        DriverCase{"at time=5 jump 1200 time=60000 mode=1", TriggerKind::Time, 5, CommandKind::Jump,
                   1},
        DriverCase{"at doors-open KeyDown 9", TriggerKind::DoorsOpen, 0, CommandKind::KeyDown, 9},
        DriverCase{"at doors-closed SetBrake 0", TriggerKind::DoorsClosed, 0, CommandKind::SetBrake,
                   0},
        DriverCase{"after 250 KeyUp 9", TriggerKind::After, 250, CommandKind::KeyUp, 9},
        DriverCase{"then stopat 100 notch=3", TriggerKind::Then, 0, CommandKind::StopAt, 3},
        DriverCase{"at time=0 SetBeaconData type=100 optional=2", TriggerKind::Time, 0,
                   CommandKind::SetBeaconData, 100}));

TEST(ScenarioDriverLine, TriggerMustFollowAtAndActionFieldsStayWithTheAction) {
    // A time= after the action is the action's (unknown) field, not a trigger.
    EXPECT_EQ(
        parseError("drive\nat SetPower 3 time=5\n"),
        "t.scn:2: at: expected time=<ms>, location=<m>, stand, stop, doors-open or doors-closed");
    // Here the trigger comes first, so optional=3 goes to the beacon call. With no signal=
    // written, hasBeaconSignal stays false, which lets a signal that was left out be told from one
    // that was given.
    const Scenario s = parseOk("drive\nat location=5 SetBeaconData type=108 optional=3\n");
    ASSERT_EQ(s.driver.size(), 1u);
    EXPECT_EQ(s.driver[0].command.beaconOptional, 3);
    EXPECT_FALSE(s.driver[0].command.hasBeaconSignal);
}

// An expectation is written inside a comment, so the reader has to decide which comments it owns.
// "# expect t=100: ..." is one, while "# expect 3: ..." is left as ordinary text because no known
// form of WHEN follows the word. Once a comment is taken as an expectation, any mistake in it is
// an error, as the table further down checks.
TEST(ScenarioExpect, ReadsFrameExpectationsAndRefusesMalformedOnes) {
    const Scenario s = parseOk("Elapse time=100\n"
                               "# expect t=100: brake=8 power=0 rev=-1 p122=1 s31=-10000\n"
                               "# expect 3: a note on a malformed file stays a comment\n");
    ASSERT_EQ(s.expectations.size(), 1u);
    const Expectation& e = s.expectations[0];
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.time, 100);
    // Items keep the order in which they are written, so index 2 is rev, 3 is p122 and 4 is s31.
    // The slot number is split from the letter before it: p122=1 gives slot 122 and value 1.
    ASSERT_EQ(e.items.size(), 5u);
    EXPECT_EQ(e.items[2].kind, ExpectItem::Kind::Reverser);
    EXPECT_EQ(e.items[2].value, -1);
    EXPECT_EQ(e.items[3].kind, ExpectItem::Kind::Panel);
    EXPECT_EQ(e.items[3].slot, 122);
    EXPECT_EQ(e.items[4].kind, ExpectItem::Kind::Sound);
    EXPECT_EQ(e.items[4].value, -10000);

    struct Bad {
        const char* line;
        const char* error;
    };
    // Counts after stop, doors-open and doors-closed start at 1, so 0 is refused, and panel slots
    // end at 255. A range needs its lower end first, which makes 12..3 empty. The rows 1..y and
    // y..1 put the bad number at either end, so both ends have to be checked.
    const Bad bad[] = {
        {"# expect t=100 brake=8", "t.scn:1: write '# expect WHEN: item=value ...' (brake=, "
                                   "power=, rev=, pSLOT=, sSLOT=, x=, v=)"},
        {"# expect t=100: speed=8", "t.scn:1: expect: 'speed' is not brake, power, rev, pSLOT, "
                                    "sSLOT, x or v"},
        {"# expect t=100: p256=1", "t.scn:1: expect slot: 256 is out of range 0..255"},
        {"# expect t=100:", "t.scn:1: expect: no item; write '# expect WHEN: item=value ...' "
                            "(brake=, power=, rev=, pSLOT=, sSLOT=, x=, v=)"},
        {"# expect at stand: brake=8", "t.scn:1: expect: 'at stand' names no frame: write t=MS, "
                                       "at time=MS, at location=M, at stop [N], at doors-open "
                                       "[K] or at doors-closed [K]"},
        {"# expect at stop 0: brake=8", "t.scn:1: expect at stop: 0 is out of range 1..2147483647"},
        {"# expect at stop: x=12..3", "t.scn:1: expect: x=12..3 is an empty range"},
        {"# expect at location=-: v=1", "t.scn:1: expect at location: '-' is not a number"},
        {"# expect at time=x: brake=8", "t.scn:1: expect at time: 'x' is not a whole number"},
        {"# expect at doors-open 0: brake=8",
         "t.scn:1: expect at doors-open: 0 is out of range 1..2147483647"},
        {"# expect at stop 1 2: brake=8", "t.scn:1: expect: 'at stop 1 2' names no frame: write "
                                          "t=MS, at time=MS, at location=M, at stop [N], at "
                                          "doors-open [K] or at doors-closed [K]"},
        {"# expect t=0: x=y", "t.scn:1: expect x: 'y' is not a number"},
        {"# expect t=0: v=1..y", "t.scn:1: expect v: 'y' is not a number"},
        {"# expect t=0: v=y..1", "t.scn:1: expect v: 'y' is not a number"},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(parseError(std::string(b.line) + "\nLoad\n"), b.error) << b.line;
    }
}

// Each list is written out of order, and a second field is checked beside the position to show
// that whole entries move: aspect 4 must still be with the signal at 900 m once that one is last.
// The station at 300 m brings its dwell of 5 ms to the front, and the one at 1200 m, which gives
// none, gets the default of 20000 ms.
TEST(ScenarioTrack, SortsSignalsBeaconsAndStationsByPosition) {
    const Scenario s = parseOk("signal 900 4\nsignal 400 7\n"
                               "beacon 650 134 optional=8\nbeacon 600 101\n"
                               "beacon 650 134 optional=9\n"
                               "station 1200\nstation 300 dwell=5 tolerance=0.5\nLoad\n");
    ASSERT_EQ(s.signals.size(), 2u);
    EXPECT_EQ(s.signals[0].position, 400000000);
    EXPECT_EQ(s.signals[1].aspect, 4);
    ASSERT_EQ(s.beacons.size(), 3u);
    EXPECT_EQ(s.beacons[0].type, 101);
    // Beacons at one place keep the file's order: the stop list depends on it.
    EXPECT_EQ(s.beacons[1].optional, 8);
    // The two beacons at 650 m differ only in optional, 8 before 9. A sort that does not keep
    // equal elements in order could swap them, so the sort by position has to be a stable one.
    EXPECT_EQ(s.beacons[2].optional, 9);
    ASSERT_EQ(s.stations.size(), 2u);
    EXPECT_EQ(s.stations[0].dwellMs, 5);
    EXPECT_EQ(s.stations[0].tolerance, 500000);
    EXPECT_EQ(s.stations[1].dwellMs, 20000);
}

// A section can be given in two places, on a beacon line of the track and in a driver's
// SetBeaconData, and both must read it alike. The same field text is therefore put into both lines
// of one scenario and the results are compared with one row.
TEST(ScenarioTrack, BeaconSectionIsReadForTrackBeaconsAndTheDriversCall) {
    struct Case {
        const char* fields;
        bool has;
        int32_t section;
    };
    // Leaving section out and writing section=1 give the same number, 1, and only the flag tells
    // them apart. Code that needs to know whether the author chose a section must look at the
    // flag, not at the value. -1 is the lowest number accepted.
    const Case cases[] = {{"", false, 1},
                          {" section=1", true, 1},
                          {" section=0", true, 0},
                          {" section=-1", true, -1},
                          {" section=4", true, 4}};
    for (const Case& c : cases) {
        const Scenario s = parseOk(std::string("signal 900 0\nbeacon 500 101") + c.fields +
                                   "\ndrive\nat stand SetBeaconData type=101" + c.fields + "\n");
        ASSERT_EQ(s.beacons.size(), 1u);
        EXPECT_EQ(s.beacons[0].hasSection, c.has) << c.fields;
        EXPECT_EQ(s.beacons[0].section, c.section) << c.fields;
        ASSERT_EQ(s.driver.size(), 1u);
        EXPECT_EQ(s.driver[0].command.hasBeaconSection, c.has) << c.fields;
        EXPECT_EQ(s.driver[0].command.beaconSection, c.section) << c.fields;
    }

    struct Bad {
        const char* text;
        const char* error;
    };
    // Both the beacon line and the driver's call refuse -2 with the same range. The last row uses
    // a valid number but stands in the script, where the field itself is refused.
    const Bad bad[] = {
        {"signal 900 0\nbeacon 500 101 section=-2\nLoad\n",
         "t.scn:2: section: -2 is out of range -1..2147483647"},
        {"drive\nat stand SetBeaconData type=101 section=-2\n",
         "t.scn:2: section: -2 is out of range -1..2147483647"},
        {"signal 900 0\nbeacon 500 101 section=next\nLoad\n",
         "t.scn:2: section: 'next' is not a whole number"},
        // The script's call has no track view: signal and distance are its own.
        {"SetBeaconData type=101 section=2\n",
         "t.scn:1: SetBeaconData: section= is read from the track, by a driver's SetBeaconData "
         "only; give signal= and distance="},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(parseError(b.text), b.error) << b.text;
    }
}

// A route line names the file from the scenario's folder, whichever
// separator the scenario's own path uses; an absolute path stays as written.
TEST(ScenarioRoute, TheRouteFileIsFoundFromTheScenariosFolder) {
    struct Case {
        const char* scenario;
        const char* route;
        const char* file;
    };
    // The scenario's folder ends at its last slash or backslash and is joined to the route with
    // "/". Nothing else is rewritten: "Z:\\lines\\t.scn" with "routes/Map.txt" gives a path with
    // mixed separators, and a ".." is kept rather than resolved. A scenario name without a folder
    // leaves the route as written. A leading slash, a leading backslash or a drive letter each
    // make a route absolute.
    const Case cases[] = {
        {"t.scn", "Map.txt", "Map.txt"},
        {"lines/t.scn", "../routes/bve/Map.txt", "lines/../routes/bve/Map.txt"},
        {"/srv/lines/t.scn", "bve\\Map.txt", "/srv/lines/bve\\Map.txt"},
        {"Z:\\lines\\t.scn", "routes/Map.txt", "Z:\\lines/routes/Map.txt"},
        {"lines/t.scn", "/srv/routes/Map.txt", "/srv/routes/Map.txt"},
        {"lines/t.scn", "\\routes\\Map.txt", "\\routes\\Map.txt"},
        {"lines/t.scn", "c:\\routes\\Map.txt", "c:\\routes\\Map.txt"},
    };
    for (const Case& c : cases) {
        Scenario s;
        std::string error;
        ASSERT_TRUE(parseScenario(c.scenario,
                                  std::string("Load\n# the line\nroute ") + c.route + "\ndrive\n",
                                  &s, &error))
            << error;
        EXPECT_EQ(s.routePath, c.route);
        EXPECT_EQ(s.routeFile, c.file) << c.scenario << " " << c.route;
        EXPECT_EQ(s.routeLine, 3);
    }
    // File lines count from 1, so 0 is free to mean that the scenario has no route line.
    EXPECT_EQ(parseOk("Load\n").routeLine, 0);
}

// The route gives the whole track: a track line or an aspect beside it is
// refused at its own line, wherever it stands in the file.
TEST(ScenarioRoute, ARouteLineStandsAloneAndOnce) {
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad cases[] = {
        {"route a.txt\nLoad\nroute b.txt\n", "t.scn:3: route: given twice (first on line 1)"},
        {"route\nLoad\n", "t.scn:1: route: missing argument"},
        {"route a.txt b.txt\nLoad\n", "t.scn:1: route: unexpected argument 'b.txt'"},
        {"route file=a.txt\nLoad\n", "t.scn:1: route: unknown field 'file'"},
        {"route a.txt\n",
         "t.scn:1: no host calls: the scenario needs at least one command such as Load"},
        {"route a.txt\nLoad\nsignal 0 4\n",
         "t.scn:3: signal: the track comes from the route on line 1 (a.txt); a scenario with a "
         "route has no signal, beacon or station lines"},
        {"station 300\nbeacon 20 137\nLoad\nroute ../r/Map.txt\n",
         "t.scn:1: station: the track comes from the route on line 4 (../r/Map.txt); a scenario "
         "with a route has no signal, beacon or station lines"},
        {"Load\nbeacon 20 137\nsignal 0 4\nroute a.txt\n",
         "t.scn:2: beacon: the track comes from the route on line 4 (a.txt); a scenario with a "
         "route has no signal, beacon or station lines"},
        {"route a.txt\nLoad\ndrive\nat stand aspect 600 4\n",
         "t.scn:4: aspect: the signals of the route on line 1 (a.txt) show what its sections and "
         "the train ahead give them; a scenario with a route sets no aspect"},
    };
    for (const Bad& c : cases) {
        EXPECT_EQ(parseError(c.text), c.error) << c.text;
    }
}

// The vehicle line fills the scenario's own spec, while SetVehicleSpec carries a separate one with
// a flag for each field. The call with cars=4 must leave s.vehicle.cars at 8, and it marks only
// its own field as given.
TEST(ScenarioCalls, VehicleSpecOverridesOnlyTheGivenFields) {
    const Scenario s = parseOk("vehicle brakeNotches=7 cars=8\nSetVehicleSpec cars=4\n");
    EXPECT_EQ(s.vehicle.brakeNotches, 7);
    EXPECT_EQ(s.vehicle.cars, 8);
    ASSERT_EQ(s.script.size(), 1u);
    const Command& c = s.script[0];
    EXPECT_EQ(c.spec.cars, 4);
    // The flags are indexed by field and cars is number 4, so the loop below covers the fields
    // before it. Reordering the fields would mean changing these indexes too.
    EXPECT_TRUE(c.specGiven[4]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(c.specGiven[i]) << i;
    }
}

TEST(ScenarioLines, CountCommentsBlankLinesAndCarriageReturns) {
    EXPECT_EQ(parseError("Load\r\n\r\n# note\nBogus 1 # trailing\r\n"),
              "t.scn:4: unknown command 'Bogus'");
    EXPECT_EQ(parseError("Load  # SetPower\nSetPower 1 2\n"),
              "t.scn:2: SetPower: unexpected argument '2'");
}

// Both members are std::string, not const char*, because some inputs contain NUL bytes and others
// are built at run time, up to more than a megabyte long.
struct TextCase {
    std::string text;
    std::string error; // "" where the text is read
};

// An error message must stay short and printable whatever the file holds. The quote stops after 32
// characters and adds "..." if more follow; it counts characters and not bytes.
TEST(ScenarioErrors, QuoteAShortPrintableExcerptOfTheText) {
    // Forty two-byte characters make 80 bytes. After a leading x, 31 of them fill the quote, so
    // the expected text takes 31 * 2 = 62 bytes from this string. A cut at 32 bytes would split
    // the sixteenth é in half.
    std::string accents;
    for (int i = 0; i < 40; ++i) {
        accents += "\xC3\xA9"; // é
    }
    // The first two Bogus rows differ by a tab: it ends the word, so only the part in front is
    // quoted, while without it the whole run is. In the row starting with "=", the 32 characters
    // are counted from the value, after the sign. The slot with a hundred zeros is reported as p1,
    // because the message prints the number that was read and not its digits.
    const TextCase cases[] = {
        {"Elapse time=" + std::string(200000, '9') + "\n",
         "t.scn:1: time: 99999999999999999999999999999999... is out of range"},
        {"Elapse location=1.5" + std::string(50, 'x') + "\n",
         "t.scn:1: location: '1.5xxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number"},
        {"Elapse " + std::string(100, 'k') + "=1\n",
         "t.scn:1: Elapse: unknown field 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...'"},
        // Exactly 32 characters are quoted whole.
        {"Load " + std::string(32, 'a') + "\n",
         "t.scn:1: Load: unexpected argument '" + std::string(32, 'a') + "'"},
        // Controls, DEL, and the invisible or text-turning characters as
        // \xNN; other UTF-8 as it is, never cut inside a character.
        {"Bogus\x01\x7F\t\xC3\xA9\xE2\x80\xAE\xC2\x85\xE2\x98\x83\n",
         "t.scn:1: unknown command 'Bogus\\x01\\x7F'"},
        {"Bogus\x01\x7F\xC3\xA9\xE2\x80\xAE\xC2\x85\xE2\x98\x83\n",
         "t.scn:1: unknown command 'Bogus\\x01\\x7F\xC3\xA9\\xE2\\x80\\xAE\\xC2\\x85\xE2\x98\x83'"},
        // The direction marks, the line separator, an isolate and the byte
        // order mark as \xNN; a non-breaking space, other punctuation of the
        // same blocks and a four-byte character as they are.
        {"Bogus\xE2\x80\x8E\xE2\x80\xA8\xE2\x81\xA6\xE2\x81\x80\xEF\xBB\xBF\xC2\xA0\xF0\x9F\x98\x80"
         "\n",
         "t.scn:1: unknown command "
         "'Bogus\\xE2\\x80\\x8E\\xE2\\x80\\xA8\\xE2\\x81\\xA6\xE2\x81\x80\\xEF\\xBB\\xBF\xC2\xA0"
         "\xF0\x9F\x98\x80'"},
        {"Load x" + accents + "\n",
         "t.scn:1: Load: unexpected argument 'x" + accents.substr(0, 31 * 2) + "...'"},
        {"=" + std::string(40, 'v') + " Load\n",
         "t.scn:1: Load: '=" + std::string(32, 'v') + "...' has no field name"},
        {std::string(40, 'f') + "=1\nLoad\n",
         "t.scn:1: a line must start with a command, not '" + std::string(32, 'f') + "...'"},
        {"Load\n# expect t=0: p" + std::string(100, '0') + "1=x\n",
         "t.scn:2: p1: 'x' is not a whole number"},
        {"Load\n# expect t=0: " + std::string(50, 'z') + "\n",
         "t.scn:2: expect: '" + std::string(32, 'z') +
             "...' is not brake, power, rev, pSLOT, sSLOT, x or v"},
    };
    // The excerpt printed on a failure is cut to 60 bytes, as one of the inputs is a line of
    // 200000 digits.
    for (const TextCase& c : cases) {
        EXPECT_EQ(parseError(c.text), c.error) << c.text.substr(0, 60);
    }
}

TEST(ScenarioEncoding, OnlyUtf8IsReadAndOtherEncodingsAreNamed) {
    // Built by count, since a "\0" literal added to a string would end at its first byte and add
    // nothing.
    const std::string nul(1, '\0');
    // The UTF-32 mark begins with the two bytes of the UTF-16 one, and the two NULs after them
    // decide which it is. Without a mark, NULs after the letters mean little-endian and NULs
    // before them big-endian, while a single stray NUL is reported at its own line. The encoding
    // rules hold inside comments too. For a broken sequence the message names its first byte, even
    // where the file ends in the middle of a character.
    const TextCase cases[] = {
        {std::string("\xFF\xFE") + "L" + nul + "o" + nul + "a" + nul + "d" + nul,
         "t.scn:1: the file is UTF-16 (little-endian); save it as UTF-8"},
        {std::string("\xFE\xFF") + nul + "L" + nul + "o" + nul + "a" + nul + "d",
         "t.scn:1: the file is UTF-16 (big-endian); save it as UTF-8"},
        {"L" + nul + "o" + nul + "a" + nul + "d" + nul + "\n" + nul,
         "t.scn:1: the file is UTF-16 (little-endian) without a byte order mark; save it as "
         "UTF-8"},
        {nul + "L" + nul + "o" + nul + "a" + nul + "d" + nul + "\n",
         "t.scn:1: the file is UTF-16 (big-endian) without a byte order mark; save it as UTF-8"},
        {std::string("\xFF\xFE") + nul + nul + "L" + nul + nul + nul,
         "t.scn:1: the file is UTF-32 (little-endian); save it as UTF-8"},
        {"Load\nElapse time=0\nSetPower" + nul + " 1\n",
         "t.scn:3: a NUL byte: this is not a text file; save it as UTF-8 text"},
        {"Load\n# caf\xE9 (Latin-1)\n", "t.scn:2: byte \\xE9 is not UTF-8; save the file as UTF-8"},
        {"Load\n\n# \x83\x65\n", "t.scn:3: byte \\x83 is not UTF-8; save the file as UTF-8"},
        {"Load # \xC0\xAF overlong\n", "t.scn:1: byte \\xC0 is not UTF-8; save the file as UTF-8"},
        {"Load # \xED\xA0\x80 surrogate\n",
         "t.scn:1: byte \\xED is not UTF-8; save the file as UTF-8"},
        {"Load # \xF4\x90\x80\x80 beyond U+10FFFF\n",
         "t.scn:1: byte \\xF4 is not UTF-8; save the file as UTF-8"},
        {"Load # cut \xE2\x82", "t.scn:1: byte \\xE2 is not UTF-8; save the file as UTF-8"},
        // A UTF-8 byte order mark is dropped; lines count as without it.
        {"\xEF\xBB\xBFLoad\n", ""},
        {"\xEF\xBB\xBFLoad\nBogus\n", "t.scn:2: unknown command 'Bogus'"},
        {"\xEF\xBB\xBF\xFF\xFE", "t.scn:1: the file is UTF-16 (little-endian); save it as UTF-8"},
        {"Load # caf\xC3\xA9, \xE2\x98\x83, \xF0\x9D\x84\x9E\n", ""},
    };
    for (const TextCase& c : cases) {
        Scenario s;
        std::string error;
        const bool ok = parseScenario("t.scn", c.text, &s, &error);
        // An empty `error` in a row stands for success, so one table holds both outcomes. The
        // message is compared in either case, which means a successful read must leave it empty.
        EXPECT_EQ(ok, c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Most limits are tried at the last accepted value, one step past it, or both, so moving a bound
// by one breaks a row here.
TEST(ScenarioLimits, SizeFrameCountAndNumbersAreBounded) {
    const size_t maxBytes = 1048576;
    std::string padded = "Load\n#";
    padded.resize(maxBytes, 'x');
    // A location may have a whole part of up to 1000000000000; in millionths that is about 10^18,
    // which still fits in 64 bits. The clock stops at 2^62 - 1, and both the drive limit and the
    // delay of "after" at 2^30 - 1. The lower bounds differ: a delay may be 0, but a limit starts
    // at 1.
    const TextCase cases[] = {
        {padded, ""},
        {padded + "x",
         "t.scn:1: the file is larger than 1048576 bytes (1 MiB), the most a scenario may have"},
        {"Elapse count=1000000 every=17\n", ""},
        {"Elapse count=1000001 every=17\n", "t.scn:1: count: 1000001 is out of range 1..1000000"},
        {"Elapse count=10000000 every=17\n", "t.scn:1: count: 10000000 is out of range 1..1000000"},
        {"Elapse time=2147483648\n",
         "t.scn:1: time: 2147483648 is out of range -2147483648..2147483647"},
        {"Elapse time=-9223372036854775808\n",
         "t.scn:1: time: -9223372036854775808 is out of range"},
        {"Elapse location=1000000000000.999999\n", ""},
        {"Elapse location=-1000000000001\n", "t.scn:1: location: -1000000000001 is out of range"},
        {"clock 4611686018427387904\nLoad\n",
         "t.scn:1: clock: 4611686018427387904 is out of range 0..4611686018427387903"},
        {"drive limit=1073741824\n", "t.scn:1: limit: 1073741824 is out of range 1..1073741823"},
        {"drive\nafter 1073741824 end\n",
         "t.scn:2: after: 1073741824 is out of range 0..1073741823"},
        {"Load\n# expect t=-1: brake=0\n", "t.scn:2: expect t: -1 is out of range 0..2147483647"},
    };
    for (const TextCase& c : cases) {
        Scenario s;
        std::string error;
        const bool ok = parseScenario("t.scn", c.text, &s, &error);
        EXPECT_EQ(ok, c.error.empty()) << c.text.substr(0, 60);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 60);
    }
}

// This goes through loadScenario with a real file, so the message begins with the path rather than
// "t.scn". The size and message checks do not end the test, so the file is removed even when they
// fail.
TEST(ScenarioLimits, ALargeFileIsRefusedBeforeItIsRead) {
    // 100 MB, sparse where the file system allows: written as one byte at
    // its end.
    const std::string path = ::testing::TempDir() + "lumorax-large.scn";
    {
        // The inner block closes the stream, and with that writes out its buffer, before the file
        // is loaded. Seeking to 99999999 and writing one byte gives a file of exactly 100000000
        // bytes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "Load\n";
        out.seekp(100 * 1000 * 1000 - 1);
        out.put('\n');
        ASSERT_TRUE(out.good()) << path;
    }
    Scenario s;
    std::string error;
    EXPECT_FALSE(loadScenario(path, &s, &error));
    EXPECT_EQ(error, path + ":1: the file is larger than 1048576 bytes (1 MiB), the most a "
                            "scenario may have");
    std::remove(path.c_str());
}

TEST(ScenarioLimits, ALongTrackIsCheckedWithTheRightLines) {
    // 8,000 signals, each with a beacon half a metre beyond and an aspect
    // change: the checks of the whole track look positions up rather than
    // walk every signal for every line.
    std::string text = "Load\ndrive\n";
    for (int i = 0; i < 8000; ++i) {
        const std::string at = std::to_string(i);
        text += "signal " + at + " 0\nbeacon " + at + ".5 101\nat stand aspect " + at + " 1\n";
    }
    const Scenario s = parseOk(text + "signal 8000 0\n");
    EXPECT_EQ(s.signals.size(), 8001u);
    EXPECT_EQ(s.driver.size(), 8000u);
    // Positions are compared as exact numbers, not as text or within a tolerance: 7999.0 is the
    // same place as 7999, but 8000.000001 is not 8000. At 4000.5 there is a beacon, which does not
    // count as a signal.
    const TextCase cases[] = {
        {text + "signal 7999.0 1\n",
         "t.scn:24003: signal: another signal stands at 7999 m (line 24000)"},
        {text + "signal 0 1\n", "t.scn:24003: signal: another signal stands at 0 m (line 3)"},
        {text + "signal 8000 0\nat stand aspect 4000.5 2\n",
         "t.scn:24004: aspect: no signal stands at 4000.5 m"},
        {text + "signal 8000 0\nat stand aspect 8000.000001 2\n",
         "t.scn:24004: aspect: no signal stands at 8000.000001 m"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(parseError(c.text), c.error);
    }
}

namespace fs = std::filesystem;

// The repository root: from this file's own path (tests/scenario/...) when
// the compiler was given an absolute one, as CMake does; otherwise the
// nearest folder above the working directory that holds fuzz/.
fs::path repositoryRoot() {
    const fs::path self(__FILE__);
    if (self.is_absolute()) {
        // The three steps up drop the file name, then scenario, then tests.
        return self.parent_path().parent_path().parent_path();
    }
    std::error_code ec;
    // If the working directory cannot be read, current_path gives an empty path, the loop does not
    // run and the result is empty too.
    for (fs::path dir = fs::current_path(ec); !dir.empty(); dir = dir.parent_path()) {
        // The parent of a root directory is the root itself, so without the second test the walk
        // upwards would never end. When no folder matches, the root is returned, and it is the
        // test's own counts that show nothing was found.
        if (fs::is_directory(dir / "fuzz" / "scenario-regressions", ec) ||
            dir == dir.parent_path()) {
            return dir;
        }
    }
    return fs::path();
}

// Every scenario file of the tree and every input under fuzz/scenario-corpus
// and fuzz/scenario-regressions: what fuzz/check.sh replays.
std::vector<fs::path> committedReaderInputs(size_t* regressions) {
    std::vector<fs::path> inputs;
    *regressions = 0;
    std::error_code ec;
    for (const char* folder :
         {"scenarios", "tests/scenario", "fuzz/scenario-corpus", "fuzz/scenario-regressions"}) {
        // Fuzz inputs are taken whatever their names. In the other folders only .scn files count;
        // otherwise this source file, which lies under tests/scenario, would be read as a
        // scenario.
        const bool fuzzInput = std::string(folder).rfind("fuzz/", 0) == 0;
        const bool regression = std::string(folder) == "fuzz/scenario-regressions";
        // With the error code passed in, a missing folder gives an iterator already at its end
        // instead of an exception, and the loop goes on to the next folder.
        for (fs::recursive_directory_iterator it(repositoryRoot() / folder, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file() && (fuzzInput || it->path().extension() == ".scn")) {
                inputs.push_back(it->path());
                *regressions += regression ? 1 : 0;
            }
        }
    }
    // Directory order is unspecified, so sorting makes failures appear in the same order on each
    // run.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// An empty list would let the loop pass without checking anything, so both groups must have at
// least one file first. checkScenarioReader returns an empty string when its checks hold, and
// otherwise the text that is shown with the path.
TEST(ScenarioFuzzInputs, EveryCommittedInputKeepsTheReadersChecks) {
    size_t regressions = 0;
    const std::vector<fs::path> inputs = committedReaderInputs(&regressions);
    EXPECT_GT(regressions, 0u) << "no inputs under " << repositoryRoot() / "fuzz";
    EXPECT_GT(inputs.size() - regressions, 0u) << "no scenario files";
    for (const fs::path& path : inputs) {
        // Binary mode keeps carriage returns and odd bytes as they are on disk, and those are what
        // many reader rules are about.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzz::checkScenarioReader(text), "") << path;
    }
}

// The second argument is the least number of decimals, not the most: 2000000 with 3 gives "2.000",
// but -999999 with 2 still prints all six. In that last row the whole part is 0, so the minus sign
// has to come from the full value.
TEST(ScenarioFormat, MicroTextUsesTheDigitsItNeeds) {
    EXPECT_EQ(formatMicro(0, 0), "0");
    EXPECT_EQ(formatMicro(-1500000, 0), "-1.5");
    EXPECT_EQ(formatMicro(1, 0), "0.000001");
    EXPECT_EQ(formatMicro(2000000, 3), "2.000");
    EXPECT_EQ(formatMicro(-999999, 2), "-0.999999");
}

// The drive mode's train: 8 service notches, 0.75 km/h/s per power notch,
// 0.5 km/h/s per brake notch, 5 km/h/s emergency.
TrainModel makeTrain(int64_t kmh) {
    TrainModelSpec spec;
    TrainModel train(spec, 8);
    train.speedUmps = kmhMicroToUmps(kmh * kMicroPerUnit);
    return train;
}

struct StopCase {
    int64_t kmh;
    int32_t notch;
};

class TrainStop : public ::testing::TestWithParam<StopCase> {};

// Checks two ways of reaching the same figure: the distance predicted at once from the speed, and
// the sum of many small steps. The prediction and the frame's travel must be taken before the
// loop, because both depend on the starting speed. At 50 km/h, about 13.9 m/s, one 17 ms frame
// allows an error of about 0.24 m.
TEST_P(TrainStop, StopsWhereThePredictionSaysWithinAFrame) {
    TrainModel train = makeTrain(GetParam().kmh);
    const int64_t predicted = train.stoppingDistance(GetParam().notch);
    const Handles brake{GetParam().notch, 0, 1, 0};
    const int64_t frameTravel = train.speedUmps * 17 / 1000; // µm in one 17 ms frame
    int frames = 0;
    // The cap keeps a train that never stops from hanging the test, and the speed check after the
    // loop then fails. Steps of 16, 17 and 17 ms repeat, so the result may not depend on one fixed
    // step length.
    while (train.speedUmps > 0 && frames < 100000) {
        train.step(frames % 3 == 0 ? 16 : 17, brake, false);
        ++frames;
    }
    EXPECT_EQ(train.speedUmps, 0);
    EXPECT_NEAR(static_cast<double>(train.locationUm), static_cast<double>(predicted),
                static_cast<double>(frameTravel));
    // It stays at a stand under the brake: no rolling back.
    train.step(17, brake, false);
    EXPECT_EQ(train.speedUmps, 0);
    EXPECT_EQ(train.currentA, 0);
}

// The rows run from the weakest notch at walking pace to the emergency brake, notch 9, at 100
// km/h.
INSTANTIATE_TEST_SUITE_P(Scenario, TrainStop,
                         ::testing::Values(StopCase{50, 4}, StopCase{50, 8}, StopCase{28, 8},
                                           StopCase{100, 9}, StopCase{5, 1}));

// Any notch above the service range counts as emergency, so 20 brakes exactly like 9. Within the
// service range the deceleration grows in equal steps, which makes notch 8 exactly eight times
// notch 1.
TEST(ScenarioTrain, EmergencyBrakeIsStrongerThanFullService) {
    const TrainModel train = makeTrain(60);
    EXPECT_LT(train.stoppingDistance(9), train.stoppingDistance(8));
    EXPECT_EQ(train.deceleration(9), train.deceleration(20));
    EXPECT_EQ(train.deceleration(8), 8 * train.deceleration(1));
}

struct TractionCase {
    const char* what;
    int32_t reverser;
    bool doorsOpen;
    int direction; // the sign of the speed after a second of power 3
};

TEST(ScenarioTrain, TractionFollowsTheReverserWithDoorsClosed) {
    const TractionCase cases[] = {{"forward, doors closed", 1, false, 1},
                                  {"neutral", 0, false, 0},
                                  {"backward", -1, false, -1},
                                  {"doors open", 1, true, 0},
                                  {"backward, doors open", -1, true, 0}};
    // The train starts at a stand, so any movement comes from traction alone. The difference of
    // the two comparisons turns a value into 1, 0 or -1 to match `direction`. The current is
    // positive whenever traction acts, backwards too, so it is compared with direction != 0 and
    // not with the sign.
    for (const TractionCase& c : cases) {
        TrainModel train = makeTrain(0);
        train.step(1000, Handles{0, 3, c.reverser, 0}, c.doorsOpen);
        EXPECT_EQ((train.speedUmps > 0) - (train.speedUmps < 0), c.direction) << c.what;
        EXPECT_EQ((train.locationUm > 0) - (train.locationUm < 0), c.direction) << c.what;
        EXPECT_EQ(train.currentA > 0, c.direction != 0) << c.what;
    }
}

// Running backwards, the brake and forward power bring the train to a
// stand and never through it; reverse power against forward motion only
// coasts it, as before.
TEST(ScenarioTrain, ABackwardRunEndsAtAStand) {
    const Handles brakeOnly{8, 0, -1, 0};
    const Handles forwardPower{0, 5, 1, 0};
    for (const Handles& h : {brakeOnly, forwardPower}) {
        TrainModel train = makeTrain(0);
        train.step(2000, Handles{0, 3, -1, 0}, false);
        // Without backward motion the loop below would not run and the test would pass for
        // nothing, so this check is fatal.
        ASSERT_LT(train.speedUmps, 0);
        // A hundred steps of 100 ms give the train ten seconds to stop. The step that ends the run
        // has to land on exactly 0, since the leftover of a step must not turn into forward speed.
        for (int i = 0; i < 100 && train.speedUmps < 0; ++i) {
            train.step(100, h, false);
            EXPECT_LE(train.speedUmps, 0); // a step from backwards never ends forwards
        }
        EXPECT_EQ(train.speedUmps, 0);
    }
    TrainModel forward = makeTrain(20);
    const int64_t before = forward.speedUmps;
    // The speed must be exactly the same after a full second, so coasting has no drag in this
    // model and reverse power does not act as a brake.
    forward.step(1000, Handles{0, 5, -1, 0}, false);
    EXPECT_EQ(forward.speedUmps, before);
}

// One train goes through all three steps, and each current must follow from that step's handles
// alone, with nothing left over from the step before. The steps are so short that the train is
// still close to 40 km/h throughout; at a stand the current would be 0 under any brake.
TEST(ScenarioTrain, CurrentFollowsPowerAndServiceBrake) {
    TrainModel train = makeTrain(40);
    train.step(17, Handles{0, 4, 1, 0}, false);
    EXPECT_GT(train.currentA, 300); // 4 notches, less a little with the speed
    EXPECT_LE(train.currentA, 400);
    train.step(17, Handles{3, 0, 1, 0}, false);
    EXPECT_EQ(train.currentA, -120); // regenerating in service brake 3
    train.step(17, Handles{9, 0, 1, 0}, false);
    EXPECT_EQ(train.currentA, 0); // the emergency brake is air only
}

TEST(ScenarioTrain, SpeedConversionsRoundTrip) {
    EXPECT_EQ(kmhMicroToUmps(36 * kMicroPerUnit), 10000000); // 36 km/h = 10 m/s
    EXPECT_EQ(umpsToKmh(0), 0.0f);
    EXPECT_FLOAT_EQ(umpsToKmh(10000000), 36.0f);
}

} // namespace
} // namespace lumorax::scenario
