#include "host/PluginLibrary.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lumorax {

namespace {

#ifdef _WIN32
// UTF-8 to UTF-16 for LoadLibraryW; an empty result marks invalid UTF-8.
std::wstring widen(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        &wide[0], n);
    return wide;
}

std::string lastErrorText() {
    return "Windows error " + std::to_string(static_cast<unsigned long>(GetLastError()));
}

void* openNative(const std::string& path, std::string* reason) {
    const std::wstring wide = widen(path);
    if (wide.empty()) {
        *reason = "path is empty or not valid UTF-8";
        return nullptr;
    }
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        *reason = lastErrorText();
    }
    return reinterpret_cast<void*>(module);
}

void closeNative(void* handle) {
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

// GetProcAddress hands back a FARPROC; copied bit for bit into the typed pointer.
template <typename Fn> bool resolve(void* handle, const char* name, Fn* out) {
    FARPROC proc = GetProcAddress(reinterpret_cast<HMODULE>(handle), name);
    if (proc == nullptr) {
        return false;
    }
    static_assert(sizeof(Fn) == sizeof(proc), "function pointers share one size");
    std::memcpy(out, &proc, sizeof proc);
    return true;
}
#else
void* openNative(const std::string& path, std::string* reason) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        *reason = text != nullptr ? text : "dlopen failed";
    }
    return handle;
}

void closeNative(void* handle) {
    dlclose(handle);
}

// dlsym hands back an object pointer; copied bit for bit into the typed pointer
// (POSIX guarantees the two have one representation).
template <typename Fn> bool resolve(void* handle, const char* name, Fn* out) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return false;
    }
    static_assert(sizeof(Fn) == sizeof(symbol), "function and object pointers share one size");
    std::memcpy(out, &symbol, sizeof symbol);
    return true;
}
#endif

} // namespace

bool PluginLibrary::open(const std::string& path, std::string* error) {
    close();
    std::string reason;
    void* handle = openNative(path, &reason);
    if (handle == nullptr) {
        if (error != nullptr) {
            *error = "cannot load " + path + ": " + reason;
        }
        return false;
    }
    handle_ = handle;

    const char* missing = nullptr;
    auto need = [&](const char* name, auto* slot) {
        if (missing == nullptr && !resolve(handle_, name, slot)) {
            missing = name;
        }
    };
    need("Load", &load);
    need("Dispose", &dispose);
    need("GetPluginVersion", &getPluginVersion);
    need("SetVehicleSpec", &setVehicleSpec);
    need("Initialize", &initialize);
    need("Elapse", &elapse);
    need("SetPower", &setPower);
    need("SetBrake", &setBrake);
    need("SetReverser", &setReverser);
    need("KeyDown", &keyDown);
    need("KeyUp", &keyUp);
    need("HornBlow", &hornBlow);
    need("DoorOpen", &doorOpen);
    need("DoorClose", &doorClose);
    need("SetSignal", &setSignal);
    need("SetBeaconData", &setBeaconData);

    if (missing != nullptr) {
        if (error != nullptr) {
            *error = "cannot resolve " + std::string(missing) + " in " + path;
        }
        close();
        return false;
    }
    return true;
}

void PluginLibrary::close() {
    if (handle_ != nullptr) {
        closeNative(handle_);
        handle_ = nullptr;
    }
    clearPointers();
}

} // namespace lumorax
