// Panel and sound writes decided between frames or during a frame, applied in
// one pass at the end of Elapse so that they win over the frame's direct and
// Event writes. Slot codes: 0..255 panel, 500..755 sound (500 + n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/ToggleSwitchEvent.h"
#include "output/WriteList.h"
#include "plugin/HostRecords.h"

namespace lumorax {

constexpr int32_t kSoundCodeBase = 500;  // slot code of sound slot 0
constexpr int32_t kInvalidSlotCode = -1; // a refused slot, reported at the flush

// The host's sound commands, the values written into sound slots.
constexpr int32_t kSoundStop = -10000;
constexpr int32_t kSoundLoop = 0;
constexpr int32_t kSoundPlayOnce = 1;

class OutputQueue {
  public:
    // Callers pass panel slots 0..255; any other slot is refused at the flush
    // with the "assertion error." message and writes nothing.
    void setPanel(int32_t slot, int32_t value) { writes.push_back(panelWrite(slot, value)); }
    // Callers pass sound slots 0..255 and the host's sound commands.
    void setSound(int32_t slot, int32_t value) {
        writes.push_back(
            QueuedWrite{inHostArray(slot) ? slot + kSoundCodeBase : kInvalidSlotCode, value});
    }
    // A panel write with its code checked as setPanel checks it, for a run
    // that a caller keeps and queues whole with setPanels.
    static constexpr QueuedWrite panelWrite(int32_t slot, int32_t value) {
        return QueuedWrite{inHostArray(slot) ? slot : kInvalidSlotCode, value};
    }
    // The writes of `run` in its order, as if each went through setPanel.
    // Called every frame by the monitor's digit displays, which keep their
    // writes between frames and change only the digits that change.
    template <size_t N> void setPanels(const QueuedWrite (&run)[N]) { writes.append(run); }
    void toggle(int32_t slot, int32_t valueA, int32_t valueB);
    // Called only by Elapse with the frame's arrays; allocates nothing. Every
    // code was checked when it was queued: it names a host slot, or it is the
    // refusal marker. Inline, so the frame's few writes cost no call.
    void flush(int32_t* panel, int32_t* sound) {
        for (const QueuedWrite& w : writes) {
            // Panel writes first: the most of every frame, one test each.
            if (inHostArray(w.code)) {
                panel[w.code] = w.value;
            } else if (w.code >= kSoundCodeBase) {
                sound[w.code - kSoundCodeBase] = w.value;
            } else {
                refuse();
            }
        }
        writes.clear();
        if (!toggles.empty()) {
            applyToggles(panel);
        }
    }

    bool empty() const { return writes.empty() && toggles.empty(); }

    WriteList writes; // in the order queued
    std::vector<toggleSwitchEvent> toggles;

  private:
    // The "assertion error." message of a refused write.
    static void refuse();
    // Every toggle in the order queued, after the plain writes; then none are left.
    void applyToggles(int32_t* panel);
    // One unsigned comparison: a negative slot wraps round to a large one.
    static constexpr bool inHostArray(int32_t slot) {
        return static_cast<uint32_t>(slot) < static_cast<uint32_t>(kHostSlotCount);
    }
};

} // namespace lumorax
