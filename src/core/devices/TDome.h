#pragma once

#include "base/TickTimer.h"
#include "devices/TDeviceDriver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// Shutter states as ASCOM defines them.
constexpr int32_t ShutterOpen = 0;
constexpr int32_t ShutterClosed = 1;
constexpr int32_t ShutterOpening = 2;
constexpr int32_t ShutterClosing = 3;
constexpr int32_t ShutterError = 4;

// Why an ASCOM dome did not connect, or did not tell whether it moves.
inline constexpr const char* kAscomDomeNotResponding = "ASCOM dome is not responding.";

// What the dome window's timer shows, as the facade would read it: nothing
// of a dome that says it is not connected (Connected false), a shutter of
// ShutterError when it cannot be read, and no Azimuth or Slewing when the
// dome could not tell them.
struct TDomeStatus
{
    bool Connected = false;
    int32_t Shutter = ShutterError;
    std::optional<double> Azimuth = 0.0;
    bool Slaved = false;
    bool AtHome = false;
    bool AtPark = false;
    std::optional<bool> Slewing = false;
};

// The reads of the dome window's timer, made on a thread of their own over
// a transport of their own, so that a dome that does not answer holds no
// window. One poll at a time uses a reader.
class TDomeStatusReader
{
public:
    virtual ~TDomeStatusReader() = default;
    // While set and true, a read in flight ends (within about a second) as
    // a failed read.
    virtual void SetStop(const std::atomic<bool>* stop) = 0;
    virtual TDomeStatus Read() = 0;
};

// A dome: shutter, azimuth, home and park, and slaving to the mount.
class TDome : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual bool Connected() = 0;
    virtual void SetupDialog() = 0;
    virtual bool OpenShutter() = 0;
    virtual bool CloseShutter() = 0;
    virtual int32_t ShutterStatus() = 0;
    virtual void SlewToAzimuth(double azimuth) = 0;
    virtual bool FindHome() = 0;
    virtual bool AtHome() = 0;
    virtual bool Park() = 0;
    virtual bool AtPark() = 0;
    virtual bool Slewing() = 0;
    // Whether the dome slews; empty when it cannot tell (a failed read): an
    // unknown state is not a dome that stopped.
    virtual std::optional<bool> ReadSlewing() { return Slewing(); }
    virtual double Azimuth() = 0;
    // The azimuth; empty when the dome did not tell it (a failed read).
    virtual std::optional<double> ReadAzimuth() { return Azimuth(); }
    virtual bool SetSlaved(bool on) = 0;
    virtual bool Slaved() = 0;
    virtual void SyncToAzimuth(double azimuth) = 0;
    virtual std::string Name() = 0;
    // A reader of this dome for another thread; null when it can be read
    // only here.
    virtual std::shared_ptr<TDomeStatusReader> StatusReader() { return nullptr; }
};

// A dome in memory. It starts open at azimuth 0; the shutter takes 3.3 s to
// open or close, home, park and sync report slewing for 3 s, a slew to an
// azimuth and slaving arrive at once.
class TSimulatorDome final : public TDome
{
public:
    static constexpr uint32_t kShutterMs = 3300;
    static constexpr uint32_t kMotionMs = 3000;

    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    bool Connected() override { return true; }
    void SetupDialog() override {}
    bool OpenShutter() override;
    bool CloseShutter() override;
    int32_t ShutterStatus() override;
    void SlewToAzimuth(double azimuth) override { azimuth_ = azimuth; }
    bool FindHome() override;
    bool AtHome() override { return azimuth_ == 0.0; }
    bool Park() override;
    bool AtPark() override { return azimuth_ == 0.0; }
    bool Slewing() override;
    double Azimuth() override { return azimuth_; }
    bool SetSlaved(bool on) override;
    bool Slaved() override { return slaved_; }
    void SyncToAzimuth(double azimuth) override;
    std::string Name() override { return "Orvetica.Dome.Simulator"; }

private:
    void MoveShutter(int32_t state);
    void StartMotion(double azimuth);

    double azimuth_ = 0.0;
    int32_t shutter_ = ShutterOpen;
    bool slaved_ = false;
    // Started by the last home, park or sync, and by the last shutter change;
    // none until the first, so a dome that never moved never reports moving.
    std::optional<TTickTimer> motion_;
    std::optional<TTickTimer> shutterChange_;
};

// A dome reached through its ASCOM (Alpaca) driver. Connected and
// SetupDialog raise when the device fails; the other members give their
// default (Slaved false), some with an error line.
class TAscomDome final : public TDome
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    bool Connected() override;
    void SetupDialog() override;
    bool OpenShutter() override;
    bool CloseShutter() override;
    // 4 (error) when it cannot be read.
    int32_t ShutterStatus() override;
    void SlewToAzimuth(double azimuth) override;
    // Both un-slave the dome first.
    bool FindHome() override;
    bool AtHome() override;
    bool Park() override;
    bool AtPark() override;
    // False, with an error line, when it cannot be read.
    bool Slewing() override;
    std::optional<bool> ReadSlewing() override;
    double Azimuth() override;
    std::optional<double> ReadAzimuth() override;
    bool SetSlaved(bool on) override;
    bool Slaved() override;
    void SyncToAzimuth(double azimuth) override;
    std::string Name() override { return ProgId; }
    // Its own connection to the same device.
    std::shared_ptr<TDomeStatusReader> StatusReader() override;

private:
    // Member called without parameters; false when it failed.
    bool Call(const char* member);
    bool ReadBool(const char* member);
    // Slaved := false when the dome can be slaved and is; a failure writes
    // FailureLine and goes on.
    void Unslave(const char* failureLine);
};

// The driver of a kind index: 0 simulator, 1 ASCOM; none for any other.
std::unique_ptr<TDome> MakeDome(int32_t kind);

} // namespace ov
