// The train protection: sets ATSmaster.speedStep (0 stop, 1..5 increasing
// permitted speeds) from the signal aspect, the railway's beacons, the doors
// and, once per frame, the train's location. Drives panels 127 and 128.
#pragma once

#include <cstdint>

#include "plugin/HostRecords.h"

namespace lumorax {

class ATSmaster;
class EventQueue;
class OutputQueue;

constexpr int32_t kOwnProtectionMode = 6; // atsMode of the railway's own table

class AtsUnit {
  public:
    AtsUnit();

    // Step 2 of the vehicle set-up in SetVehicleSpec.
    void setUp(ATSmaster* master, int32_t cars, VehicleState* state, OutputQueue* output,
               EventQueue* events, int32_t* atsModeRef);
    void applyOwnAspect(int32_t aspect);
    void applyDefaultAspect(int32_t aspect);
    // reevaluateLocation without a pending point, m
    static constexpr double kNothingPending = 0.0;

    // Step 3 of the frame order of Elapse. Inline, since in most frames no
    // point is pending and the frame then pays only this test.
    void elapse() {
        if (reevaluateLocation > kNothingPending) {
            reevaluatePastPoint();
        }
    }
    void doorOpenedOwnMode();
    void resetLimit();
    void signalApproach(int32_t signal, float distance, int32_t kind);
    void limitBeacon(int32_t kind, double distance, int32_t signal);
    void setBeaconLamp(int32_t mode);
    void setPatternWarning(bool on);

    ATSmaster* master;          // not owned
    VehicleState* vehicleState; // not owned
    OutputQueue* output;        // not owned
    EventQueue* events;         // not owned
    int32_t* atsModeRef;        // not owned
    int32_t expectedPattern;
    int32_t patternWarningEventA;
    int32_t patternWarningEventB;
    bool patternMismatch;
    double reevaluateLocation; // m, 0.0 = nothing pending
    int32_t lastAspect;
    bool forcedStop;
    int32_t stopDelay;
    int32_t stopEventId;
    int32_t beaconLampEventA;
    int32_t beaconLampEventB;
    double speedLimit; // km/h
    bool limitMode;

  private:
    void reevaluatePastPoint();
};

} // namespace lumorax
