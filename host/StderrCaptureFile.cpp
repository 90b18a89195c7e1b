#include "host/StderrCaptureFile.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lumorax::stderrfile {

std::FILE* open(std::string* error) {
#ifdef _WIN32
    // A fresh file in the user's temp folder, deleted when closed.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    std::FILE* file = nullptr;
    if (GetTempPathW(MAX_PATH, folder) != 0 && GetTempFileNameW(folder, L"lmx", 0, name) != 0) {
        file = _wfopen(name, L"w+bD");
    }
#else
    std::FILE* file = std::tmpfile();
#endif
    if (file == nullptr) {
        *error = "cannot create a temporary file for standard error";
    }
    return file;
}

void close(std::FILE* file) {
    std::fclose(file);
}

} // namespace lumorax::stderrfile
