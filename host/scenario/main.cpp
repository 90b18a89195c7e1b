// lumorax_host: drives a built plug-in through a scenario file, the way the
// simulator would, and writes the run's trace, cab log and HTML timeline.
//
//   lumorax_host [options] SCENARIO.scn...
//     --plugin PATH     the plug-in library (default: this build's artifact)
//     --out DIR         folder for NAME.trace, NAME.log, NAME.html (default: .)
//     --time SECONDS    calendar time the plug-in's Initialize reads (default:
//                       the scenario's clock line, else 1700000000)
//     --quiet           do not print the cab log
//     --check           closed-loop checks on every driven frame; exit 1 when
//                       one breaks
//     --expect FILE     compare the trace with FILE byte for byte
//     --golden DIR      compare each scenario's trace with DIR/NAME.trace
//     --update-golden [DIR]
//                       rewrite DIR/NAME.trace for every DIR/*.scn (default:
//                       the source tree's scenarios/golden)
//
// Exit status: 0 done, 1 a check or comparison failed, 2 a malformed scenario,
// 3 the run could not be done (plug-in not loadable, driver's script stuck),
// 64 bad command line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"
#include "host/scenario/HostHooks.h"
#include "host/scenario/Recorder.h"
#include "host/scenario/Runner.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/Timeline.h"

namespace fs = std::filesystem;
using namespace lumorax;
using namespace lumorax::scenario;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitMalformed = 2;
constexpr int kExitRun = 3;
constexpr int kExitUsage = 64;
constexpr int64_t kDefaultCalendarSeconds = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr int kDiffLinesShown = 12;

#ifndef LUMORAX_DEFAULT_PLUGIN
#define LUMORAX_DEFAULT_PLUGIN ""
#endif
#ifndef LUMORAX_GOLDEN_DIR
#define LUMORAX_GOLDEN_DIR "scenarios/golden"
#endif

struct Options {
    std::string plugin = LUMORAX_DEFAULT_PLUGIN;
    std::string out = ".";
    bool haveTime = false;
    int64_t time = 0;
    bool quiet = false;
    bool check = false;
    std::string expect;
    std::string golden;
    bool update = false;
    bool traceOnly = false; // golden updates write nothing but the traces
    std::vector<std::string> scenarios;
};

std::FILE* gDiagnostics = stderr;

bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

// Byte-for-byte comparison; on a difference, the first differing lines with
// their numbers, expected and actual side by side.
bool compareTrace(const std::string& expectedPath, const std::string& actual,
                  const std::string& actualPath) {
    std::string expected;
    if (!readFile(expectedPath, &expected)) {
        std::fprintf(gDiagnostics, "%s: cannot read the expected trace\n", expectedPath.c_str());
        return false;
    }
    if (expected == actual) {
        return true;
    }
    const std::vector<std::string> e = lines(expected);
    const std::vector<std::string> a = lines(actual);
    std::fprintf(gDiagnostics, "trace differs from %s (%zu lines expected, %zu written to %s)\n",
                 expectedPath.c_str(), e.size(), a.size(), actualPath.c_str());
    int shown = 0;
    const size_t n = std::max(e.size(), a.size());
    for (size_t i = 0; i < n && shown < kDiffLinesShown; ++i) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        if (el != nullptr && al != nullptr && *el == *al) {
            continue;
        }
        std::fprintf(gDiagnostics, "line %zu:\n  - %s\n  + %s\n", i + 1,
                     el != nullptr ? el->c_str() : "(no line)",
                     al != nullptr ? al->c_str() : "(no line)");
        ++shown;
    }
    if (shown == 0) {
        std::fprintf(gDiagnostics, "  (the lines match; the files differ in line endings)\n");
    }
    std::fprintf(gDiagnostics,
                 "if the change is intended, regenerate with: lumorax_host --update-golden\n");
    return false;
}

int usage(const char* message) {
    std::fprintf(stderr, "lumorax_host: %s\n", message);
    std::fprintf(stderr,
                 "usage: lumorax_host [--plugin PATH] [--out DIR] [--time SECONDS] [--quiet] "
                 "[--check] [--expect FILE | --golden DIR] SCENARIO.scn...\n"
                 "       lumorax_host [--plugin PATH] --update-golden [DIR]\n");
    return kExitUsage;
}

struct RunResult {
    int status = kExitOk;
    std::string trace;
    std::string tracePath;
};

RunResult runOne(const Options& options, const std::string& path, MessageCapture& capture) {
    RunResult result;
    Scenario scenario;
    std::string error;
    if (!loadScenario(path, &scenario, &error)) {
        std::fprintf(gDiagnostics, "%s\n", error.c_str());
        result.status = kExitMalformed;
        return result;
    }
    const int64_t calendar = options.haveTime    ? options.time
                             : scenario.hasClock ? scenario.clockSeconds
                                                 : kDefaultCalendarSeconds;
    setCalendarTime(calendar);

    // Each scenario starts from a freshly loaded library: the plug-in keeps
    // its state for as long as it is loaded.
    PluginLibrary plugin;
    if (!plugin.open(options.plugin, &error)) {
        std::fprintf(gDiagnostics, "lumorax_host: %s\n", error.c_str());
        result.status = kExitRun;
        return result;
    }
    if (!attachToPlugin(plugin, &error)) {
        std::fprintf(gDiagnostics, "lumorax_host: %s: the calendar time cannot be fixed\n",
                     error.c_str());
        result.status = kExitRun;
        return result;
    }
    capture.take(); // drop anything the library printed while loading
    const int readsBefore = calendarReads();

    const std::string name = fs::path(path).stem().string();
    Recorder recorder(name, calendar, scenario.vehicle.brakeNotches);
    Runner runner(scenario, plugin, capture, recorder);
    const bool ran = runner.run(&error);
    recorder.finish(calendarReads() - readsBefore);
    plugin.close();

    const fs::path out(options.out);
    std::error_code ec;
    fs::create_directories(out, ec);
    result.tracePath = (out / (name + ".trace")).string();
    const std::string logPath = (out / (name + ".log")).string();
    const std::string htmlPath = (out / (name + ".html")).string();
    result.trace = recorder.trace();
    const bool written =
        writeFile(result.tracePath, recorder.trace()) &&
        (options.traceOnly || (writeFile(logPath, recorder.cabLog()) &&
                               writeFile(htmlPath, timelineHtml(recorder, &scenario))));
    if (!written) {
        std::fprintf(gDiagnostics, "lumorax_host: cannot write the outputs into %s\n",
                     options.out.c_str());
        result.status = kExitRun;
        return result;
    }
    if (!options.quiet) {
        std::printf("== %s: cab log (calendar time %lld s for Initialize)\n", name.c_str(),
                    static_cast<long long>(calendar));
        std::fputs(recorder.cabLog().c_str(), stdout);
        std::printf("trace:    %s\ncab log:  %s\ntimeline: %s\n", result.tracePath.c_str(),
                    logPath.c_str(), htmlPath.c_str());
        std::fflush(stdout);
    }
    if (options.check) {
        for (const std::string& v : runner.violations()) {
            std::fprintf(gDiagnostics, "%s: property broken: %s\n", path.c_str(), v.c_str());
        }
        if (!runner.violations().empty()) {
            result.status = kExitFailed;
        }
    }
    if (!ran) {
        std::fprintf(gDiagnostics, "%s\n", error.c_str());
        result.status = kExitRun;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--plugin" || arg == "--out" || arg == "--time" || arg == "--expect" ||
            arg == "--golden") {
            const char* v = value();
            if (v == nullptr) {
                return usage((arg + " needs a value").c_str());
            }
            if (arg == "--plugin") {
                options.plugin = v;
            } else if (arg == "--out") {
                options.out = v;
            } else if (arg == "--expect") {
                options.expect = v;
            } else if (arg == "--golden") {
                options.golden = v;
            } else {
                char* end = nullptr;
                const long long t = std::strtoll(v, &end, 10);
                if (end == v || *end != '\0' || t < 0) {
                    return usage("--time needs whole seconds");
                }
                options.haveTime = true;
                options.time = t;
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--update-golden") {
            options.update = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                options.golden = argv[++i];
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            options.scenarios.push_back(arg);
        }
    }
    if (options.update) {
        if (options.golden.empty()) {
            options.golden = LUMORAX_GOLDEN_DIR;
        }
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(options.golden, ec)) {
            if (entry.path().extension() == ".scn") {
                options.scenarios.push_back(entry.path().string());
            }
        }
        if (ec || options.scenarios.empty()) {
            return usage(("no scenarios in " + options.golden).c_str());
        }
        std::sort(options.scenarios.begin(), options.scenarios.end());
        options.out = options.golden;
        options.quiet = true;
        options.traceOnly = true;
    }
    if (options.scenarios.empty()) {
        return usage("no scenario given");
    }
    if (options.plugin.empty()) {
        return usage("no plug-in: give --plugin PATH");
    }
    if (!options.expect.empty() && options.scenarios.size() != 1) {
        return usage("--expect takes one scenario");
    }

    MessageCapture capture;
    std::string error;
    if (!capture.start(&error)) {
        std::fprintf(stderr, "lumorax_host: %s\n", error.c_str());
        return kExitRun;
    }
    gDiagnostics = capture.diagnostics();

    int status = kExitOk;
    for (const std::string& path : options.scenarios) {
        RunResult r = runOne(options, path, capture);
        if (r.status == kExitOk && !options.expect.empty() &&
            !compareTrace(options.expect, r.trace, r.tracePath)) {
            r.status = kExitFailed;
        }
        if (r.status == kExitOk && !options.golden.empty() && !options.update) {
            const std::string expected =
                (fs::path(options.golden) / (fs::path(path).stem().string() + ".trace")).string();
            if (!compareTrace(expected, r.trace, r.tracePath)) {
                r.status = kExitFailed;
            }
        }
        if (options.update && r.status == kExitOk) {
            std::printf("golden trace written: %s\n", r.tracePath.c_str());
        }
        status = std::max(status, r.status);
    }
    std::fflush(gDiagnostics);
    return status;
}
