// docs/route-beacons.md: signals, beacons, door sides, stop lists and the
// station table for route authors, with the cookbook of worked examples.
#include "controls/StopSequence.h"
#include "host/docgen/Documents.h"
#include "host/docgen/Markdown.h"
#include "host/docgen/Probes.h"
#include "monitor/SpeedAlarm.h"
#include "monitor/StationTable.h"
#include "plugin/CabInterface.h"
#include "protection/AtsUnit.h"
#include "protection/BeaconHandling.h"
#include "protection/Doors.h"

namespace lumorax::docgen {

namespace {

std::string typeRange(const cab::BeaconUse& b) {
    return b.first == b.last ? number(b.first) : number(b.first) + "-" + number(b.last);
}

std::string stepText(int32_t step) {
    return step == kNoChange ? "no change" : number(step);
}

std::string side(int32_t s) {
    return s == kNoSide ? "-" : "side " + number(s);
}

std::string beaconSection() {
    std::string out =
        "## Beacon types\n\n"
        "When the train passes a beacon the host hands the plug-in its `type`, `signal` (the "
        "aspect of the beacon's signal section), `distance` (metres from the train's front to "
        "that section's signal) and `optional` (the beacon's own value). Types below " +
        number(beaconType::kOwnFirst) + " and above " + number(beaconType::kMonitorLast) +
        " are ignored. Any beacon of types " + number(beaconType::kOwnFirst) + " to " +
        number(beaconType::kOwnLast) +
        " first switches the train to the railway's own protection (the own aspect table).\n\n";
    std::vector<Row> rows;
    for (const cab::BeaconUse& b : cab::beaconTypes()) {
        std::string effect = b.effect;
        if (!b.implemented) {
            effect += " (caption \"" + std::string(kUnimplementedCaption) + "\", text \"" +
                      kUnimplementedText + "\")";
        }
        rows.push_back({typeRange(b), b.name, b.optional, b.signal != nullptr ? b.signal : "-",
                        b.distance != nullptr ? b.distance : "-", effect, b.takesEffect});
    }
    out +=
        table({"Type", "Name", "optional", "signal", "distance", "Effect", "Takes effect"}, rows);
    return out + "\n";
}

std::string aspectSection() {
    std::string out = "## Signals and speed steps\n\n"
                      "The train protection keeps a speed step: 0 demands a stop, 1 to 5 allow "
                      "rising speeds. The host reports the aspect of the section ahead "
                      "(`SetSignal`); one of two tables turns it into a step. The default table "
                      "is in force at start and after a type-" +
                      number(beaconType::kProtectionMode) + " beacon with any value but " +
                      number(kOwnProtectionMode) + "; the own table after any beacon of types " +
                      number(beaconType::kOwnFirst) + " to " + number(beaconType::kOwnLast) +
                      " or a type-" + number(beaconType::kProtectionMode) +
                      " beacon with optional " + number(kOwnProtectionMode) + ".\n\n";
    std::vector<Row> rows;
    for (int32_t aspect = -1; aspect <= 10; ++aspect) {
        rows.push_back(
            {number(aspect), number(defaultTableStep(aspect)), number(ownTableStep(aspect))});
    }
    out += table({"Aspect", "Default table", "Own table"}, rows);
    out += "\nIn the own table aspect 0 gives the same step as aspect 1; a stop at a signal "
           "at aspect 0 comes from the type-100 approach beacons below. The own table also "
           "obeys three beacon states: after a type-" +
           number(beaconType::kForcedStop) +
           " beacon every aspect gives step 0 (for the rest of the run); in the speed-limit "
           "mode (type-" +
           number(beaconType::kBeaconLamp) +
           " beacon with optional 1, until the next door closing) the step follows the line "
           "limit of the last type-" +
           number(beaconType::kSpeedLimit) +
           " beacon; a pattern mismatch (type-108 check) holds step 3.\n\n";

    std::vector<Row> alarm;
    for (int32_t step = 0; step <= 5; ++step) {
        alarm.push_back({number(step), number(alarm::alarmSpeedKmh(step)),
                         number(alarm::releaseSpeedAtAlarmKmh(step))});
    }
    out += "### Alarm speed of each step\n\n"
           "Above the alarm speed the overspeed alarm sounds and the plug-in holds full service "
           "brake and no power; it releases at or below the release speed, or for a release "
           "speed of 0 only at standstill once the step is 3 or more.\n\n";
    out += table({"Step", "Alarm above (km/h)", "Release at (km/h)"}, alarm);

    out += "\n### The acknowledged state\n\n"
           "At standstill the driver may acknowledge the alarm (key 3). From then on, while "
           "the step stays below " +
           number(alarm::kAcknowledgeEndStep) +
           ", the driver's notches pass and the train may "
           "move at up to " +
           number(alarm::kAcknowledgedLimitKmh) +
           " km/h without alarm, past a signal at stop included. This is the designed "
           "behaviour: the driver takes over at walking pace after a stop. The state ends "
           "when the step rises to " +
           number(alarm::kAcknowledgeEndStep) + " or more, or, with the alarm again, above " +
           number(alarm::kAcknowledgedLimitKmh) + " km/h.\n\n";

    std::vector<Row> approach;
    for (int32_t signal = 0; signal <= 3; ++signal) {
        approach.push_back({number(signal), stepText(approachStep(signal, 150.0f, 1)),
                            stepText(approachStep(signal, 150.0f, 2)),
                            stepText(approachStep(signal, 150.0f, 3))});
    }
    out += "### Approach beacon (type " + number(beaconType::kSignalApproach) +
           ")\n\nSpeed step set by the beacon, by the aspect of its signal and the kind in "
           "`optional` (1 far, 2 middle, 3 near):\n\n";
    out += table({"signal", "kind 1", "kind 2", "kind 3"}, approach);
    std::vector<Row> kinds;
    for (float d : {30.0f, 44.9f, 45.0f, 80.0f, 99.9f, 100.0f, 150.0f}) {
        kinds.push_back({number(static_cast<double>(d)), stepText(approachStep(0, d, 0))});
    }
    out += "\nWith any other `optional` the kind follows from `distance`; for a signal at "
           "aspect 0:\n\n";
    out += table({"distance (m)", "step"}, kinds);
    out += "\nThe beacon also arms a re-evaluation at its signal: in the first frame the "
           "train's front is past `distance`, the step follows the last aspect received "
           "again.\n\n";

    std::vector<Row> limit;
    for (int32_t v : {0, 5, 6, 20, 21, 30, 31, 50, 51, 70, 71, 130}) {
        limit.push_back({number(v), number(limitModeStep(v))});
    }
    out += "### Speed-limit mode (types " + number(beaconType::kBeaconLamp) + " and " +
           number(beaconType::kSpeedLimit) + ")\n\n";
    out += table({"Line limit (km/h)", "Step"}, limit);

    std::vector<Row> cap;
    for (int32_t kind = 1; kind <= 3; ++kind) {
        Row row = {number(kind)};
        for (int32_t signal : {0, 1, 2, 4, 5}) {
            row.push_back(stepText(limitAtSignalStep(5, kind, signal)));
        }
        cap.push_back(row);
    }
    out += "\n### Limit at a signal (type " + number(beaconType::kLimitAtSignal) +
           ")\n\nStep after the beacon when step 5 was in force (a lower step is kept where "
           "it is lower than the cap), by kind (`optional`) and `signal`:\n\n";
    out += table({"kind", "signal 0", "signal 1", "signal 2", "signal 4", "signal 5"}, cap);
    out += "\nWith optional 0 at step 0 the beacon instead puts the driver's recorded brake "
           "at full service brake until the driver moves the brake handle. It arms the same "
           "re-evaluation as the approach beacon.\n\n";
    return out;
}

std::string doorSection() {
    std::string out =
        "## Door sides\n\n"
        "The cab has two door sides, side 0 and side 1, each with its row of door lamps. The "
        "plug-in does not learn from the host which side the host's doors open: type-" +
        number(beaconType::kOpenSides) + " and type-" + number(beaconType::kCloseSides) +
        " beacons give a side code, kept for every following opening or closing until the "
        "next such beacon. When two sides move, the second follows 5 s after the first.\n\n";
    std::vector<Row> rows;
    for (int32_t code = -4; code <= 4; ++code) {
        const DoorSides o = openingSides(code);
        const DoorSides c = closingSides(code);
        rows.push_back(
            {number(code), side(o.first), side(o.second), side(c.first), side(c.second)});
    }
    out += table({"Code", "Opens first", "Opens second", "Closes first", "Closes second"}, rows);
    out += "\n**The trap:** side 0 alone is code -1, and code 0 opens no door at all (it "
           "still closes side 0). Both codes start at -1 at the vehicle set-up, so a route "
           "that gives no side beacon opens and closes side 0. Codes 2 and -2 close the "
           "sides in the order they opened, 3 and -3 in the reverse order; the sign says "
           "which side opens first (positive: side 1).\n\n";
    return out;
}

std::string stopSection() {
    std::string out =
        "## Stop list and route change\n\n"
        "The monitor shows the stop just called at (panel 202) and the next stop (panel "
        "203), from a stop list of station numbers. The route supplies the next list with "
        "type-" +
        number(beaconType::kRouteStation) +
        " beacons (one station each, in the order passed), "
        "type-" +
        number(beaconType::kDisplayA) + " and type-" + number(beaconType::kDisplayB) +
        " beacons (two pictures) and one type-" + number(beaconType::kRouteChange) +
        " beacon that announces the change. Nothing shows at once: at the next door opening "
        "the collected list replaces the current one, the pictures show in panels 152 and "
        "153, and the stop list moves on. A type-" +
        number(beaconType::kDoorControl) +
        " beacon empties the list being collected, so place it before the type-" +
        number(beaconType::kRouteStation) +
        " beacons.\n\n"
        "The stop list moves on at a door opening more than " +
        number(kStopAdvanceDistanceM) +
        " m from the place where the doors last moved (and at the first opening). At an "
        "opening with a route change pending the list moves on twice when the train is "
        "also more than that distance from the last door movement: once for the change and "
        "once for the distance, so the second station of the new list becomes the next "
        "stop. Starting the list with the station the train stands at keeps it right.\n\n"
        "When the next stop lies more than " +
        number(kAnnounceBeforeStopM) +
        " m from the last (by the station table below), the approach announcement (panels "
        "206, 207 and two chimes) comes " +
        number(kAnnounceBeforeStopM) +
        " m before the next stop, measured from where the doors opened. When the next stop "
        "lies at a lower position than the last, the first car carries the direction mark "
        "and, on a six-car train, the door-cut key works.\n\n";
    return out;
}

std::string stationSection() {
    const std::vector<Station> list = stations();
    std::string out = "## Station table\n\nThe plug-in knows " +
                      number(stations::kStationsInTable) +
                      " stations by number; any other number has no position (0). Only "
                      "differences between positions are used.\n\n";
    std::vector<Row> rows;
    size_t i = 0;
    while (i < list.size()) {
        size_t j = i;
        std::string positions;
        while (j < list.size() && j - i < 10 &&
               (j == i || list[j].number == list[j - 1].number + 1)) {
            positions += (j == i ? "" : ", ") + number(list[j].position);
            ++j;
        }
        rows.push_back({slotRange(list[i].number, list[j - 1].number), positions});
        i = j;
    }
    out += table({"Stations", "Positions (m)"}, rows);
    return out + "\n";
}

std::string cookbookSection(const std::vector<CookbookExample>& cookbook) {
    std::string out =
        "## Cookbook\n\n"
        "Each example gives the beacon lines in the form of the host's route (map) files and "
        "is also a scenario in `scenarios/cookbook/`, run by every build's tests against each "
        "plug-in artifact; the frames listed under each example are what that test checks "
        "(`pN`/`sN`: panel/sound slot N after the frame; brake and power: the returned "
        "handles).\n\n"
        "The beacon line form below, `DISTANCE; Beacon.Put(TYPE, SECTION, OPTIONAL);`, "
        "follows the map files of BVE Trainsim 5 as their public documentation gives it; "
        "SECTION picks the signal section whose aspect and distance the host reports "
        "(1: the section ahead). Check the form against the documentation of your host's "
        "version; the plug-in only sees `type`, `signal`, `distance` and `optional`.\n\n";
    for (const CookbookExample& e : cookbook) {
        out += "### " + e.title + "\n\n";
        for (const std::string& t : e.text) {
            out += t + "\n";
        }
        out += "\n```\n";
        for (const std::string& r : e.route) {
            out += r + "\n";
        }
        out += "```\n\nScenario `scenarios/cookbook/" + e.file + "` checks:\n\n```\n";
        for (const std::string& x : e.expected) {
            out += x + "\n";
        }
        out += "```\n\n";
    }
    return out;
}

} // namespace

std::string routeBeaconsDocument(const std::vector<CookbookExample>& cookbook) {
    std::string out =
        "# Lumorax beacons and signals for route authors\n\n"
        "<!-- Written by lumorax_docgen from the plug-in's code and the cookbook scenarios; "
        "do not edit: change them and regenerate. -->\n\n"
        "A route talks to the plug-in through the signal aspect of the section ahead and "
        "through beacons. This document lists what every beacon type does, the aspect "
        "tables, the door side codes, the stop list and the station table, and ends with "
        "worked examples. Vehicle authors find the panel and sound slots in "
        "`docs/cab-interface.md`.\n\n";
    out += beaconSection();
    out += aspectSection();
    out += doorSection();
    out += stopSection();
    out += stationSection();
    out += cookbookSection(cookbook);
    return out;
}

} // namespace lumorax::docgen
