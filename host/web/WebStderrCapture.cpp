// The standard-error file of the WebAssembly build. The module's file system
// makes a duplicated descriptor by opening the file's path again, so the
// anonymous file of the native capture (unlinked at once) would leave
// descriptor 2 on a second, unrelated file. Here the file has a name in the
// module's memory file system; descriptor 2 and the reading stream are two
// streams on it, each with its own position: descriptor 2 writes at the end,
// the reader reads on from where it stopped.
#include "host/StderrCaptureFile.h"

namespace lumorax::stderrfile {

namespace {
constexpr const char kCaptureFile[] = "/tmp/lumorax-stderr";
} // namespace

std::FILE* open(std::string* error) {
    std::FILE* file = std::fopen(kCaptureFile, "w+");
    if (file == nullptr) {
        *error = "cannot create a file for standard error";
    }
    return file;
}

void close(std::FILE* file) {
    std::fclose(file);
    std::remove(kCaptureFile);
}

} // namespace lumorax::stderrfile
