// Modal messages of the plug-in: the "assertion error." report of the output
// queue, the unimplemented-beacon report and the switched-off debug messages.
// On Windows a MessageBoxW without owner window, topmost, in the foreground and
// with the error icon; elsewhere one line on stderr.
#pragma once

namespace lumorax {

// Shows a blocking message; caption and text are UTF-8.
void showMessage(const char* caption, const char* text);

// Test seam of the static core (not exported by the plug-in): while a sink is
// installed, messages go to it instead of the screen.
using MessageSink = void (*)(const char* caption, const char* text, void* context);
void setMessageSink(MessageSink sink, void* context);

#ifndef LUMORAX_DEBUG_MESSAGES
#define LUMORAX_DEBUG_MESSAGES 0
#endif
// Off in the delivered builds; the cmake option LUMORAX_DEBUG_MESSAGES turns it on.
constexpr bool kDebugMessages = LUMORAX_DEBUG_MESSAGES != 0;

// The entry points' debug message, caption "debug message".
inline void debugMessage(const char* text) {
    if (kDebugMessages) {
        showMessage("debug message", text);
    }
}

} // namespace lumorax
