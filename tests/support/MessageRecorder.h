// Records the plug-in's modal messages through the core's message seam while
// it is alive, so a test can check which messages a call showed.
#pragma once

#include <string>
#include <vector>

#include "plugin/Messages.h"

namespace lumorax::testing {

struct RecordedMessage {
    std::string caption;
    std::string text;
};

class MessageRecorder {
  public:
    MessageRecorder() { setMessageSink(&MessageRecorder::record, this); }
    ~MessageRecorder() { setMessageSink(nullptr, nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<RecordedMessage> messages;

  private:
    static void record(const char* caption, const char* text, void* self) {
        static_cast<MessageRecorder*>(self)->messages.push_back({caption, text});
    }
};

} // namespace lumorax::testing
