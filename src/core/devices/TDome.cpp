/*
 * Drives an observatory dome, either simulated in memory from elapsed time or reached through an
 * ASCOM driver object; MakeDome picks which. Most ASCOM calls go through AscomGuarded, which turns
 * a failure into false, so each member picks its own fallback and decides whether to log;
 * Connected and SetupDialog let the failure out instead. A status poll on another thread uses a
 * reader with a driver object of its own, so it does not share the one that carries the dome's
 * commands.
 */
#include "devices/TDome.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"

namespace ov {

namespace {

// The chooser and a ProgID of no dome fail alike.
constexpr TAscomDeviceKind kAscomDomeKind{
    "Dome", "dome", "ASCOM dome not found.", "ASCOM dome not found.", kAscomDomeNotResponding, LogDome};

void DomeError(const char* text)
{
    LogWrite(LogDome, text, true);
}

} // namespace

// The simulator.

bool TSimulatorDome::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    // Drops a motion still being timed, so a fresh connect does not report slewing. Azimuth,
    // slaving and the shutter with its timer carry over from before.
    motion_.reset();
    return true;
}

void TSimulatorDome::MoveShutter(int32_t state)
{
    // Only a change of target starts the clock: repeating OpenShutter while the shutter opens does
    // not prolong it, and reversing halfway takes the full time again.
    if (shutter_ != state) {
        shutterChange_.emplace();
        shutterChange_->Start(nullptr);
    }
    shutter_ = state;
}

bool TSimulatorDome::OpenShutter()
{
    MoveShutter(ShutterOpen);
    return true;
}

bool TSimulatorDome::CloseShutter()
{
    MoveShutter(ShutterClosed);
    return true;
}

int32_t TSimulatorDome::ShutterStatus()
{
    // shutter_ already holds the target, so it tells the direction: 1000 ms after CloseShutter
    // this answers ShutterClosing, from 3300 ms on ShutterClosed.
    if (shutterChange_ && shutterChange_->Elapsed() < kShutterMs)
        return shutter_ == ShutterOpen ? ShutterOpening : ShutterClosing;
    return shutter_;
}

void TSimulatorDome::StartMotion(double azimuth)
{
    // The target is taken at once and only Slewing is delayed, so after Park both AtPark and
    // Slewing are true for 3 seconds.
    azimuth_ = azimuth;
    motion_.emplace();
    motion_->Start(nullptr);
}

bool TSimulatorDome::FindHome()
{
    StartMotion(0.0);
    return true;
}

bool TSimulatorDome::Park()
{
    StartMotion(0.0);
    return true;
}

bool TSimulatorDome::Slewing()
{
    return motion_ && motion_->Elapsed() < kMotionMs;
}

bool TSimulatorDome::SetSlaved(bool on)
{
    slaved_ = on;
    // Every call shifts the azimuth, whether On is true or false, and starts no motion timer: from
    // 0 it becomes 1, and AtHome and AtPark turn false.
    azimuth_ += 1.0;
    return true;
}

void TSimulatorDome::SyncToAzimuth(double azimuth)
{
    StartMotion(azimuth);
}

// The ASCOM driver.

bool TAscomDome::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomDomeKind, progId, direct);
}

void TAscomDome::Disconnect()
{
    // The driver object is gone either way; false only means that the device could not be told.
    if (!AscomDisconnectDevice(*this)) DomeError("ASCOM exception during disconnection");
}

bool TAscomDome::Connected()
{
    bool connected = false;
    // The failure is passed on, so a caller can tell a dome that does not answer from one that
    // says it is not connected.
    AscomUnguarded(*this, [&](TAscomDriver& d) { connected = d.GetBool("Connected"); });
    return connected;
}

void TAscomDome::SetupDialog()
{
    AscomSetupDialog(*this);
}

bool TAscomDome::Call(const char* member)
{
    return AscomGuarded(*this, [&](TAscomDriver& d) { d.Put(member); });
}

bool TAscomDome::ReadBool(const char* member)
{
    bool value = false;
    // A failed read and a true answer of false look the same to the caller, and neither is logged
    // here.
    return AscomGuarded(*this, [&](TAscomDriver& d) { value = d.GetBool(member); }) && value;
}

bool TAscomDome::OpenShutter()
{
    return Call("OpenShutter");
}

bool TAscomDome::CloseShutter()
{
    return Call("CloseShutter");
}

int32_t TAscomDome::ShutterStatus()
{
    int32_t status = ShutterError;
    if (!AscomGuarded(*this, [&](TAscomDriver& d) { status = d.GetInt("ShutterStatus"); }))
        return ShutterError;
    return status;
}

void TAscomDome::SlewToAzimuth(double azimuth)
{
    if (!AscomGuarded(*this, [&](TAscomDriver& d) {
            d.Put("SlewToAzimuth", {{"Azimuth", AlpacaNumber(azimuth)}});
        }))
        DomeError("ASCOM exception while SlewToAzimuth()");
}

void TAscomDome::Unslave(const char* failureLine)
{
    const bool done = AscomGuarded(*this, [](TAscomDriver& d) {
        // Slaved is read only when CanSlave is true, and written only when it is set. A failure of
        // any of the three requests ends the step with a single log line.
        if (d.GetBool("CanSlave") && d.GetBool("Slaved")) d.Put("Slaved", {{"Slaved", AlpacaBool(false)}});
    });
    if (!done) DomeError(failureLine);
}

bool TAscomDome::FindHome()
{
    // The result is not checked: the home search is sent even when un-slaving failed, and the
    // answer is that of FindHome alone.
    Unslave("ASCOM exception while setting Slaved");
    return Call("FindHome");
}

bool TAscomDome::Park()
{
    Unslave("ASCOM exception while Parking");
    return Call("Park");
}

bool TAscomDome::AtHome()
{
    return ReadBool("AtHome");
}

bool TAscomDome::AtPark()
{
    return ReadBool("AtPark");
}

bool TAscomDome::Slewing()
{
    return ReadSlewing().value_or(false);
}

std::optional<bool> TAscomDome::ReadSlewing()
{
    bool slewing = false;
    if (AscomGuarded(*this, [&](TAscomDriver& d) { slewing = d.GetBool("Slewing"); })) return slewing;
    DomeError("ASCOM exception while Slewing");
    return std::nullopt;
}

double TAscomDome::Azimuth()
{
    // 0.0 is also a real azimuth, so a caller that must notice a failed read needs ReadAzimuth.
    return ReadAzimuth().value_or(0.0);
}

std::optional<double> TAscomDome::ReadAzimuth()
{
    double azimuth = 0.0;
    if (!AscomGuarded(*this, [&](TAscomDriver& d) { azimuth = d.GetDouble("Azimuth"); })) return std::nullopt;
    return azimuth;
}

bool TAscomDome::SetSlaved(bool on)
{
    // CanSlave is not asked here, unlike in Unslave; a dome that refuses the write gives false.
    return AscomGuarded(*this, [&](TAscomDriver& d) { d.Put("Slaved", {{"Slaved", AlpacaBool(on)}}); });
}

bool TAscomDome::Slaved()
{
    // A failed read answers false, as without a driver: a script asking
    // "dome.getslaved" is not stopped by the dome's error.
    bool slaved = false;
    if (!AscomGuarded(*this, [&](TAscomDriver& d) { slaved = d.GetBool("Slaved"); })) return false;
    return slaved;
}

void TAscomDome::SyncToAzimuth(double azimuth)
{
    if (!AscomGuarded(*this, [&](TAscomDriver& d) {
            d.Put("SyncToAzimuth", {{"Azimuth", AlpacaNumber(azimuth)}});
        }))
        DomeError("ASCOM exception while Sync");
}

namespace {

// A second TAscomDome on a connection of its own, for the window's timer.
class TAscomDomeReader final : public TDomeStatusReader
{
public:
    // Dome must have a driver object, which StatusReader checks first. Everything is copied, so
    // the reader keeps no reference to the dome.
    explicit TAscomDomeReader(const TAscomDome& dome)
    {
        dome_.Ascom = std::make_unique<TAscomDriver>(dome.Ascom->Address(), dome.Ascom->Timeouts());
        dome_.ProgId = dome.ProgId;
        dome_.LogPrefix = dome.LogPrefix;
    }
    void SetStop(const std::atomic<bool>* stop) override { dome_.Ascom->SetStop(stop); }
    TDomeStatus Read() override
    {
        TDomeStatus status;
        try {
            status.Connected = dome_.Connected();
        } catch (const EOrvetica&) {
            status.Connected = false;
        }
        // Stopping here spares a silent dome six more requests, each of which could run into its
        // own time-out. The other fields keep their defaults, such as ShutterError.
        if (!status.Connected) return status;
        status.Shutter = dome_.ShutterStatus();
        status.Azimuth = dome_.ReadAzimuth();
        status.Slaved = dome_.Slaved();
        status.AtHome = dome_.AtHome();
        status.AtPark = dome_.AtPark();
        // ReadSlewing rather than Slewing, so a failed read stays empty and is not shown as a dome
        // that stopped.
        status.Slewing = dome_.ReadSlewing();
        return status;
    }

private:
    TAscomDome dome_;
};

} // namespace

std::shared_ptr<TDomeStatusReader> TAscomDome::StatusReader()
{
    if (!Ascom) return nullptr;
    return std::make_shared<TAscomDomeReader>(*this);
}

std::unique_ptr<TDome> MakeDome(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorDome>();
    case 1:
        return std::make_unique<TAscomDome>();
    default:
        return nullptr;
    }
}

} // namespace ov
