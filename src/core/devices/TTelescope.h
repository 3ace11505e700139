#pragma once

#include "devices/TSerialPort.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// Capability codes, the argument of TTelescope::Can.
enum TTelescopeCapability : uint8_t
{
    CanGoto = 0,
    CanInterprocess = 1,
    CanReadCoordinates = 2,
    CanChooseSpeed = 3,
    CanSync = 4,
    CanActiveOptics = 5,
    CanTracking = 6,
    CanPark = 7,
    CanMeridianFlip = 8,
    CanFindHome = 9,
};

// Guide-rate kinds of SetGuideRate: 1 guide, 2 centre, 3 find, 4 slew.
// Focuser motion codes of FocuserMotion: 16 in, 17 out, 18 stop, 19 fast, 20 slow.
// Sides of pier: -1 unknown, 0 east, 1 west.

// The reads of the routine status polls, made on a thread of their own over
// a transport of their own, so that a mount that does not answer holds no
// window. One poll at a time uses a reader; the answers are the driver's.
class TMountStatusReader
{
public:
    virtual ~TMountStatusReader() = default;
    // While set and true, a read in flight ends (within about a second) as
    // a failed read.
    virtual void SetStop(const std::atomic<bool>* stop) = 0;
    virtual int32_t AtPark() = 0;
    virtual std::optional<bool> ReadSlewing() = 0;
    virtual bool ReadRaDec(double& ra, double& dec) = 0;
    virtual bool ReadAltAz(double& az, double& alt) = 0;
    virtual int32_t ReadTracking() = 0;
    virtual bool AtHome() = 0;
    // The Park & Tracking panel's tracking switch, sent on the reader's
    // connection as the driver sends it; false when it failed (or the mount
    // cannot set its tracking).
    virtual bool WriteTracking(bool on) = 0;
    // The driver's CanKnown, asked on the reader's connection.
    virtual std::optional<bool> CanKnown(uint8_t code) = 0;
};

// The abstract mount (or guide-port) driver: one class per protocol. Units:
// right ascension in hours, declination, azimuth and altitude in degrees
// (azimuth first in a pair), durations in milliseconds (negative: until
// StopAll), dates as UTC Julian dates. No operation raises; failures are
// false, -1 or an empty text. The operations keep the order of the
// program's driver table; the first eleven have no default.
class TTelescope
{
public:
    TTelescope() = default;
    virtual ~TTelescope() = default;
    TTelescope(const TTelescope&) = delete;
    TTelescope& operator=(const TTelescope&) = delete;

    virtual bool Connect(int32_t port, bool interactive, bool star2000) = 0;
    virtual void Disconnect() = 0;
    virtual void MoveWest(int32_t ms) = 0;
    virtual void MoveEast(int32_t ms) = 0;
    virtual void MoveNorth(int32_t ms) = 0;
    virtual void MoveSouth(int32_t ms) = 0;
    virtual void MoveNorthEast(int32_t ms) = 0;
    virtual void MoveSouthEast(int32_t ms) = 0;
    virtual void MoveNorthWest(int32_t ms) = 0;
    virtual void MoveSouthWest(int32_t ms) = 0;
    virtual void StopAll() = 0;
    virtual void SetGuideRate(int32_t kind);
    virtual bool Can(uint8_t code);
    // Can as far as the mount has told it: empty while a capability the
    // answer rests on could not be read (each call asks it again). Can
    // counts such a one as the driver's default.
    virtual std::optional<bool> CanKnown(uint8_t code) { return Can(code); }
    virtual bool ReadRaDec(double& ra, double& dec);
    virtual bool ReadAltAz(double& az, double& alt);
    virtual bool Goto(double ra, double dec);
    virtual bool GotoAltAz(double az, double alt);
    virtual bool IsSlewing();
    // Whether the mount still slews; empty when it cannot be told (a failed
    // read, a silent link): an unknown state is not the end of a slew.
    virtual std::optional<bool> ReadSlewing() { return IsSlewing(); }
    virtual void SyncToTarget();
    // False when the mount refused the sync or could not be told (a
    // mount that cannot sync refuses).
    virtual bool Sync(double ra, double dec);
    virtual void AbortSlew();
    virtual void FocuserMotion(int32_t code);
    // Slow: the window's "Fast" box is clear. Nobody uses the result.
    virtual bool AOCenter(bool slow);
    // X and Y from -1 to 1.
    virtual bool AOPosition(double& x, double& y);
    virtual void AOSetPosition(double x, double y);
    virtual void CommandSend(const std::string& text);
    virtual std::string CommandReply();
    virtual bool Park();
    virtual bool Unpark();
    // -1 unknown, 0 no, 1 yes.
    virtual int32_t AtPark();
    virtual bool FindHome();
    virtual bool AtHome();
    virtual void TrackingOff();
    virtual void TrackingOn();
    // -1 unknown, 0 off, 1 on.
    virtual int32_t ReadTracking();
    virtual void SetupDialog();
    virtual int32_t ReadSideOfPier();
    virtual bool SetSideOfPier(int32_t side);
    virtual double MountUtcJD();
    virtual bool SetRaRate(double rate);
    virtual bool SetDecRate(double rate);
    // A reader of this mount's status for another thread; null when the
    // mount can be read only here (a serial link has one reader).
    virtual std::shared_ptr<TMountStatusReader> StatusReader() { return nullptr; }

    // Sets the port of SerialPort to PortNumber and opens it; when that
    // fails and Interactive, the "Serial port not found or busy" box.
    bool OpenSerial(bool interactive);
    // The start-up sequence of the Star2000 interface box on the open port.
    void ResetRelayBox();

    // The number given to Connect: 1..16 COM1..COM16, 17..19 the parallel ports.
    int32_t PortNumber = 0;
    TSerialPort SerialPort;
    // Set by the telescope window around one move: a mount bump made through
    // an active-optics unit, or an autoguiding pulse. Drivers that honour
    // them clear them after the move.
    bool BumpMove = false;
    bool GuidePulse = false;
    // Set by a driver that can tell when the last move it was asked for went
    // nowhere: refused or not answered by the mount, or a mount that cannot
    // move that way; cleared by its next move. Drivers that cannot tell leave
    // it false.
    bool MoveFailed = false;
    // The ASCOM driver shows its chooser on an interactive connect.
    bool UseChooser = true;
};

// The drivers' fixed waits: sleeps Ms on the installed clock when positive.
void DriverWait(int32_t ms);

// The larger of the RA and Dec separations in degrees, RA taken the short
// way round.
double AngularSeparationMax(double ra1, double ra2, double dec1, double dec2);

} // namespace ov
