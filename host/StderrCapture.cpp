#include "host/StderrCapture.h"

#include <cstdlib>

#include "host/StderrCaptureFile.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lumorax {

namespace {

#ifdef _WIN32
int dupFd(int fd) {
    return _dup(fd);
}
int dup2Fd(int from, int to) {
    return _dup2(from, to);
}
void closeFd(int fd) {
    _close(fd);
}
int fdOf(std::FILE* file) {
    return _fileno(file);
}
std::FILE* openFd(int fd) {
    return _fdopen(fd, "w");
}
#else
int dupFd(int fd) {
    return dup(fd);
}
int dup2Fd(int from, int to) {
    return dup2(from, to);
}
void closeFd(int fd) {
    close(fd);
}
int fdOf(std::FILE* file) {
    return fileno(file);
}
std::FILE* openFd(int fd) {
    return fdopen(fd, "w");
}
#endif

constexpr int kStderrFd = 2;

} // namespace

bool StderrCapture::start(std::string* error) {
    stop();
    file_ = stderrfile::open(error);
    if (file_ == nullptr) {
        return false;
    }
    std::fflush(stderr);
    savedFd_ = dupFd(kStderrFd);
    if (savedFd_ < 0 || dup2Fd(fdOf(file_), kStderrFd) < 0) {
        *error = "cannot redirect standard error";
        if (savedFd_ >= 0) {
            closeFd(savedFd_);
            savedFd_ = -1;
        }
        stderrfile::close(file_);
        file_ = nullptr;
        return false;
    }
    // A second descriptor on the original standard error; the saved one is
    // kept for restoring.
    const int originalFd = dupFd(savedFd_);
    original_ = originalFd >= 0 ? openFd(originalFd) : nullptr;
    readPos_ = 0;
#ifdef _WIN32
    savedHandle_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(fdOf(file_))));
#endif
    return true;
}

std::string StderrCapture::readNew() {
    std::string text;
    if (file_ == nullptr) {
        return text;
    }
    std::fflush(stderr);
    // Where descriptor 2 shares the file position with file_, reading to the
    // end leaves it there, so the next line written is appended after it.
    std::fseek(file_, readPos_, SEEK_SET);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text.append(buffer, n);
    }
    readPos_ = std::ftell(file_);
    std::fseek(file_, readPos_, SEEK_SET);
    return text;
}

std::string StderrCapture::stop() {
    if (file_ == nullptr) {
        return std::string();
    }
    std::string text = readNew();
#ifdef _WIN32
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(savedHandle_));
#endif
    if (original_ != nullptr) {
        std::fclose(original_);
        original_ = nullptr;
    }
    if (savedFd_ >= 0) {
        dup2Fd(savedFd_, kStderrFd);
        closeFd(savedFd_);
        savedFd_ = -1;
    }
    stderrfile::close(file_);
    file_ = nullptr;
    return text;
}

} // namespace lumorax
