// Redirects this process's standard error (the C runtime's descriptor 2 and,
// on Windows, the process's standard error handle) into a temporary file, so
// a test host can read back what a loaded plug-in wrote there. Works the same
// under Wine, where the plug-in DLL shares the host's C runtime. Used by the
// loader check and the scenario host.
#pragma once

#include <cstdio>
#include <string>

namespace lumorax {

class StderrCapture {
  public:
    StderrCapture() = default;
    ~StderrCapture() { stop(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Starts capturing; false (and a reason) if no temporary file could be made.
    bool start(std::string* error);
    // What was written since start() or the previous readNew().
    std::string readNew();
    // Restores standard error and returns what was written and not yet read.
    std::string stop();

    // A stream on the original standard error while capturing, for the host's
    // own diagnostics; plain stderr otherwise.
    std::FILE* original() const { return original_ != nullptr ? original_ : stderr; }

  private:
    std::FILE* file_ = nullptr;
    std::FILE* original_ = nullptr;
    int savedFd_ = -1;
    long readPos_ = 0;
#ifdef _WIN32
    void* savedHandle_ = nullptr;
#endif
};

} // namespace lumorax
