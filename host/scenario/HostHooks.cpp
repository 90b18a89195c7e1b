#include "host/scenario/HostHooks.h"

#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

int64_t gCalendarSeconds = 0;
int gCalendarReads = 0;
std::vector<std::string> gShownMessages; // filled by the Windows message recorder

} // namespace

#ifndef _WIN32
// The plug-in's time() lands here: the executable exports this symbol and the
// dynamic linker searches the executable before the C library.
extern "C" time_t time(time_t* out) noexcept {
    ++gCalendarReads;
    const time_t value = static_cast<time_t>(gCalendarSeconds);
    if (out != nullptr) {
        *out = value;
    }
    return value;
}
#endif

namespace lumorax::scenario {

namespace {

constexpr const char kEventLine[] = "Event::Do called.";
constexpr int kStderrFd = 2;

#ifdef _WIN32
__time64_t __cdecl fixedTime64(__time64_t* out) {
    ++gCalendarReads;
    const __time64_t value = static_cast<__time64_t>(gCalendarSeconds);
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

__time32_t __cdecl fixedTime32(__time32_t* out) {
    ++gCalendarReads;
    const __time32_t value = static_cast<__time32_t>(gCalendarSeconds);
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

std::string narrow(const wchar_t* text) {
    if (text == nullptr) {
        return std::string();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        return std::string();
    }
    std::string out(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

int WINAPI recordMessageW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    gShownMessages.push_back(narrow(caption) + ": " + narrow(text));
    return IDOK;
}

int WINAPI recordMessageA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    gShownMessages.push_back(std::string(caption != nullptr ? caption : "") + ": " +
                             (text != nullptr ? text : ""));
    return IDOK;
}

// Replaces every import of `name` in `module` by `replacement`; returns how
// many entries were patched.
int patchImport(HMODULE module, const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return 0;
    }
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) {
        return 0;
    }
    int patched = 0;
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name != 0; ++imp) {
        if (imp->OriginalFirstThunk == 0) {
            continue; // no name table left to match against
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) {
                continue;
            }
            DWORD old = 0;
            if (VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                               &old)) {
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
                ++patched;
            }
        }
    }
    return patched;
}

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
std::FILE* openFd(int fd) {
    return _fdopen(fd, "w");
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
std::FILE* openFd(int fd) {
    return fdopen(fd, "w");
}
#endif

} // namespace

void setCalendarTime(int64_t seconds) {
    gCalendarSeconds = seconds;
}

int calendarReads() {
    return gCalendarReads;
}

bool attachToPlugin(const PluginLibrary& library, std::string* error) {
#ifdef _WIN32
    HMODULE module = nullptr;
    void* inside = nullptr;
    std::memcpy(&inside, &library.elapse, sizeof inside);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(inside), &module)) {
        *error = "cannot find the plug-in's module";
        return false;
    }
    const int clocks = patchImport(module, "_time64", reinterpret_cast<void*>(&fixedTime64)) +
                       patchImport(module, "_time32", reinterpret_cast<void*>(&fixedTime32)) +
                       patchImport(module, "time", reinterpret_cast<void*>(&fixedTime64));
    patchImport(module, "MessageBoxW", reinterpret_cast<void*>(&recordMessageW));
    patchImport(module, "MessageBoxA", reinterpret_cast<void*>(&recordMessageA));
    if (clocks == 0) {
        *error = "the plug-in imports no C runtime time function";
        return false;
    }
    return true;
#else
    (void)library;
    (void)error;
    return true;
#endif
}

bool MessageCapture::start(std::string* error) {
    stop();
    file_ = openTempFile();
    if (file_ == nullptr) {
        *error = "cannot create a temporary file for the plug-in's standard error";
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
    // A second descriptor for the host's own diagnostics: the saved one is
    // kept for restoring.
    const int diagnosticsFd = dupFd(savedFd_);
    diagnostics_ = diagnosticsFd >= 0 ? openFd(diagnosticsFd) : nullptr;
#ifdef _WIN32
    savedHandle_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(fdOf(file_))));
#endif
    readPos_ = 0;
    return true;
}

void MessageCapture::stop() {
    if (file_ == nullptr) {
        return;
    }
    std::fflush(stderr);
#ifdef _WIN32
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(savedHandle_));
#endif
    if (diagnostics_ != nullptr) {
        std::fclose(diagnostics_);
        diagnostics_ = nullptr;
    }
    if (savedFd_ >= 0) {
        dup2Fd(savedFd_, kStderrFd);
        closeFd(savedFd_);
        savedFd_ = -1;
    }
    std::fclose(file_);
    file_ = nullptr;
}

std::vector<std::string> MessageCapture::take() {
    std::vector<std::string> messages;
    messages.swap(gShownMessages);
    eventLines_ = 0;
    if (file_ == nullptr) {
        return messages;
    }
    std::fflush(stderr);
    // Descriptor 2 shares the file position with file_: reading to the end
    // leaves it there, so the plug-in's next line is appended after it.
    std::fseek(file_, readPos_, SEEK_SET);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        partial_.append(buffer, n);
    }
    readPos_ = std::ftell(file_);
    std::fseek(file_, readPos_, SEEK_SET);
    size_t start = 0;
    size_t newline = 0;
    while ((newline = partial_.find('\n', start)) != std::string::npos) {
        std::string line = partial_.substr(start, newline - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        start = newline + 1;
        if (line == kEventLine) {
            ++eventLines_;
        } else if (!line.empty()) {
            messages.push_back(line);
        }
    }
    partial_.erase(0, start);
    return messages;
}

} // namespace lumorax::scenario
