// StderrCapture for the WebAssembly build. The module's file system makes a
// duplicated descriptor by opening the file's path again, so the anonymous
// file of the native capture (unlinked at once) would leave descriptor 2 on
// a second, unrelated file. Here the file has a name in the module's memory
// file system; descriptor 2 and the reading stream are two streams on it,
// each with its own position: descriptor 2 writes at the end, the reader
// reads on from where it stopped.
#include <unistd.h>

#include "host/StderrCapture.h"

namespace lumorax {

namespace {
constexpr int kStderrFd = 2;
constexpr const char kCaptureFile[] = "/tmp/lumorax-stderr";
} // namespace

bool StderrCapture::start(std::string* error) {
    stop();
    file_ = std::fopen(kCaptureFile, "w+");
    if (file_ == nullptr) {
        *error = "cannot create a file for standard error";
        return false;
    }
    std::fflush(stderr);
    savedFd_ = dup(kStderrFd);
    if (savedFd_ < 0 || dup2(fileno(file_), kStderrFd) < 0) {
        *error = "cannot redirect standard error";
        if (savedFd_ >= 0) {
            close(savedFd_);
            savedFd_ = -1;
        }
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    const int originalFd = dup(savedFd_);
    original_ = originalFd >= 0 ? fdopen(originalFd, "w") : nullptr;
    readPos_ = 0;
    return true;
}

std::string StderrCapture::readNew() {
    std::string text;
    if (file_ == nullptr) {
        return text;
    }
    std::fflush(stderr);
    std::fseek(file_, readPos_, SEEK_SET);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text.append(buffer, n);
    }
    readPos_ = std::ftell(file_);
    return text;
}

std::string StderrCapture::stop() {
    if (file_ == nullptr) {
        return std::string();
    }
    std::string text = readNew();
    if (original_ != nullptr) {
        std::fclose(original_);
        original_ = nullptr;
    }
    if (savedFd_ >= 0) {
        dup2(savedFd_, kStderrFd);
        close(savedFd_);
        savedFd_ = -1;
    }
    std::fclose(file_);
    file_ = nullptr;
    std::remove(kCaptureFile);
    return text;
}

} // namespace lumorax
