#include "host/scenario/Scenario.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace lumorax::scenario {

namespace {

constexpr int kMaxFractionDigits = 6;
constexpr Micro kMaxDecimal = 1000000000000LL * kMicroPerUnit; // |value| up to 1e12
constexpr int32_t kDefaultDriveLimitMs = 900000;
constexpr int32_t kMaxFps = 1000;
constexpr int32_t kMaxFrameCount = 10000000;

struct Field {
    std::string name;
    std::string value;
};

// One line split into its words; key=value words become fields.
struct Words {
    std::vector<std::string> plain;
    std::vector<Field> fields;
};

class LineParser {
  public:
    LineParser(const std::string& path, int line, std::string* error)
        : path_(path), line_(line), error_(error) {}

    bool fail(const std::string& message) {
        *error_ = path_ + ":" + std::to_string(line_) + ": " + message;
        return false;
    }

    bool integer(const std::string& text, const char* what, int64_t low, int64_t high,
                 int64_t* out) {
        size_t i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return fail(std::string(what) + ": '" + text + "' is not a whole number");
        }
        int64_t value = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return fail(std::string(what) + ": '" + text + "' is not a whole number");
            }
            if (value > (INT64_MAX - 9) / 10) {
                return fail(std::string(what) + ": " + text + " is out of range");
            }
            value = value * 10 + (text[i] - '0');
        }
        if (negative) {
            value = -value;
        }
        if (value < low || value > high) {
            return fail(std::string(what) + ": " + text + " is out of range " +
                        std::to_string(low) + ".." + std::to_string(high));
        }
        *out = value;
        return true;
    }

    bool int32(const std::string& text, const char* what, int32_t* out) {
        int64_t v = 0;
        if (!integer(text, what, INT32_MIN, INT32_MAX, &v)) {
            return false;
        }
        *out = static_cast<int32_t>(v);
        return true;
    }

    bool decimal(const std::string& text, const char* what, bool allowNegative, Micro* out) {
        size_t i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        Micro whole = 0;
        int digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            if (whole > kMaxDecimal / kMicroPerUnit) {
                return fail(std::string(what) + ": " + text + " is out of range");
            }
            whole = whole * 10 + (text[i] - '0');
        }
        Micro fraction = 0;
        int fractionDigits = 0;
        if (i < text.size() && text[i] == '.') {
            ++i;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits) {
                if (fractionDigits == kMaxFractionDigits) {
                    return fail(std::string(what) + ": " + text + " has more than " +
                                std::to_string(kMaxFractionDigits) + " decimals");
                }
                fraction = fraction * 10 + (text[i] - '0');
            }
        }
        if (i != text.size() || digits + fractionDigits == 0) {
            return fail(std::string(what) + ": '" + text + "' is not a number");
        }
        if (whole > kMaxDecimal / kMicroPerUnit) {
            return fail(std::string(what) + ": " + text + " is out of range");
        }
        for (int d = fractionDigits; d < kMaxFractionDigits; ++d) {
            fraction *= 10;
        }
        Micro value = whole * kMicroPerUnit + fraction;
        if (negative) {
            if (!allowNegative && value != 0) {
                return fail(std::string(what) + ": " + text + " must not be negative");
            }
            value = -value;
        }
        *out = value;
        return true;
    }

  private:
    const std::string& path_;
    int line_;
    std::string* error_;
};

std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        tokens.push_back(word);
    }
    return tokens;
}

Words classify(const std::vector<std::string>& tokens, size_t begin) {
    Words words;
    for (size_t i = begin; i < tokens.size(); ++i) {
        const std::string& word = tokens[i];
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            words.plain.push_back(word);
        } else {
            words.fields.push_back({word.substr(0, eq), word.substr(eq + 1)});
        }
    }
    return words;
}

// The fields a command accepts; every other name, a repeated name or an empty
// value is refused.
bool checkFields(LineParser& p, const std::string& command, const std::vector<Field>& fields,
                 std::initializer_list<const char*> allowed) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (f.name.empty()) {
            return p.fail(command + ": '=" + f.value + "' has no field name");
        }
        bool known = false;
        for (const char* name : allowed) {
            known = known || f.name == name;
        }
        if (!known) {
            return p.fail(command + ": unknown field '" + f.name + "'");
        }
        if (f.value.empty()) {
            return p.fail(command + ": field '" + f.name + "' has no value");
        }
        for (size_t j = 0; j < i; ++j) {
            if (fields[j].name == f.name) {
                return p.fail(command + ": field '" + f.name + "' given twice");
            }
        }
    }
    return true;
}

const Field* findField(const std::vector<Field>& fields, const char* name) {
    for (const Field& f : fields) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

bool argumentCount(LineParser& p, const std::string& command, const Words& w, size_t low,
                   size_t high) {
    const size_t n = w.plain.size() - 1;
    if (n < low) {
        return p.fail(command + ": missing argument");
    }
    if (n > high) {
        return p.fail(command + ": unexpected argument '" + w.plain[1 + high] + "'");
    }
    return true;
}

struct EntryName {
    const char* name;
    CommandKind kind;
    int arguments; // whole-number arguments: 0 or 1; -1 for the field commands
};

constexpr EntryName kEntryNames[] = {
    {"Load", CommandKind::Load, 0},
    {"Dispose", CommandKind::Dispose, 0},
    {"GetPluginVersion", CommandKind::GetPluginVersion, 0},
    {"SetVehicleSpec", CommandKind::SetVehicleSpec, -1},
    {"Initialize", CommandKind::Initialize, 1},
    {"Elapse", CommandKind::Elapse, -1},
    {"SetPower", CommandKind::SetPower, 1},
    {"SetBrake", CommandKind::SetBrake, 1},
    {"SetReverser", CommandKind::SetReverser, 1},
    {"KeyDown", CommandKind::KeyDown, 1},
    {"KeyUp", CommandKind::KeyUp, 1},
    {"HornBlow", CommandKind::HornBlow, 1},
    {"DoorOpen", CommandKind::DoorOpen, 0},
    {"DoorClose", CommandKind::DoorClose, 0},
    {"SetSignal", CommandKind::SetSignal, 1},
    {"SetBeaconData", CommandKind::SetBeaconData, -1},
    {"drive", CommandKind::Drive, -1},
    {"press", CommandKind::Press, 1},
    {"aspect", CommandKind::Aspect, -1},
    {"stopat", CommandKind::StopAt, -1},
    {"end", CommandKind::End, 0},
    {"jump", CommandKind::Jump, -1},
};

const EntryName* findEntry(const std::string& word) {
    for (const EntryName& e : kEntryNames) {
        if (word == e.name) {
            return &e;
        }
    }
    return nullptr;
}

constexpr const char* kSpecFields[5] = {"brakeNotches", "powerNotches", "atsNotch", "b67Notch",
                                        "cars"};

int32_t* specField(VehicleSpec& spec, int i) {
    int32_t* fields[5] = {&spec.brakeNotches, &spec.powerNotches, &spec.atsNotch, &spec.b67Notch,
                          &spec.cars};
    return fields[i];
}

// A host call, a drive command or a driver action; `words` starts with the
// command's name.
bool parseCommand(LineParser& p, const Words& w, int line, Command* out) {
    const std::string& name = w.plain[0];
    const EntryName* entry = findEntry(name);
    if (entry == nullptr) {
        return p.fail("unknown command '" + name + "'");
    }
    Command c;
    c.kind = entry->kind;
    c.line = line;
    if (entry->arguments >= 0) {
        if (!checkFields(p, name, w.fields, {})) {
            return false;
        }
        const size_t low = c.kind == CommandKind::Initialize ? 0 : entry->arguments;
        if (!argumentCount(p, name, w, low, entry->arguments)) {
            return false;
        }
        if (w.plain.size() > 1 && !p.int32(w.plain[1], name.c_str(), &c.value)) {
            return false;
        }
        *out = c;
        return true;
    }
    switch (c.kind) {
    case CommandKind::SetVehicleSpec:
        if (!argumentCount(p, name, w, 0, 0) ||
            !checkFields(
                p, name, w.fields,
                {kSpecFields[0], kSpecFields[1], kSpecFields[2], kSpecFields[3], kSpecFields[4]})) {
            return false;
        }
        for (int i = 0; i < 5; ++i) {
            if (const Field* f = findField(w.fields, kSpecFields[i])) {
                if (!p.int32(f->value, kSpecFields[i], specField(c.spec, i))) {
                    return false;
                }
                c.specGiven[i] = true;
            }
        }
        break;
    case CommandKind::Elapse: {
        if (!argumentCount(p, name, w, 0, 0) ||
            !checkFields(p, name, w.fields,
                         {"time", "location", "speed", "current", "count", "every"})) {
            return false;
        }
        if (const Field* f = findField(w.fields, "time")) {
            c.hasTime = true;
            if (!p.int32(f->value, "time", &c.time)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "location")) {
            c.hasLocation = true;
            if (!p.decimal(f->value, "location", true, &c.location)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "speed")) {
            c.hasSpeed = true;
            if (!p.decimal(f->value, "speed", true, &c.speed)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "current")) {
            c.hasCurrent = true;
            if (!p.decimal(f->value, "current", true, &c.current)) {
                return false;
            }
        }
        int64_t v = 0;
        if (const Field* f = findField(w.fields, "count")) {
            if (!p.integer(f->value, "count", 1, kMaxFrameCount, &v)) {
                return false;
            }
            c.count = static_cast<int32_t>(v);
        }
        if (const Field* f = findField(w.fields, "every")) {
            if (!p.integer(f->value, "every", 1, 3600000, &v)) {
                return false;
            }
            c.every = static_cast<int32_t>(v);
        }
        if (c.count > 1 && c.every == 0) {
            return p.fail("Elapse: count=" + std::to_string(c.count) +
                          " needs every=<ms> between the frames");
        }
        break;
    }
    case CommandKind::SetBeaconData: {
        if (!argumentCount(p, name, w, 0, 0) ||
            !checkFields(p, name, w.fields, {"type", "signal", "distance", "optional"})) {
            return false;
        }
        const Field* type = findField(w.fields, "type");
        if (type == nullptr) {
            return p.fail("SetBeaconData: missing field 'type'");
        }
        if (!p.int32(type->value, "type", &c.value)) {
            return false;
        }
        if (const Field* f = findField(w.fields, "signal")) {
            c.hasBeaconSignal = true;
            if (!p.int32(f->value, "signal", &c.beaconSignal)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "distance")) {
            c.hasBeaconDistance = true;
            if (!p.decimal(f->value, "distance", true, &c.beaconDistance)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "optional")) {
            if (!p.int32(f->value, "optional", &c.beaconOptional)) {
                return false;
            }
        }
        break;
    }
    case CommandKind::Drive: {
        if (!argumentCount(p, name, w, 0, 0) || !checkFields(p, name, w.fields, {"limit"})) {
            return false;
        }
        c.limitMs = kDefaultDriveLimitMs;
        if (const Field* f = findField(w.fields, "limit")) {
            int64_t v = 0;
            if (!p.integer(f->value, "limit", 1, INT32_MAX / 2, &v)) {
                return false;
            }
            c.limitMs = static_cast<int32_t>(v);
        }
        break;
    }
    case CommandKind::Aspect:
        if (!checkFields(p, name, w.fields, {}) || !argumentCount(p, name, w, 2, 2) ||
            !p.decimal(w.plain[1], "aspect position", true, &c.position) ||
            !p.int32(w.plain[2], "aspect", &c.value)) {
            return false;
        }
        break;
    case CommandKind::StopAt: {
        if (!checkFields(p, name, w.fields, {"notch"}) || !argumentCount(p, name, w, 1, 1) ||
            !p.decimal(w.plain[1], "stopat position", true, &c.position)) {
            return false;
        }
        c.value = 0; // 0: half the vehicle's service notches, chosen at run time
        if (const Field* f = findField(w.fields, "notch")) {
            int64_t v = 0;
            if (!p.integer(f->value, "notch", 1, 1000, &v)) {
                return false;
            }
            c.value = static_cast<int32_t>(v);
        }
        break;
    }
    case CommandKind::Jump: {
        if (!checkFields(p, name, w.fields, {"time", "mode"}) || !argumentCount(p, name, w, 1, 1) ||
            !p.decimal(w.plain[1], "jump location", true, &c.position)) {
            return false;
        }
        if (const Field* f = findField(w.fields, "time")) {
            c.hasJumpTime = true;
            if (!p.int32(f->value, "time", &c.jumpTime)) {
                return false;
            }
        }
        if (const Field* f = findField(w.fields, "mode")) {
            int64_t v = 0;
            if (!p.integer(f->value, "mode", -1, 1, &v)) {
                return false;
            }
            c.value = static_cast<int32_t>(v);
        }
        break;
    }
    default:
        break;
    }
    *out = c;
    return true;
}

bool isDriverOnly(CommandKind kind) {
    return kind == CommandKind::Press || kind == CommandKind::Aspect ||
           kind == CommandKind::StopAt || kind == CommandKind::End;
}

// "at <trigger> <action...>", "after <ms> <action...>", "then <action...>".
bool parseDriverLine(LineParser& p, const std::vector<std::string>& tokens, int line,
                     DriverAction* out) {
    const std::string& head = tokens[0];
    size_t next = 1;
    Trigger t;
    if (head == "then") {
        t.kind = TriggerKind::Then;
    } else if (head == "after") {
        if (tokens.size() < 2) {
            return p.fail("after: missing delay in ms");
        }
        if (!p.integer(tokens[1], "after", 0, INT32_MAX / 2, &t.value)) {
            return false;
        }
        t.kind = TriggerKind::After;
        next = 2;
    } else {
        const std::string trigger = tokens.size() >= 2 ? tokens[1] : std::string();
        next = 2;
        if (trigger == "stand") {
            t.kind = TriggerKind::Stand;
        } else if (trigger == "stop") {
            t.kind = TriggerKind::Stop;
        } else if (trigger == "doors-open") {
            t.kind = TriggerKind::DoorsOpen;
        } else if (trigger == "doors-closed") {
            t.kind = TriggerKind::DoorsClosed;
        } else if (trigger.compare(0, 5, "time=") == 0) {
            t.kind = TriggerKind::Time;
            if (!p.integer(trigger.substr(5), "at time", INT32_MIN, INT32_MAX, &t.value)) {
                return false;
            }
        } else if (trigger.compare(0, 9, "location=") == 0) {
            t.kind = TriggerKind::Location;
            Micro m = 0;
            if (!p.decimal(trigger.substr(9), "at location", true, &m)) {
                return false;
            }
            t.value = m;
        } else {
            return p.fail("at: expected time=<ms>, location=<m>, stand, stop, doors-open or "
                          "doors-closed");
        }
    }
    const Words action = classify(tokens, next);
    if (action.plain.empty()) {
        return p.fail(head + ": missing action");
    }
    Command c;
    if (!parseCommand(p, action, line, &c)) {
        return false;
    }
    if (c.kind == CommandKind::Elapse || c.kind == CommandKind::Drive) {
        return p.fail(action.plain[0] + " is not a driver action");
    }
    out->trigger = t;
    out->command = c;
    return true;
}

// "# expect t=MS: item=value ...", the comment as written from its '#'.
bool parseExpectation(LineParser& p, const std::string& comment, int line, Expectation* out) {
    const char* kUsage = "write '# expect t=MS: item=value ...' (brake=, power=, rev=, pSLOT=, "
                         "sSLOT=)";
    const size_t colon = comment.find(':');
    const std::string prefix = "# expect t=";
    if (colon == std::string::npos || comment.compare(0, prefix.size(), prefix) != 0) {
        return p.fail(kUsage);
    }
    Expectation e;
    e.line = line;
    int64_t time = 0;
    const std::string timeText = comment.substr(prefix.size(), colon - prefix.size());
    if (!p.integer(timeText, "expect t", 0, INT32_MAX, &time)) {
        return false;
    }
    e.time = static_cast<int32_t>(time);
    for (const std::string& word : tokenize(comment.substr(colon + 1))) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            return p.fail("expect: '" + word + "' is not item=value; " + kUsage);
        }
        ExpectItem item;
        item.text = word.substr(0, eq);
        if (item.text == "brake") {
            item.kind = ExpectItem::Kind::Brake;
        } else if (item.text == "power") {
            item.kind = ExpectItem::Kind::Power;
        } else if (item.text == "rev") {
            item.kind = ExpectItem::Kind::Reverser;
        } else if ((item.text[0] == 'p' || item.text[0] == 's') && item.text.size() > 1 &&
                   item.text.find_first_not_of("0123456789", 1) == std::string::npos) {
            item.kind = item.text[0] == 'p' ? ExpectItem::Kind::Panel : ExpectItem::Kind::Sound;
            int64_t slot = 0;
            if (!p.integer(item.text.substr(1), "expect slot", 0, kHostSlotCount - 1, &slot)) {
                return false;
            }
            item.slot = static_cast<int>(slot);
        } else {
            return p.fail("expect: '" + item.text + "' is not brake, power, rev, pSLOT or sSLOT");
        }
        if (!p.int32(word.substr(eq + 1), item.text.c_str(), &item.value)) {
            return false;
        }
        e.items.push_back(item);
    }
    if (e.items.empty()) {
        return p.fail(std::string("expect: no item; ") + kUsage);
    }
    *out = e;
    return true;
}

} // namespace

bool parseScenario(const std::string& path, const std::string& text, Scenario* out,
                   std::string* error) {
    Scenario s;
    s.path = path;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool haveVehicle = false;
    bool haveModel = false;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        LineParser p(path, line, error);
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) {
            // Expectation lines are comments to the drive, checked on the
            // frames they name; "# expect" followed by a line number is a
            // test's note on a malformed file and stays a comment.
            const std::string comment = raw.substr(hash);
            const std::string mark = "# expect t";
            if (comment.compare(0, mark.size(), mark) == 0) {
                Expectation e;
                if (!parseExpectation(p, comment, line, &e)) {
                    return false;
                }
                s.expectations.push_back(e);
            }
            raw.erase(hash);
        }
        const std::vector<std::string> tokens = tokenize(raw);
        const Words w = classify(tokens, 0);
        if (w.plain.empty()) {
            if (!w.fields.empty()) {
                return p.fail("a line must start with a command, not '" + w.fields[0].name + "=" +
                              w.fields[0].value + "'");
            }
            continue;
        }
        const std::string& head = w.plain[0];
        if (head == "vehicle") {
            if (haveVehicle) {
                return p.fail("vehicle: given twice");
            }
            haveVehicle = true;
            if (!argumentCount(p, head, w, 0, 0) ||
                !checkFields(p, head, w.fields,
                             {kSpecFields[0], kSpecFields[1], kSpecFields[2], kSpecFields[3],
                              kSpecFields[4]})) {
                return false;
            }
            for (int i = 0; i < 5; ++i) {
                if (const Field* f = findField(w.fields, kSpecFields[i])) {
                    if (!p.int32(f->value, kSpecFields[i], specField(s.vehicle, i))) {
                        return false;
                    }
                }
            }
        } else if (head == "clock") {
            if (s.hasClock) {
                return p.fail("clock: given twice");
            }
            if (!checkFields(p, head, w.fields, {}) || !argumentCount(p, head, w, 1, 1) ||
                !p.integer(w.plain[1], "clock", 0, INT64_MAX / 2, &s.clockSeconds)) {
                return false;
            }
            s.hasClock = true;
        } else if (head == "model") {
            if (haveModel) {
                return p.fail("model: given twice");
            }
            haveModel = true;
            if (!argumentCount(p, head, w, 0, 0) ||
                !checkFields(p, head, w.fields, {"fps", "power", "brake", "emergency"})) {
                return false;
            }
            if (const Field* f = findField(w.fields, "fps")) {
                int64_t v = 0;
                if (!p.integer(f->value, "fps", 1, kMaxFps, &v)) {
                    return false;
                }
                s.model.fps = static_cast<int32_t>(v);
            }
            struct {
                const char* name;
                Micro* target;
            } rates[] = {{"power", &s.model.powerAccel},
                         {"brake", &s.model.serviceDecel},
                         {"emergency", &s.model.emergencyDecel}};
            for (auto& r : rates) {
                if (const Field* f = findField(w.fields, r.name)) {
                    if (!p.decimal(f->value, r.name, false, r.target)) {
                        return false;
                    }
                }
            }
        } else if (head == "signal") {
            TrackSignal sig;
            sig.line = line;
            if (!checkFields(p, head, w.fields, {}) || !argumentCount(p, head, w, 2, 2) ||
                !p.decimal(w.plain[1], "signal position", true, &sig.position) ||
                !p.int32(w.plain[2], "signal aspect", &sig.aspect)) {
                return false;
            }
            for (const TrackSignal& other : s.signals) {
                if (other.position == sig.position) {
                    return p.fail("signal: another signal stands at " +
                                  formatMicro(sig.position, 0) + " m (line " +
                                  std::to_string(other.line) + ")");
                }
            }
            s.signals.push_back(sig);
        } else if (head == "beacon") {
            TrackBeacon b;
            b.line = line;
            if (!argumentCount(p, head, w, 2, 2) ||
                !checkFields(p, head, w.fields, {"optional", "signal", "distance"}) ||
                !p.decimal(w.plain[1], "beacon position", true, &b.position) ||
                !p.int32(w.plain[2], "beacon type", &b.type)) {
                return false;
            }
            if (const Field* f = findField(w.fields, "optional")) {
                if (!p.int32(f->value, "optional", &b.optional)) {
                    return false;
                }
            }
            if (const Field* f = findField(w.fields, "signal")) {
                b.hasSignal = true;
                if (!p.int32(f->value, "signal", &b.signal)) {
                    return false;
                }
            }
            if (const Field* f = findField(w.fields, "distance")) {
                b.hasDistance = true;
                if (!p.decimal(f->value, "distance", true, &b.distance)) {
                    return false;
                }
            }
            s.beacons.push_back(b);
        } else if (head == "station") {
            Station st;
            st.line = line;
            st.dwellMs = 20000;
            st.tolerance = 5 * kMicroPerUnit;
            if (!argumentCount(p, head, w, 1, 1) ||
                !checkFields(p, head, w.fields, {"dwell", "tolerance"}) ||
                !p.decimal(w.plain[1], "station position", true, &st.position)) {
                return false;
            }
            if (const Field* f = findField(w.fields, "dwell")) {
                int64_t v = 0;
                if (!p.integer(f->value, "dwell", 0, 3600000, &v)) {
                    return false;
                }
                st.dwellMs = static_cast<int32_t>(v);
            }
            if (const Field* f = findField(w.fields, "tolerance")) {
                if (!p.decimal(f->value, "tolerance", false, &st.tolerance)) {
                    return false;
                }
            }
            s.stations.push_back(st);
        } else if (head == "at" || head == "after" || head == "then") {
            DriverAction a;
            if (!parseDriverLine(p, tokens, line, &a)) {
                return false;
            }
            s.driver.push_back(a);
        } else {
            Command c;
            if (!parseCommand(p, w, line, &c)) {
                return false;
            }
            if (isDriverOnly(c.kind)) {
                return p.fail(head + " is a driver action: put it after at, after or then");
            }
            if (c.kind == CommandKind::Drive) {
                if (s.driveLine != 0) {
                    return p.fail("drive: given twice (first on line " +
                                  std::to_string(s.driveLine) + ")");
                }
                s.driveLine = line;
            }
            s.script.push_back(c);
        }
    }
    LineParser end(path, line == 0 ? 1 : line, error);
    if (s.script.empty()) {
        return end.fail("no host calls: the scenario needs at least one command such as Load");
    }
    if (!s.driver.empty() && s.driveLine == 0) {
        LineParser first(path, s.driver.front().command.line, error);
        return first.fail("driver action without a drive command to run it");
    }
    std::stable_sort(
        s.signals.begin(), s.signals.end(),
        [](const TrackSignal& a, const TrackSignal& b) { return a.position < b.position; });
    std::stable_sort(
        s.beacons.begin(), s.beacons.end(),
        [](const TrackBeacon& a, const TrackBeacon& b) { return a.position < b.position; });
    std::stable_sort(s.stations.begin(), s.stations.end(),
                     [](const Station& a, const Station& b) { return a.position < b.position; });
    for (const TrackBeacon& b : s.beacons) {
        if (b.hasSignal && b.hasDistance) {
            continue;
        }
        const bool signalAhead =
            std::any_of(s.signals.begin(), s.signals.end(),
                        [&](const TrackSignal& sig) { return sig.position > b.position; });
        if (!signalAhead) {
            LineParser p(path, b.line, error);
            return p.fail("beacon: no signal stands beyond " + formatMicro(b.position, 0) +
                          " m; give signal= and distance=");
        }
    }
    for (const DriverAction& a : s.driver) {
        if (a.command.kind == CommandKind::Aspect) {
            const bool known =
                std::any_of(s.signals.begin(), s.signals.end(), [&](const TrackSignal& sig) {
                    return sig.position == a.command.position;
                });
            if (!known) {
                LineParser p(path, a.command.line, error);
                return p.fail("aspect: no signal stands at " + formatMicro(a.command.position, 0) +
                              " m");
            }
        }
    }
    *out = s;
    return true;
}

bool loadScenario(const std::string& path, Scenario* out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ":0: cannot open the scenario file";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseScenario(path, text.str(), out, error);
}

std::string formatMicro(Micro value, int minDigits) {
    std::string sign = value < 0 ? "-" : "";
    const uint64_t magnitude =
        value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    const uint64_t whole = magnitude / kMicroPerUnit;
    uint64_t fraction = magnitude % kMicroPerUnit;
    int digits = kMaxFractionDigits;
    while (digits > minDigits && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    std::string text = sign + std::to_string(whole);
    if (digits > 0) {
        std::string f = std::to_string(fraction);
        text += "." + std::string(static_cast<size_t>(digits) - f.size(), '0') + f;
    }
    return text;
}

std::string describeCommand(const Command& c) {
    auto entryName = [&]() -> std::string {
        for (const EntryName& e : kEntryNames) {
            if (e.kind == c.kind) {
                return e.name;
            }
        }
        return "?";
    };
    const std::string name = entryName();
    switch (c.kind) {
    case CommandKind::Initialize:
    case CommandKind::SetPower:
    case CommandKind::SetBrake:
    case CommandKind::SetReverser:
    case CommandKind::KeyDown:
    case CommandKind::KeyUp:
    case CommandKind::HornBlow:
    case CommandKind::SetSignal:
    case CommandKind::Press:
        return name + " " + std::to_string(c.value);
    case CommandKind::Aspect:
        return name + " " + formatMicro(c.position, 0) + " " + std::to_string(c.value);
    case CommandKind::StopAt:
        return name + " " + formatMicro(c.position, 0) +
               (c.value > 0 ? " notch=" + std::to_string(c.value) : std::string());
    case CommandKind::Jump:
        return name + " " + formatMicro(c.position, 0) +
               (c.hasJumpTime ? " time=" + std::to_string(c.jumpTime) : std::string()) +
               " mode=" + std::to_string(c.value);
    case CommandKind::SetBeaconData:
        return name + " type=" + std::to_string(c.value);
    default:
        return name;
    }
}

} // namespace lumorax::scenario
