// State of the cab's train information monitor and of the cab equipment it
// shows: formation and per-car status, clock, distance counter, station
// messages, overspeed alarm, handles, keys, menus, stop list and doors.
// ATSmaster owns exactly one MonitorUnit by value; it is never rebuilt while
// the host runs. Its operations are implemented by concept:
//   monitor/MonitorUnit.cpp      construction, Initialize, bit sets
//   monitor/Formation.cpp        vehicle set-up and formation display
//   monitor/StationTable.cpp     the fixed station positions
//   monitor/MonitorRefresh.cpp   per-frame lamps, clock, distance, messages
//   monitor/CarStatus.cpp        per-car status animation
//   monitor/SpeedAlarm.cpp       overspeed alarm
//   plugin/HandleCommands.cpp    brake and power commands
//   controls/KeyDispatch.cpp     door-cut switch
//   controls/MonitorMenus.cpp    door-control screen and setting menu
//   controls/CabSwitches.cpp     standby, acknowledgement, lamp, chime, handles
//   controls/StopSequence.cpp    stop list, route change, door lamps
//   protection/Doors.cpp         the door routine
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "monitor/MonitorRefresh.h"
#include "plugin/HostRecords.h"

namespace lumorax {

class ATSmaster;
class EventQueue;
class OutputQueue;

constexpr int32_t kStationCount = 256;   // station numbers 0..255
constexpr uint32_t kDefaultSeed = 5489u; // mt19937's default seed
constexpr int32_t kRouteReserve = 64;    // entries reserved at Initialize

class MonitorUnit {
  public:
    MonitorUnit();

    // --- set-up, called from SetVehicleSpec and Initialize (between frames)
    void setUp(VehicleState* vehicleState, EventQueue* events, ATSmaster* master,
               OutputQueue* output);
    void loadStationPositions();
    void setVehicleSpec(VehicleSpec spec);
    void initialize();

    // --- per frame, inside Elapse (first of all per-frame work); elapse runs
    //     the lamps, clock, distance counter and station messages itself
    //     (monitor/MonitorRefresh.cpp) and calls these
    void elapse(int32_t* panel, int32_t* sound);
    void updateCarStatus();
    void checkSpeedAlarm();
    void checkAcknowledgedAlarm();

    // --- handle commands, read at the end of Elapse
    int32_t commandedBrake() const;
    int32_t commandedPower() const;
    Handles commandedHandles() const; // the two above, the reverser and no constant speed

    // --- keys, menus and cab switches, between frames
    void toggleDoorCut();
    void doorControlKey(int32_t key);
    void openSettingMenu();
    void settingMenuKey(int32_t key);
    void closeSettingMenu();
    void setDisplayStandby(bool on);
    void acknowledgeAlarm();
    void toggleSwitchLamp();
    void chime(int32_t time);
    void setPower(int32_t notch);
    void setBrake(int32_t notch);
    void setReverser(int32_t position);

    // --- stop sequence and doors, between frames
    void advanceStop();
    void applyRouteChange();
    int32_t scheduleDoorLamps(int32_t closing, int32_t side, int32_t time);
    double stopDistance() const;
    void doorRoutine(int32_t closing, int32_t time, bool chime);

    // Position of a station number in m; a number outside 0..255 counts as
    // one without a station (position 0), so it never reads past the table.
    int32_t stationAt(int32_t number) const;

    // --- bit sets on doorsClosedBits: bits 0..31; any other n leaves the value
    //     as it is and tests false
    static int32_t packBits(std::initializer_list<bool> bits);
    static int32_t setBit(int32_t value, int32_t n, int32_t bit);
    static bool testBit(int32_t value, int32_t n);

    // Fields, in declaration order.
    ATSmaster* master;          // not owned
    VehicleState* vehicleState; // not owned
    EventQueue* events;         // not owned
    OutputQueue* output;        // not owned
    int32_t* panel;             // host's panel array of the current frame
    int32_t* sound;             // host's sound array of the current frame
    int32_t powerCommand;
    int32_t brakeHandle;
    int32_t brakeNotches;
    int32_t reverserHandle;
    int32_t cars;
    bool speedAlarm;
    double alarmReleaseSpeed; // km/h
    int32_t menuCursor;
    int32_t menuBlinkEventA;
    int32_t menuBlinkEventB;
    bool alarmAcknowledged;
    double lastCurrent; // A
    bool displayStandby;
    int32_t screenMode;
    std::vector<int32_t> route;
    std::vector<int32_t> pendingRoute;
    std::mt19937 rng;
    double distanceOrigin;  // m
    int32_t carStatusStamp; // ms
    int32_t pendingDisplayA;
    int32_t pendingDisplayB;
    int32_t previousStation;
    int32_t nextStation;
    bool routeChangePending;
    int32_t openSideCode;
    int32_t closeSideCode;
    bool departureShown;
    bool switchLampOn;
    int32_t doorsClosedBits;
    int32_t menuOption;
    double announceLocation;                // m
    int32_t stationPosition[kStationCount]; // m
    uint8_t doorCut;
    uint8_t driverDoorControl;
    int32_t chimeCounter;
    int32_t doorSoundEvent;
    bool sidesSwapped;
    // hours tens, hours units, minutes tens, minutes units
    refresh::DigitMemo<4> clockDigits = refresh::clockMemo();
    // tens of km, km, hundreds of m
    refresh::DistanceMemo distanceDigits = refresh::distanceMemo();
};

} // namespace lumorax
