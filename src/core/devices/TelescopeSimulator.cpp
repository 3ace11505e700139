/*
 * Simulates a telescope mount by keeping a position, a target and a few state flags, and writes
 * what happens to a short log for an optional view. Commands arrive through PostCode, StartGoto
 * and SyncTo; TimerGotoTimer then carries the motion on. Manual moves are integrated over measured
 * time, whereas a GOTO advances by a fixed step per tick. The process holds at most one simulator,
 * and the view maker and random source are read only when it is created, so they must be installed
 * before that.
 */
#include "devices/TelescopeSimulator.h"

#include "base/Random.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

constexpr uint32_t kSimFlipMs = 15000;

std::unique_ptr<TTelescopeSimulator>& SimulatorSlot()
{
    static std::unique_ptr<TTelescopeSimulator> simulator;
    return simulator;
}

double ProcessRandom()
{
    double r = 0.0;
    RandomUniforms(&r, 1);
    return r;
}

// Moves Value towards Target by at most Step.
double SimApproach(double value, double target, double step)
{
    // Returning the target itself, not a sum, avoids overshoot and gives the exact equality by
    // which TimerGotoTimer recognises arrival.
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

std::string SimFocusWord(int32_t code)
{
    static constexpr const char* words[] = {"In", "Out", "Stop", "Fast", "Slow", "", "", ""};
    // The mask keeps any code inside the eight entries: 9 reads as 1, "Out", and 5 gives an empty
    // word.
    return words[code & 7];
}

std::string SimBumpLetter(int32_t direction)
{
    switch (direction) {
    case 1:
        return "W";
    case 2:
        return "E";
    case 4:
        return "N";
    case 8:
        return "S";
    default:
        return " ";
    }
}

} // namespace

TTelescopeSimulator::TTelescopeSimulator(std::function<double()> random) : Random(std::move(random))
{
    // Must precede FormCreate, which draws the start position from Random.
    if (!Random) Random = ProcessRandom;
    FormCreate();
}

void TTelescopeSimulator::FormCreate()
{
    const std::string date = vcl::FormatDateTime("d m", NowLocal());
    const int32_t day = std::atoi(date.c_str());
    const int32_t month = std::atoi(date.c_str() + date.find(' ') + 1);
    // On 15 March with a random value of 0.5 this gives 1 + 6 + 0.5 + 2 = 9.5 hours. The largest
    // sum stays below 30, so subtracting 24 once is enough.
    PositionRa = day / 15.0 + month * 2.0 + Random() + 2.0;
    if (PositionRa >= 24.0) PositionRa -= 24.0;
    // Gives whole steps 0 to 54, so the declination starts between -15 and just under 40 degrees;
    // the cap covers a random source that returns 1.
    const int32_t k = std::min(static_cast<int32_t>(Random() * 55.0), 54);
    PositionDec = k - 15.0 + Random();
    TargetRa = PositionRa;
    TargetDec = PositionDec;
    GotoRunning = false;
    Tracking = true;
    Parked = false;
    AtHome = false;
    Connected = false;
    Flipping = false;
    FlipStart = 0;
    MoveBits = 0;
    SpeedIndex = 0;
    DisplayCounter = 4;
    GotoFactor = 1.0;
    ShowPosition();
    AddLogLine("Power on");
}

// Rotating moves the oldest line into the last slot, where the new text overwrites it.
void TTelescopeSimulator::AddLogLine(const std::string& text)
{
    // Consecutive pulses share the newest line.
    if (Lines[6].find("ulse") == std::string::npos)
        std::rotate(Lines.begin(), Lines.begin() + 1, Lines.end());
    Lines[6] = "  " + vcl::FormatDateTime("hh:nn:ss", NowLocal()) + "  " + text;
    Changed();
}

void TTelescopeSimulator::ShowPosition()
{
    // Holds a pulse text on display: SimMove sets the counter to 0, and the position returns on
    // the fourth tick after it, about 0.8 s later.
    if (DisplayCounter <= 3) return;
    PositionText = RAToTextS1(PositionRa * 15.0) + "  " + DecToTextS0(PositionDec);
    Changed();
}

void TTelescopeSimulator::IntegrateMove()
{
    const uint32_t now = platform::TickCount();
    // Unsigned subtraction stays right when the tick count wraps. Restarting MoveStart at every
    // call means each stretch of time is added once; at speed index 3, 200 ms move the mount by
    // about 0.31 degrees.
    const uint32_t elapsed = now - MoveStart;
    MoveStart = now;
    const double d =
        static_cast<double>(SimSpeedTable[static_cast<size_t>(SpeedIndex & 3)]) * elapsed / 1000.0;
    if (MoveBits & 4) PositionDec += d;
    if (MoveBits & 8) PositionDec -= d;
    if (MoveBits & 2) PositionRa += d / 15.0;
    if (MoveBits & 1) PositionRa -= d / 15.0;
    ShowPosition();
}

void TTelescopeSimulator::StartGoto(double ra, double dec)
{
    double e = std::fabs(ra - PositionRa) * 15.0;
    // Takes the shorter way round the circle for the distance: 23 h to 1 h is 330 degrees, counted
    // as 30.
    if (e > 180.0) e = 360.0 - e;
    const double distance = std::clamp(std::max(std::fabs(dec - PositionDec), e), 0.1, 90.0);
    // Longer slews run faster, with a factor from 0.505 to 5. For 20 degrees it is 1.5, about 0.35
    // degrees per tick, so a declination slew of that length takes 58 ticks or 11.6 s.
    GotoFactor = distance / 20.0 + 0.5;
    TargetRa = ra;
    TargetDec = dec;
    AddLogLine("Goto " + RADecToText(ra * 15.0, dec));
    GotoRunning = true;
    AtHome = false;
}

void TTelescopeSimulator::SyncTo(double ra, double dec)
{
    PositionRa = ra;
    PositionDec = dec;
    AddLogLine("SyncTo " + RADecToText(ra * 15.0, dec));
    ShowPosition();
}

void TTelescopeSimulator::PostCode(int32_t code, int32_t value)
{
    switch (code) {
    case SimConnect:
        Connected = true;
        AddLogLine("Connected");
        AddLogLine("Start tracking");
        break;
    case SimDisconnect:
        // All motion is cleared so that a reconnect does not resume it; Tracking, Parked and
        // AtHome keep their values.
        GotoRunning = false;
        Connected = false;
        Flipping = false;
        FlipStart = 0;
        MoveBits = 0;
        AddLogLine("Disconnected");
        break;
    case SimMove: {
        std::string letters;
        // Bits combine in this order, so 5 (4 + 1) reads "NW".
        for (const auto& [bit, letter] : {std::pair{4, "N"}, {8, "S"}, {1, "W"}, {2, "E"}})
            if (value & bit) letters += letter;
        if (!letters.empty()) {
            PositionText = "Pulse  " + letters;
            Changed(true);
            AddLogLine("Pulse  " + letters);
            DisplayCounter = 0;
        }
        if (value != 0) {
            MoveBits = value;
            MoveStart = platform::TickCount();
        } else if (MoveBits != 0) {
            // Must run before the bits are cleared, or the motion since the last tick would be
            // lost.
            IntegrateMove();
            MoveBits = 0;
        }
        break;
    }
    case SimSpeed:
        // Speeds come in counted from 1, so 1 to 4 select table entries 0 to 3.
        SpeedIndex = (value - 1) & 3;
        AddLogLine("Speed " + std::to_string(value));
        break;
    case SimResync:
        PositionRa = TargetRa;
        PositionDec = TargetDec;
        IntegrateMove();
        AddLogLine("Resync last GOTO");
        break;
    case SimFocus:
        AddLogLine("Focus " + SimFocusWord(value));
        break;
    case SimGotoStop:
        // The target is kept, so a later SimResync can still jump to it.
        GotoRunning = false;
        Flipping = false;
        FlipStart = 0;
        IntegrateMove();
        AddLogLine("Goto stopped");
        break;
    // Only the first of repeated park codes saves the tracking; a second would store the false
    // that parking itself has set.
    case SimPark:
        GotoRunning = false;
        // A parked mount stands still; unparked, it tracks again if it
        // tracked before.
        if (!Parked) TrackingBeforePark = Tracking;
        Parked = true;
        Tracking = false;
        AddLogLine("Park");
        break;
    case SimUnpark:
        if (Parked) Tracking = TrackingBeforePark;
        Parked = false;
        AtHome = false;
        AddLogLine("Unpark");
        break;
    case SimTrackingOn:
        Tracking = true;
        // Given while parked, it is what the mount does once unparked.
        TrackingBeforePark = true;
        AddLogLine("Start tracking");
        break;
    case SimTrackingOff:
        Tracking = false;
        TrackingBeforePark = false;
        AddLogLine("Stop tracking");
        break;
    case SimSyncTo:
        AddLogLine("Sync to");
        break;
    case SimAOBump:
        AddLogLine("AO Bump " + SimBumpLetter(value));
        break;
    case SimPierSide:
        // Only a change of side starts a flip; the same side is merely logged. The side lives in
        // the global options, so it outlasts this simulator.
        if (value != GlobalOptions.Debug.SideOfPier) {
            GotoRunning = true;
            Flipping = true;
            FlipStart = platform::TickCount();
            GlobalOptions.Debug.SideOfPier = value;
        }
        AddLogLine("PierSide " + std::to_string(value));
        break;
    case SimHome:
        GotoRunning = false;
        AtHome = true;
        AddLogLine("Home");
        // Blocks the caller for three seconds, after AtHome and the log line are already set.
        platform::SleepMs(3000);
        break;
    default:
        break;
    }
}

void TTelescopeSimulator::TimerGotoTimer()
{
    if (!Visible() && !Connected) return;
    if (MoveBits != 0) IntegrateMove();
    if (++DisplayCounter == 4) ShowPosition();
    if (GotoRunning) {
        const double step = 1.55793 / 6.6666 * GotoFactor;
        PositionRa = SimApproach(PositionRa, TargetRa, step / 15.0);
        PositionDec = SimApproach(PositionDec, TargetDec, step);
        const uint32_t sinceFlip =
            static_cast<uint32_t>(std::abs(static_cast<int32_t>(platform::TickCount() - FlipStart)));
        // Arrival alone does not end a flip: a mount on target after 11 s stays in GotoRunning
        // until the first tick past 15 s.
        if (PositionRa == TargetRa && PositionDec == TargetDec && (!Flipping || sinceFlip > kSimFlipMs)) {
            GotoRunning = false;
            Flipping = false;
            FlipStart = 0;
            AddLogLine("Goto completed");
        }
    }
    ShowPosition();
}

void TTelescopeSimulator::LabRaDecMouseDown()
{
    if (!GotoRunning) return;
    PositionRa = TargetRa;
    PositionDec = TargetDec;
}

std::function<std::unique_ptr<ITelSimuView>(TTelescopeSimulator&)>& TelSimuViewMaker()
{
    static std::function<std::unique_ptr<ITelSimuView>(TTelescopeSimulator&)> maker;
    return maker;
}

std::function<double()>& TelSimuRandom()
{
    static std::function<double()> random;
    return random;
}

TTelescopeSimulator* TelescopeSimulatorWindow()
{
    return SimulatorSlot().get();
}

TTelescopeSimulator& CreateTelescopeSimulatorWindow()
{
    auto& slot = SimulatorSlot();
    if (!slot) {
        slot = std::make_unique<TTelescopeSimulator>(TelSimuRandom());
        // The view is attached after construction, so FormCreate's notifications reach nobody, but
        // the maker receives a simulator whose texts are already filled.
        if (TelSimuViewMaker()) slot->View = TelSimuViewMaker()(*slot);
    }
    return *slot;
}

// Pointers and references obtained earlier dangle after this call.
void ReleaseTelescopeSimulatorWindow()
{
    SimulatorSlot().reset();
}

} // namespace ov
