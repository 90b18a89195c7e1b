#include "host/loadercheck/StderrCapture.h"

#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lumorax::loadercheck {

namespace {

#ifdef _WIN32
// A fresh file in the user's temp folder, deleted when closed.
std::FILE* openTempFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"lmx", 0, name) == 0) {
        return nullptr;
    }
    return _wfopen(name, L"w+bD");
}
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
#else
std::FILE* openTempFile() {
    return std::tmpfile();
}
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
#endif

constexpr int kStderrFd = 2;

} // namespace

bool StderrCapture::start(std::string* error) {
    stop();
    file_ = openTempFile();
    if (file_ == nullptr) {
        *error = "cannot create a temporary file for standard error";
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
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
#ifdef _WIN32
    savedHandle_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(fdOf(file_))));
#endif
    return true;
}

std::string StderrCapture::stop() {
    std::string text;
    if (file_ == nullptr) {
        return text;
    }
    std::fflush(stderr);
#ifdef _WIN32
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(savedHandle_));
#endif
    if (savedFd_ >= 0) {
        dup2Fd(savedFd_, kStderrFd);
        closeFd(savedFd_);
        savedFd_ = -1;
    }
    std::fseek(file_, 0, SEEK_SET);
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file_);
    file_ = nullptr;
    return text;
}

} // namespace lumorax::loadercheck
