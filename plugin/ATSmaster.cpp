#include "plugin/ATSmaster.h"

#include <new>

namespace lumorax {

ATSmaster::ATSmaster()
    : speedStep(0), vehicleState(), eventQueue(), atsUnit(), monitor(), panelArray(nullptr),
      soundArray(nullptr), screenModeRef(nullptr), atsMode(kDefaultProtectionMode), outputQueue(),
      patternCheckArmed(false), keyPressStart(-1) {
    linkMembers();
}

// The owner never moves, so the sub-objects can be linked to it as soon as it
// is built: a host that calls an entry point before SetVehicleSpec meets
// valid links instead of null pointers. SetVehicleSpec sets the same links.
void ATSmaster::linkMembers() {
    monitor.master = this;
    monitor.vehicleState = &vehicleState;
    monitor.events = &eventQueue;
    monitor.output = &outputQueue;
    atsUnit.master = this;
    atsUnit.vehicleState = &vehicleState;
    atsUnit.output = &outputQueue;
    atsUnit.events = &eventQueue;
    atsUnit.atsModeRef = &atsMode;
    screenModeRef = &monitor.screenMode;
}

namespace {
// Built when the library is loaded, destroyed when it is unloaded; never moves,
// so the links the sub-objects keep into it stay valid.
ATSmaster gMaster;
} // namespace

ATSmaster& thePlugin() {
    return gMaster;
}

void resetPluginForTesting() {
    gMaster.~ATSmaster();
    new (&gMaster) ATSmaster();
}

// Between frames, before Initialize: links the sub-objects and queues the
// formation display for the next frame.
void ATSmaster::SetVehicleSpec(VehicleSpec spec) {
    monitor.setUp(&vehicleState, &eventQueue, this, &outputQueue);
    atsUnit.setUp(this, spec.cars, &vehicleState, &outputQueue, &eventQueue, &atsMode);
    monitor.setVehicleSpec(spec);
    screenModeRef = &monitor.screenMode;
}

// The host's brake mode is not used.
void ATSmaster::Initialize(int32_t /*mode*/) {
    monitor.initialize();
}

// One simulation frame. Each stage finishes before the next, and a later
// stage overrides an earlier one in the same slot.
Handles ATSmaster::Elapse(VehicleState state, int32_t* panel, int32_t* sound) {
    // 1. the host's state of this frame
    vehicleState = state;
    // 2. monitor lamps (direct), digits and messages (queued), per-car
    //    status, overspeed alarm
    monitor.elapse(panel, sound);
    // 3. protection: re-evaluation of the speed step past a signal
    atsUnit.elapse();
    // 4. the arrays of this frame
    panelArray = panel;
    soundArray = sound;
    // 5. due Events write the arrays or plug-in variables
    eventQueue.run(vehicleState.time, panel, sound);
    // 6. queued writes in order, then toggles
    outputQueue.flush(panel, sound);
    // 7. handle commands, after everything above has had its say
    return monitor.commandedHandles();
}

void ATSmaster::SetPower(int32_t notch) {
    monitor.setPower(notch);
}
void ATSmaster::SetBrake(int32_t notch) {
    monitor.setBrake(notch);
}
void ATSmaster::SetReverser(int32_t position) {
    monitor.setReverser(position);
}
void ATSmaster::HornBlow(int32_t /*type*/) {}
void ATSmaster::DoorOpen() {
    doorEvent(0, 0, true);
}
void ATSmaster::DoorClose() {
    doorEvent(1, 0, true);
}

} // namespace lumorax
