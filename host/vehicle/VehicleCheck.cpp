#include "host/vehicle/VehicleCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "controls/CabSwitches.h"
#include "host/vehicle/Binary.h"
#include "host/vehicle/TextFile.h"
#include "monitor/Formation.h"
#include "plugin/CabInterface.h"
#include "plugin/HostRecords.h"

namespace lumorax::vehicle {

namespace {

constexpr int32_t kLargestCars = 10;       // the formation table's largest train
constexpr int32_t kDigitBase = 10;         // a dN suffix shows one decimal digit
constexpr int32_t kLargestDigitSuffix = 9; // d0 .. d9
constexpr int32_t kCarStatusSlots = 8;     // per-car statuses 181-188
// train.dat's notch and car counts are read up to this: far beyond any train,
// and small enough that a sum of two stays a 32-bit number.
constexpr double kLargestTrainDatCount = 100000;
constexpr const char* kVehicleComments = "#;"; // BVE Trainsim files: '#' and ';'
constexpr const char* kOpenBveComments = ";";  // OpenBVE configuration files

struct Entry {
    std::string key; // lower case
    std::string value;
    int32_t line;
};

struct Section {
    std::string name; // lower case; "" before the first section
    int32_t line;
    std::vector<Entry> entries;
    const Entry* find(const char* key) const {
        for (const Entry& e : entries) {
            if (e.key == key) {
                return &e;
            }
        }
        return nullptr;
    }
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool parseInt(const std::string& text, int32_t* value) {
    const std::string t = trim(text);
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || trim(end).size() != 0 || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

bool parseNumber(const std::string& text, double* value) {
    const std::string t = trim(text);
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(t.c_str(), &end);
    return trim(end).empty();
}

std::string str(int32_t v) {
    return std::to_string(v);
}

// Ranges of consecutive slots: "194-199, 201".
std::string slotList(const std::vector<int32_t>& slots, const char* prefix) {
    std::string out;
    for (size_t i = 0; i < slots.size();) {
        size_t j = i;
        while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) {
            ++j;
        }
        out += (out.empty() ? "" : ", ") + std::string(prefix) + str(slots[i]);
        if (j > i) {
            out += "-" + str(slots[j]);
        }
        i = j + 1;
    }
    return out;
}

uint32_t elementKindOf(const std::string& section) {
    if (section == "pilotlamp") {
        return cab::kPilotLamp;
    }
    if (section == "digitalnumber") {
        return cab::kDigitalNumber;
    }
    if (section == "needle") {
        return cab::kNeedle;
    }
    if (section == "digitalgauge") {
        return cab::kDigitalGauge;
    }
    if (section == "lineargauge") {
        return cab::kLinearGauge;
    }
    return 0;
}

std::string kindList(uint32_t kinds) {
    std::string out;
    for (int32_t i = 0; i < cab::kElementKindCount; ++i) {
        if ((kinds & (1u << i)) != 0) {
            out += (out.empty() ? "" : " or ") + std::string(cab::elementKindName(1u << i));
        }
    }
    return out;
}

// The values a slot takes over all its uses.
struct SlotValues {
    int32_t uses = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    bool anyValue = false;
    uint32_t elements = 0;
    std::string names; // "setting option picture / door-control picture / ..."
    std::string values;
};

bool perCar(const cab::SlotUse& use) {
    const std::string c = use.constant;
    return c == "formation::kPanelCarCodeFirst" || c == "endCar::kPanelFirst" ||
           c == "formation::kPanelCarStatusFirst" || c == "doorLamps::kPanelBase";
}

// The last slot of a use on a train of `cars` cars (0: not known, all of them).
int32_t lastFor(const cab::SlotUse& use, int32_t cars) {
    if (!perCar(use) || cars <= 0) {
        return use.last;
    }
    const int32_t count = use.constant == std::string("formation::kPanelCarStatusFirst")
                              ? std::min(cars, kCarStatusSlots)
                              : cars;
    return std::min(use.last, use.first + count - 1);
}

// The values a slot takes over its uses on a train of `cars` cars.
SlotValues panelValues(int32_t slot, int32_t cars) {
    SlotValues v;
    const cab::SlotUse* all[8] = {};
    const int32_t count = std::min(cab::panelSlotUses(slot, all, 8), 8);
    const cab::SlotUse* uses[8] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (slot <= lastFor(*all[i], cars)) {
            uses[v.uses++] = all[i];
        }
    }
    for (int32_t i = 0; i < v.uses; ++i) {
        const cab::PanelFit& fit = cab::panelFitOf(*uses[i]);
        v.lowest = std::min(v.lowest, fit.lowest);
        v.highest = std::max(v.highest, fit.highest);
        v.anyValue = v.anyValue || fit.anyValue;
        v.elements |= fit.elements;
        v.names += (i == 0 ? "" : " / ") + std::string(uses[i]->name);
        if (i == 0) {
            v.values = uses[i]->values;
        }
    }
    return v;
}

// The highest digit a dN suffix shows for values lowest..highest.
int32_t highestDigit(int32_t highest, int32_t digit) {
    int64_t scale = 1;
    for (int32_t i = 0; i < digit; ++i) {
        scale *= kDigitBase;
    }
    if (highest >= scale * kDigitBase - 1 || highest / scale >= kDigitBase) {
        return kDigitBase - 1;
    }
    return static_cast<int32_t>(highest / scale);
}

// The text of a finding as printed. It quotes the files' own words, which
// may hold control characters (an escape sequence, a form feed) or bytes
// that are no UTF-8 (an undecoded header line): those are shown as \xNN, so
// the printed result stays plain text. Called by Checker::add.
std::string printable(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80                 ? 1
                        : c >= 0xC2 && c <= 0xDF ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        if (length > 1 && !isValidUtf8(text.substr(i, length))) {
            length = 0;
        }
        if (length == 0 || (c < 0x20 && c != '\t') || c == 0x7F) {
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

class Checker {
  public:
    explicit Checker(const CheckOptions& options) : options_(options) {}

    CheckResult run(const std::string& path) {
        std::string p = path;
        while (p.size() > 1 && p.back() == '/') {
            p.pop_back();
        }
        struct stat st;
        if (stat(p.c_str(), &st) != 0) {
            add(Severity::Unreadable, Kind::MissingFile, p, 0, std::strerror(errno));
            return result_;
        }
        if (S_ISDIR(st.st_mode)) {
            checkOpenBve(p);
        } else {
            const std::string name = lower(p.substr(p.find_last_of('/') + 1));
            if (name == "train.dat" || name == "ats.cfg" || name == "panel2.cfg" ||
                name == "sound.cfg") {
                checkOpenBve(folderOf(p));
            } else {
                checkBve(p);
            }
        }
        return result_;
    }

  private:
    // Every finding, from every check.
    void add(Severity severity, Kind kind, const std::string& file, int32_t line,
             const std::string& text) {
        result_.findings.push_back({severity, kind, file, line, printable(text)});
    }

    // Reads a text file into sections of "key = value" entries; lines that
    // are neither are reported. `header` skips the first line (the format).
    bool load(const std::string& path, bool header, const char* comments, std::vector<Section>* out,
              TextFile* text, bool skipFirst = false) {
        std::string error;
        if (!readTextFile(path, header, text, &error)) {
            add(Severity::Unreadable, Kind::MissingFile, path, 0, "cannot be read: " + error);
            return false;
        }
        if (header && !text->lines.empty() && text->encoding != "UTF-8" && !text->guessed) {
            std::string probe;
            if (!decodeText("", text->encoding, &probe)) {
                add(Severity::Unreadable, Kind::Header, path, 1,
                    "names the encoding '" + text->encoding +
                        "', which this checker cannot decode");
                return false;
            }
        }
        if (text->guessed) {
            add(header ? Severity::Warning : Severity::Note, Kind::Header, path, 1,
                header ? "not UTF-8 and no encoding named after the format: read as Shift_JIS; "
                         "BVE Trainsim reads a file without an encoding as UTF-8 (write '" +
                             trim(stripComment(text->lines[0].text, ":")) + ":shift_jis')"
                       : "not UTF-8: read as Shift_JIS");
        }
        if (text->undecodable != 0) {
            add(Severity::Warning, Kind::Syntax, path, text->undecodable,
                "cannot be decoded as " + text->encoding + "; the line is skipped");
        }
        out->clear();
        out->push_back({"", 0, {}});
        for (size_t i = header || skipFirst ? 1 : 0; i < text->lines.size(); ++i) {
            const TextLine& line = text->lines[i];
            const std::string t = trim(stripComment(line.text, comments));
            if (t.empty()) {
                continue;
            }
            if (t.front() == '[') {
                if (t.back() != ']') {
                    add(Severity::Warning, Kind::Syntax, path, line.number,
                        "a section name without its ']'");
                    continue;
                }
                out->push_back({lower(trim(t.substr(1, t.size() - 2))), line.number, {}});
                continue;
            }
            const size_t eq = t.find('=');
            if (eq == std::string::npos) {
                add(Severity::Warning, Kind::Syntax, path, line.number,
                    "neither a section nor 'key = value': '" + t + "' is passed over");
                continue;
            }
            out->back().entries.push_back(
                {lower(trim(t.substr(0, eq))), trim(t.substr(eq + 1)), line.number});
        }
        return true;
    }

    // --- plug-in -------------------------------------------------------------

    void checkPlugin(const std::string& file, int32_t line, const std::string& base,
                     const std::string& value, const char* key, int32_t wantBits,
                     const char* host) {
        const std::string found = findFile(base, value);
        if (found.empty()) {
            add(Severity::Error, Kind::MissingFile, file, line,
                std::string(key) + " names '" + value + "', which does not exist");
            return;
        }
        BinaryInfo info;
        if (!readBinary(found, &info)) {
            add(Severity::Error, Kind::PluginMachine, file, line,
                std::string(key) + " names " + found + ": " + info.error);
            return;
        }
        const char* wanted =
            wantBits == 64 ? "lumorax64.dll (PE x86-64)" : "lumorax86.dll (PE i386)";
        if (info.format == BinaryFormat::Elf) {
            add(Severity::Error, Kind::PluginMachine, file, line,
                std::string(key) + " names " + found + ", a Linux shared object (" +
                    describeMachine(info) + "): " + host + " loads only Windows DLLs; name " +
                    wanted);
            return;
        }
        if (info.wordBits != wantBits) {
            add(Severity::Error, Kind::PluginMachine, file, line,
                std::string(key) + " names " + found + ", a " + str(info.wordBits) + "-bit DLL (" +
                    describeMachine(info) + "): " + host + " loads only " + str(wantBits) +
                    "-bit DLLs; name " + wanted);
            return;
        }
        if (!info.dll) {
            add(Severity::Warning, Kind::PluginIdentity, file, line,
                found + " is a program, not a DLL");
        }
        std::vector<std::string> missing;
        for (const std::string& name : pluginEntryPoints()) {
            if (!std::binary_search(info.exports.begin(), info.exports.end(), name)) {
                missing.push_back(name);
            }
        }
        if (!missing.empty()) {
            std::string list;
            for (const std::string& m : missing) {
                list += (list.empty() ? "" : ", ") + m;
            }
            add(Severity::Error, Kind::PluginIdentity, file, line,
                found + " is not an ATS plug-in 2.0 DLL: it does not export " + list);
            return;
        }
        if (!startsWith(lower(info.exportName), "lumorax")) {
            add(Severity::Warning, Kind::PluginIdentity, file, line,
                found + " is an ATS plug-in, but not this one (export name '" + info.exportName +
                    "'): the panel and sound checks below describe this plug-in");
            return;
        }
        add(Severity::Note, Kind::Element, file, line,
            std::string(key) + ": " + found + ", " + describeMachine(info) +
                ", this plug-in (export name " + info.exportName + ", all 16 entry points)");
    }

    // --- BVE Trainsim ----------------------------------------------------------

    void checkBve(const std::string& path) {
        result_.host = "BVE Trainsim";
        std::vector<Section> sections;
        TextFile text;
        if (!load(path, true, kVehicleComments, &sections, &text)) {
            return;
        }
        const std::string header = text.lines.empty() ? "" : lower(trim(text.lines[0].text));
        if (!startsWith(header, "bvets vehicle ")) {
            add(Severity::Unreadable, Kind::Header, path, 1,
                "not a vehicle file: the first line should be 'BveTs Vehicle 2.00'");
            return;
        }
        const std::string base = folderOf(path);
        const Entry* ats32 = nullptr;
        const Entry* ats64 = nullptr;
        for (const Section& s : sections) {
            for (const Entry& e : s.entries) {
                if (e.key == "ats32" || e.key == "ats") {
                    ats32 = &e;
                    checkPlugin(path, e.line, base, e.value, e.key == "ats" ? "Ats" : "Ats32", 32,
                                "BVE Trainsim 5 (32-bit)");
                } else if (e.key == "ats64") {
                    ats64 = &e;
                    checkPlugin(path, e.line, base, e.value, "Ats64", 64,
                                "BVE Trainsim 6 (64-bit)");
                } else if (e.key == "panel") {
                    const std::string found = findFile(base, e.value);
                    if (found.empty()) {
                        add(Severity::Error, Kind::MissingFile, path, e.line,
                            "Panel '" + e.value + "' does not exist");
                    } else {
                        checkPanel(found, true);
                    }
                } else if (e.key == "sound") {
                    const std::string found = findFile(base, e.value);
                    if (found.empty()) {
                        add(Severity::Error, Kind::MissingFile, path, e.line,
                            "Sound '" + e.value + "' does not exist");
                    } else {
                        checkSound(found, true);
                    }
                } else if (e.key == "performancecurve" || e.key == "parameters" ||
                           e.key == "motornoise") {
                    if (findFile(base, e.value).empty()) {
                        add(Severity::Error, Kind::MissingFile, path, e.line,
                            "'" + e.value + "' does not exist");
                    }
                } else {
                    add(Severity::Warning, Kind::Syntax, path, e.line,
                        "unknown key '" + e.key + "'");
                }
            }
        }
        if (ats32 == nullptr && ats64 == nullptr) {
            add(Severity::Error, Kind::Plugin, path, 0,
                "no plug-in: add 'Ats32 = lumorax86.dll' and 'Ats64 = lumorax64.dll'");
        } else if (ats32 == nullptr) {
            add(Severity::Warning, Kind::Plugin, path, 0,
                "no Ats32: BVE Trainsim 5 runs this vehicle without the plug-in (add 'Ats32 = "
                "lumorax86.dll')");
        } else if (ats64 == nullptr) {
            add(Severity::Warning, Kind::Plugin, path, 0,
                "no Ats64: BVE Trainsim 6 runs this vehicle without the plug-in (add 'Ats64 = "
                "lumorax64.dll')");
        }
        add(Severity::Note, Kind::Notches, path, 0,
            "notch counts are not read from BVE Trainsim vehicles; the four-car power shift raises "
            "notches "
            "above 2 by 2, so a four-car vehicle needs two power notches more than the driver "
            "uses");
        finish(path);
    }

    // --- OpenBVE ---------------------------------------------------------------

    void checkOpenBve(const std::string& folder) {
        result_.host = "OpenBVE";
        // The car count first: the panel's per-car slots depend on it.
        const std::string train = findFile(folder, "train.dat");
        if (train.empty()) {
            add(Severity::Error, Kind::MissingFile, folder, 0,
                "no train.dat: OpenBVE needs it to load the train");
        } else {
            checkTrainDat(train);
        }
        const std::string ats = findFile(folder, "ats.cfg");
        if (ats.empty()) {
            add(Severity::Error, Kind::Plugin, folder, 0,
                "no ats.cfg: OpenBVE runs this train with its built-in safety systems; write "
                "'lumorax86.dll' "
                "into ats.cfg");
        } else {
            TextFile text;
            std::string error;
            if (!readTextFile(ats, false, &text, &error)) {
                add(Severity::Unreadable, Kind::MissingFile, ats, 0, "cannot be read: " + error);
            } else {
                const TextLine* named = nullptr;
                for (const TextLine& l : text.lines) {
                    if (!trim(l.text).empty()) {
                        named = &l;
                        break;
                    }
                }
                if (named == nullptr) {
                    add(Severity::Error, Kind::Plugin, ats, 1,
                        "empty: write the DLL's file name, 'lumorax86.dll'");
                } else {
                    const std::string value = trim(named->text);
                    if (lower(value).size() < 4 ||
                        lower(value).substr(lower(value).size() - 4) != ".dll") {
                        add(Severity::Warning, Kind::Plugin, ats, named->number,
                            "OpenBVE expects a file name ending in .dll");
                    }
                    checkPlugin(ats, named->number, folder, value, "ats.cfg", 32,
                                "OpenBVE (32-bit plug-ins only, on Windows)");
                }
            }
        }
        const std::string animated = findFile(folder, "panel.animated");
        const std::string panel2 = findFile(folder, "panel2.cfg");
        if (!animated.empty()) {
            add(Severity::Warning, Kind::NotRead, animated, 0,
                "panel.animated is not read by this checker" +
                    std::string(panel2.empty() ? "" : "; OpenBVE shows it instead of panel2.cfg"));
        } else if (!panel2.empty()) {
            checkPanel(panel2, false);
        } else {
            add(Severity::Warning, Kind::Coverage, folder, 0,
                "no panel2.cfg: no cab display shows the plug-in");
        }
        const std::string sound = findFile(folder, "sound.cfg");
        if (sound.empty()) {
            add(Severity::Warning, Kind::Coverage, folder, 0,
                "no sound.cfg: OpenBVE plays none of the plug-in's sounds");
        } else {
            checkSound(sound, false);
        }
        finish(folder);
    }

    // train.dat: one value a line under '#SECTION' lines; #HANDLE gives the
    // notch counts (handle type, power, brake), #CAR the car counts (motor car
    // mass, motor cars, trailer car mass, trailer cars).
    void checkTrainDat(const std::string& path) {
        TextFile text;
        std::string error;
        if (!readTextFile(path, false, &text, &error)) {
            add(Severity::Unreadable, Kind::MissingFile, path, 0, "cannot be read: " + error);
            return;
        }
        std::string section;
        int32_t index = 0;
        int32_t power = -1;
        int32_t brake = -1;
        int32_t motorCars = -1;
        int32_t trailerCars = -1;
        int32_t handleLine = 0;
        int32_t carLine = 0;
        for (const TextLine& line : text.lines) {
            const std::string t = trim(stripComment(line.text, kOpenBveComments));
            if (!t.empty() && t[0] == '#') {
                section = lower(trim(t.substr(1)));
                index = 0;
                if (section == "handle") {
                    handleLine = line.number;
                } else if (section == "car") {
                    carLine = line.number;
                }
                continue;
            }
            if (section.empty()) {
                continue;
            }
            ++index;
            double value = 0;
            const bool number = parseNumber(t, &value);
            int32_t* target = nullptr;
            if (section == "handle" && index == 2) {
                target = &power;
            } else if (section == "handle" && index == 3) {
                target = &brake;
            } else if (section == "car" && index == 2) {
                target = &motorCars;
            } else if (section == "car" && index == 4) {
                target = &trailerCars;
            }
            if (target != nullptr) {
                if (!number) {
                    add(Severity::Warning, Kind::Syntax, path, line.number,
                        "expected a number, found '" + t + "'");
                } else if (!(value >= 0 && value <= kLargestTrainDatCount)) {
                    add(Severity::Warning, Kind::Syntax, path, line.number,
                        "expected a number from 0 to " +
                            std::to_string(static_cast<int32_t>(kLargestTrainDatCount)) +
                            ", found '" + t + "'");
                } else {
                    *target = static_cast<int32_t>(value);
                }
            }
        }
        if (motorCars >= 0 && trailerCars >= 0 && options_.cars == 0) {
            trainDatCars_ = motorCars + trailerCars;
            carsLine_ = carLine;
            carsFile_ = path;
        }
        if (power < 0 || brake < 0) {
            add(Severity::Warning, Kind::Notches, path, handleLine,
                "no notch counts found in #HANDLE");
            return;
        }
        checkNotches(path, handleLine, power, brake);
    }

    void checkNotches(const std::string& file, int32_t line, int32_t power, int32_t brake) {
        const int32_t cars = options_.cars > 0 ? options_.cars : trainDatCars_;
        if (brake <= 0) {
            add(Severity::Error, Kind::Notches, file, line,
                "no service brake notch: the stop and the overspeed alarm cannot brake");
        }
        if (cars == kFourCarShiftCars && power > kFourCarShiftAbove) {
            add(Severity::Warning, Kind::Notches, file, line,
                "four cars: the plug-in raises power notches above " + str(kFourCarShiftAbove) +
                    " by " + str(kFourCarShiftBy) + ", so the driver's notches " +
                    str(std::max(power - 1, 3)) + " and " + str(power) +
                    " command more than the vehicle's " + str(power) +
                    "; declare two power notches more than the driver uses (OpenBVE takes no notch "
                    "above "
                    "the vehicle's and marks the plug-in as failed)");
        }
        add(Severity::Note, Kind::Notches, file, line,
            str(power) + " power notches, " + str(brake) + " service brake notches" +
                (cars > 0 ? ", " + str(cars) + " cars" : ""));
    }

    // --- panel -----------------------------------------------------------------

    void checkPanel(const std::string& path, bool bve) {
        std::vector<Section> sections;
        TextFile text;
        if (!load(path, bve, bve ? kVehicleComments : kOpenBveComments, &sections, &text)) {
            return;
        }
        if (bve) {
            const std::string header = text.lines.empty() ? "" : lower(trim(text.lines[0].text));
            if (!startsWith(header, "bvets instrument panel ")) {
                add(Severity::Unreadable, Kind::Header, path, 1,
                    "not a panel file: the first line should be 'BveTs Instrument Panel 2.01'");
                return;
            }
        }
        panelFile_ = path;
        if (cars() == 0) {
            // The car pictures the panel shows give the car count.
            std::set<int32_t> pictures;
            for (const Section& s : sections) {
                const Entry* subject = s.find("subject");
                int32_t slot = 0;
                if (subject != nullptr && startsWith(lower(subject->value), "ats") &&
                    parseInt(subject->value.substr(3), &slot)) {
                    pictures.insert(slot);
                }
            }
            while (panelCars_ < kLargestCars &&
                   pictures.count(formation::kPanelCarCodeFirst + panelCars_) != 0) {
                ++panelCars_;
            }
            if (panelCars_ > 0) {
                add(Severity::Note, Kind::Coverage, path, 0,
                    str(panelCars_) + " cars, from the car pictures the panel shows (give --cars N "
                                      "for another count)");
            }
        }
        const std::string base = folderOf(path);
        for (const Section& s : sections) {
            if (s.name == "this") {
                checkImage(path, base, s, "daytimeimage");
                checkImage(path, base, s, "nighttimeimage");
                continue;
            }
            const Entry* subject = s.find("subject");
            if (subject == nullptr) {
                continue;
            }
            checkElement(path, base, s, *subject);
        }
    }

    bool checkImage(const std::string& file, const std::string& base, const Section& s,
                    const char* key, std::string* found = nullptr) {
        const Entry* image = s.find(key);
        if (image == nullptr || image->value.empty()) {
            return false;
        }
        const std::string path = findFile(base, image->value);
        if (path.empty()) {
            add(Severity::Error, Kind::MissingFile, file, image->line,
                "image '" + image->value + "' does not exist");
            return false;
        }
        if (found != nullptr) {
            *found = path;
        }
        return true;
    }

    void checkElement(const std::string& file, const std::string& base, const Section& s,
                      const Entry& subject) {
        ++elements_;
        const std::string kindName = "[" + sectionTitle(s.name) + "]";
        const std::string value = lower(trim(subject.value));
        std::string imagePath;
        const bool hasImage = checkImage(file, base, s, "daytimeimage", &imagePath);
        checkImage(file, base, s, "nighttimeimage");
        if (!startsWith(value, "ats") || value.size() < 4 || value[3] < '0' || value[3] > '9') {
            add(Severity::Note, Kind::Element, file, subject.line,
                kindName + " " + trim(subject.value) + ": not a plug-in slot");
            return;
        }
        size_t at = 3;
        int64_t slot = 0;
        while (at < value.size() && value[at] >= '0' && value[at] <= '9' && slot < 100000) {
            slot = slot * 10 + (value[at++] - '0');
        }
        int32_t digit = -1;
        const std::string suffix = value.substr(at);
        if (!suffix.empty()) {
            int32_t d = 0;
            if (suffix[0] == 'd' && parseInt(suffix.substr(1), &d) && d >= 0 &&
                d <= kLargestDigitSuffix) {
                digit = d;
            } else {
                add(Severity::Warning, Kind::Syntax, file, subject.line,
                    "subject suffix '" + suffix + "' not understood; read as ats" +
                        str(static_cast<int32_t>(slot)));
            }
        }
        if (slot >= kHostSlotCount) {
            add(Severity::Error, Kind::NoSuchSlot, file, subject.line,
                kindName + " ats" + std::to_string(slot) +
                    ": no such slot (the panel slots are ats0-ats255)");
            return;
        }
        const int32_t n = static_cast<int32_t>(slot);
        panelRead_.insert(n);
        const SlotValues v = panelValues(n, cars());
        const std::string what = kindName + " " + trim(subject.value);
        if (v.uses == 0) {
            add(Severity::Error, Kind::UnwrittenSlot, file, subject.line,
                what + ": this plug-in never writes ats" + str(n) + "; the element always shows 0");
            return;
        }
        if (v.elements == 0) {
            add(Severity::Warning, Kind::ElementKind, file, subject.line,
                what + ": " + v.names + "; leave this slot unused");
            return;
        }
        const int32_t shownHigh = digit >= 0 ? highestDigit(v.highest, digit) : v.highest;
        std::string valuesText = v.anyValue ? "any value the route gives"
                                            : "values " + str(v.lowest) + "-" + str(shownHigh);
        if (digit >= 0) {
            valuesText += " (digit " + str(digit) + ")";
        }
        add(Severity::Note, Kind::Element, file, subject.line,
            what + ": " + v.names + ", " + valuesText);
        const uint32_t kind = elementKindOf(s.name);
        if (kind == 0) {
            return;
        }
        if ((v.elements & kind) == 0) {
            add(Severity::Warning, Kind::ElementKind, file, s.line,
                what + ": the documents recommend " + kindList(v.elements) + " for " + v.names);
        }
        if (kind == cab::kPilotLamp && (v.anyValue || shownHigh != 1 || v.lowest != 0)) {
            add(Severity::Error, Kind::LampValues, file, subject.line,
                what + ": a PilotLamp shows two states, but " + v.names + " takes " + valuesText +
                    "; use a DigitalNumber");
        }
        if (kind == cab::kDigitalNumber) {
            checkFrames(file, s, what, hasImage, imagePath, v, shownHigh);
        }
        if (kind == cab::kNeedle || kind == cab::kDigitalGauge || kind == cab::kLinearGauge) {
            checkGaugeRange(file, s, what, v);
        }
    }

    void checkFrames(const std::string& file, const Section& s, const std::string& what,
                     bool hasImage, const std::string& imagePath, const SlotValues& v,
                     int32_t shownHigh) {
        const Entry* interval = s.find("interval");
        int32_t step = 0;
        if (interval == nullptr || !parseInt(stripComment(interval->value, ","), &step) ||
            step <= 0) {
            add(Severity::Error, Kind::DigitFrames, file,
                interval != nullptr ? interval->line : s.line,
                what + ": a DigitalNumber needs Interval = the height of one frame in pixels");
            return;
        }
        if (!hasImage) {
            add(Severity::Error, Kind::DigitFrames, file, s.line,
                what + ": a DigitalNumber needs a DaytimeImage");
            return;
        }
        int32_t width = 0;
        int32_t height = 0;
        const Entry* image = s.find("daytimeimage");
        if (!imageSize(imagePath, &width, &height)) {
            add(Severity::Warning, Kind::DigitFrames, file, image->line,
                what + ": cannot read the size of " + imagePath + " (PNG, BMP and GIF are read)");
            return;
        }
        if (v.anyValue) {
            return;
        }
        const int32_t frames = height / step;
        if (frames < shownHigh + 1) {
            add(Severity::Error, Kind::DigitFrames, file, image->line,
                what + ": " + image->value + " has " + str(frames) + " frames (" + str(height) +
                    " px / Interval " + str(step) + "), but the values " + str(v.lowest) + "-" +
                    str(shownHigh) + " need " + str(shownHigh + 1));
        }
    }

    void checkGaugeRange(const std::string& file, const Section& s, const std::string& what,
                         const SlotValues& v) {
        const Entry* minimum = s.find("minimum");
        const Entry* maximum = s.find("maximum");
        double low = 0;
        double high = 0;
        if (minimum == nullptr || maximum == nullptr || !parseNumber(minimum->value, &low) ||
            !parseNumber(maximum->value, &high)) {
            add(Severity::Warning, Kind::GaugeRange, file, s.line,
                what + ": no Minimum and Maximum to check");
            return;
        }
        if (!v.anyValue && (low > v.lowest || high < v.highest)) {
            add(Severity::Error, Kind::GaugeRange, file, minimum->line,
                what + ": the range " + trim(minimum->value) + "-" + trim(maximum->value) +
                    " misses values of " + str(v.lowest) + "-" + str(v.highest));
        }
    }

    static std::string sectionTitle(const std::string& name) {
        static const char* const kTitles[] = {"PilotLamp", "Needle", "DigitalNumber",
                                              "DigitalGauge", "LinearGauge"};
        for (const char* t : kTitles) {
            if (lower(t) == name) {
                return t;
            }
        }
        return name;
    }

    // --- sound -----------------------------------------------------------------

    void checkSound(const std::string& path, bool bve) {
        std::vector<Section> sections;
        TextFile text;
        if (!load(path, bve, bve ? kVehicleComments : kOpenBveComments, &sections, &text, true)) {
            return;
        }
        const std::string header = text.lines.empty() ? "" : lower(trim(text.lines[0].text));
        if (bve && !startsWith(header, "bvets vehicle sound ")) {
            add(Severity::Unreadable, Kind::Header, path, 1,
                "not a vehicle sound file: the first line should be 'BveTs Vehicle Sound 3.00'");
            return;
        }
        if (!bve && lower(trim(stripComment(header, kOpenBveComments))) != "version 1.0") {
            add(Severity::Warning, Kind::Header, path, 1,
                "sound.cfg should begin with the line 'Version 1.0'");
        }
        soundFile_ = path;
        const std::string base = folderOf(path);
        for (const Section& s : sections) {
            if (s.name != "ats") {
                continue;
            }
            for (const Entry& e : s.entries) {
                ++soundEntries_;
                int32_t slot = 0;
                if (!parseInt(e.key, &slot) || slot < 0 || slot >= kHostSlotCount) {
                    add(Severity::Error, Kind::NoSuchSlot, path, e.line,
                        "[Ats] " + e.key + ": not a sound slot (0-255)");
                    continue;
                }
                soundGiven_.insert(slot);
                const cab::SlotUse* use = nullptr;
                if (cab::soundSlotUses(slot, &use, 1) == 0) {
                    add(Severity::Error, Kind::UnwrittenSlot, path, e.line,
                        "[Ats] " + str(slot) + ": this plug-in never plays sound " + str(slot));
                } else {
                    add(Severity::Note, Kind::Element, path, e.line,
                        "[Ats] " + str(slot) + ": " + use->name + ", " + use->values);
                }
                if (findFile(base, e.value).empty()) {
                    add(Severity::Error, Kind::MissingFile, path, e.line,
                        "[Ats] " + str(slot) + ": sound file '" + e.value + "' does not exist");
                }
            }
        }
    }

    // --- coverage --------------------------------------------------------------

    // The car count: given, from train.dat, or from the panel's car pictures.
    int32_t cars() const {
        return options_.cars > 0 ? options_.cars : trainDatCars_ > 0 ? trainDatCars_ : panelCars_;
    }

    void finish(const std::string& vehicle) {
        const int32_t cars = this->cars();
        if (cars > kLargestCars) {
            add(Severity::Warning, Kind::Notches, carsFile_, carsLine_,
                str(cars) + " cars: the plug-in's formation display knows trains of up to " +
                    str(kLargestCars));
        }
        result_.cars = cars;
        if (!panelFile_.empty()) {
            panelCoverage(cars);
        }
        if (!soundFile_.empty()) {
            soundCoverage();
        }
        (void)vehicle;
    }

    // One line per display: the slots of its uses that no element reads.
    void panelCoverage(int32_t cars) {
        std::set<int32_t> reported;
        for (int32_t d = 0; d < cab::kDisplayCount; ++d) {
            const cab::Display display = static_cast<cab::Display>(d);
            std::vector<int32_t> missing;
            std::string names;
            for (const cab::SlotUse& use : cab::panelSlots()) {
                if (use.display != display || cab::panelFitOf(use).elements == 0) {
                    continue;
                }
                if (perCar(use) && cars == 0) {
                    continue;
                }
                const int32_t last = lastFor(use, cars);
                bool any = false;
                for (int32_t slot = use.first; slot <= last; ++slot) {
                    if (panelRead_.count(slot) == 0 && reported.insert(slot).second) {
                        missing.push_back(slot);
                        any = true;
                    }
                }
                if (any) {
                    names += (names.empty() ? "" : "; ") + std::string(use.name);
                }
            }
            if (!missing.empty()) {
                std::sort(missing.begin(), missing.end());
                add(Severity::Warning, Kind::Coverage, panelFile_, 0,
                    std::string(cab::displayName(display)) + ": no element reads " +
                        slotList(missing, "ats") + " (" + names + ")");
            }
        }
    }

    void soundCoverage() {
        for (const cab::SlotUse& use : cab::soundSlots()) {
            std::vector<int32_t> missing;
            for (int32_t slot = use.first; slot <= use.last; ++slot) {
                if (soundGiven_.count(slot) == 0) {
                    missing.push_back(slot);
                }
            }
            if (!missing.empty()) {
                add(Severity::Warning, Kind::Coverage, soundFile_, 0,
                    std::string(cab::displayName(use.display)) + ": no [Ats] entry for sound " +
                        slotList(missing, "") + " (" + use.name + ")");
            }
        }
    }

    CheckOptions options_;
    CheckResult result_;
    std::set<int32_t> panelRead_;
    std::set<int32_t> soundGiven_;
    std::string panelFile_;
    std::string soundFile_;
    std::string carsFile_;
    int32_t carsLine_ = 0;
    int32_t trainDatCars_ = 0;
    int32_t panelCars_ = 0;
    int32_t elements_ = 0;
    int32_t soundEntries_ = 0;
};

const char* severityName(Severity s) {
    switch (s) {
    case Severity::Note:
        return "note";
    case Severity::Warning:
        return "warning";
    case Severity::Error:
        return "error";
    case Severity::Unreadable:
        return "cannot read";
    }
    return "error";
}

} // namespace

int32_t CheckResult::errors() const {
    return static_cast<int32_t>(
        std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
            return f.severity == Severity::Error || f.severity == Severity::Unreadable;
        }));
}

int32_t CheckResult::warnings() const {
    return static_cast<int32_t>(
        std::count_if(findings.begin(), findings.end(),
                      [](const Finding& f) { return f.severity == Severity::Warning; }));
}

bool CheckResult::unreadable() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Unreadable; });
}

int CheckResult::exitStatus() const {
    return unreadable() ? 2 : errors() > 0 ? 1 : 0;
}

CheckResult checkVehicle(const std::string& path, const CheckOptions& options) {
    Checker checker(options);
    return checker.run(path);
}

void printResult(const CheckResult& result, std::FILE* out) {
    for (const Finding& f : result.findings) {
        if (f.file.empty()) {
            std::fprintf(out, "%s: %s\n", severityName(f.severity), f.text.c_str());
        } else if (f.line == 0) {
            std::fprintf(out, "%s: %s: %s\n", f.file.c_str(), severityName(f.severity),
                         f.text.c_str());
        } else {
            std::fprintf(out, "%s:%d: %s: %s\n", f.file.c_str(), f.line, severityName(f.severity),
                         f.text.c_str());
        }
    }
    const int status = result.exitStatus();
    std::fprintf(out, "vehicle check (%s): %d errors, %d warnings: %s\n",
                 result.host.empty() ? "no host" : result.host.c_str(), result.errors(),
                 result.warnings(),
                 status == 0   ? "nothing wrong"
                 : status == 1 ? "something is wrong"
                               : "a file cannot be read");
}

int runVehicleCheck(const std::string& path, const CheckOptions& options, std::FILE* out) {
    const CheckResult result = checkVehicle(path, options);
    printResult(result, out);
    return result.exitStatus();
}

int runVehicleCheck(const std::string& path, std::FILE* out) {
    return runVehicleCheck(path, CheckOptions(), out);
}

} // namespace lumorax::vehicle
