#include "plugin/Messages.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lumorax {

namespace {
MessageSink gSink = nullptr;
void* gSinkContext = nullptr;

#ifdef _WIN32
// Converts UTF-8 to UTF-16 into a fixed buffer; longer texts are cut.
void toWide(const char* text, wchar_t* out, int capacity) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, out, capacity);
    if (n == 0) {
        out[capacity - 1] = L'\0';
    }
}
#endif
} // namespace

void setMessageSink(MessageSink sink, void* context) {
    gSink = sink;
    gSinkContext = context;
}

void showMessage(const char* caption, const char* text) {
    if (gSink != nullptr) {
        gSink(caption, text, gSinkContext);
        return;
    }
#ifdef _WIN32
    wchar_t wideCaption[128];
    wchar_t wideText[512];
    toWide(caption, wideCaption, 128);
    toWide(text, wideText, 512);
    // Topmost and brought to the foreground: the host's thread waits inside
    // this call, and a box hidden behind a full-screen host would leave it
    // looking frozen. Still a single OK button, no owner window. With no
    // owner, MB_SYSTEMMODAL is the plain modal box plus the topmost style;
    // Wine applies the topmost style only for it, not for MB_TOPMOST.
    MessageBoxW(nullptr, wideText, wideCaption,
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND);
#else
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
#endif
}

} // namespace lumorax
