// libFuzzer entry: every input is one host session from a freshly built
// plug-in. A broken check aborts with the reason, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Harness.h"

namespace {

// Messages counted over the whole process: intended refusals, not findings.
struct Totals {
    size_t inputs = 0;
    size_t calls = 0;
    size_t assertionErrors = 0;
    size_t unimplementedBeacons = 0;
    ~Totals() {
        // stdout: the fuzzing run closes stderr (-close_fd_mask=2) to drop the
        // plug-in's "Event::Do called." lines.
        std::printf("harness: %zu inputs, %zu calls, %zu \"assertion error.\" messages, %zu "
                    "unimplemented-beacon messages\n",
                    inputs, calls, assertionErrors, unimplementedBeacons);
    }
};

Totals gTotals;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lumorax::fuzz::Session session(lumorax::fuzz::exportedEntryPoints());
    const lumorax::fuzz::Outcome outcome = session.run(data, size);
    ++gTotals.inputs;
    gTotals.calls += outcome.calls;
    gTotals.assertionErrors += outcome.assertionErrors;
    gTotals.unimplementedBeacons += outcome.unimplementedBeacons;
    if (!outcome.ok()) {
        std::fprintf(stderr, "lumorax fuzz finding: %s\n", outcome.violation.c_str());
        std::printf("lumorax fuzz finding: %s\n", outcome.violation.c_str());
        std::fflush(stdout);
        std::abort();
    }
    return 0;
}
