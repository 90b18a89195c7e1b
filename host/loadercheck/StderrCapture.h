// Redirects this process's standard error (the C runtime's descriptor 2 and,
// on Windows, the process's standard error handle) into a temporary file, so
// the loader check can read back what a loaded plug-in wrote there. Works the
// same under Wine, where the plug-in DLL shares the host's C runtime.
#pragma once

#include <cstdio>
#include <string>

namespace lumorax::loadercheck {

class StderrCapture {
  public:
    StderrCapture() = default;
    ~StderrCapture() { stop(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Starts capturing; false (and a reason) if no temporary file could be made.
    bool start(std::string* error);
    // Restores standard error and returns everything written since start().
    std::string stop();

  private:
    std::FILE* file_ = nullptr;
    int savedFd_ = -1;
#ifdef _WIN32
    void* savedHandle_ = nullptr;
#endif
};

} // namespace lumorax::loadercheck
