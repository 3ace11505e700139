/*
 * Converts between the sky angle and a rotator's mechanical angle, and drives a simulated or an
 * ASCOM rotator through one interface. Absolute moves go through MechanicalTarget and positions
 * come back through SkyAngle; both use Reverse and SkyOffset, so a change to either field shifts
 * the meaning of the angles on both paths. A software sync alters only the offset, while a device
 * sync hands over the directed angle and drops the offset. Calls to the ASCOM device run inside
 * AscomGuarded, whose result decides whether a value is taken over or the last one kept.
 */
#include "devices/TRotator.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"

#include <cmath>

namespace ov {

namespace {

constexpr TAscomDeviceKind kAscomRotatorKind{
    "Rotator", "rotator", "ASCOM driver not found.", "ASCOM rotator not found.", kAscomRotatorNotResponding,
    LogRotator};

void LogRotatorFailure(const char* text)
{
    LogWrite(LogRotator, text, true);
}

} // namespace

double Norm360(double angle)
{
    // One step for any size: a loop would never end on a huge or infinite
    // angle.
    if (!std::isfinite(angle)) return 0.0;
    // fmod keeps the sign of its argument: 725 gives 5, while -30 stays -30 and is lifted to 330
    // by the next step.
    double a = std::fmod(angle, 360.0);
    if (a < 0.0) a += 360.0;
    // A tiny negative such as -1e-20 rounds to exactly 360.0 when 360 is added, which would lie
    // outside the promised range.
    return a >= 360.0 ? 0.0 : a;
}

double TRotator::SkyAngle(double m) const
{
    // The offset is added first and the result mirrored after. With an offset of 20, mechanical
    // 100 shows as 120, or as 240 when reversed; MechanicalTarget undoes this in the opposite
    // order, 360 - 240 = 120 and 120 - 20 = 100.
    const double s = Norm360(m + SkyOffset);
    return Reverse ? Norm360(360.0 - s) : s;
}

double TRotator::MechanicalTarget(double x) const
{
    return Norm360(Directed(x) - SkyOffset);
}

// --- Simulator ---

bool TSimulatorRotator::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    // With no move on record, IsMoving answers false right after a connect.
    LastMoveTime.reset();
    return true;
}

void TSimulatorRotator::MoveAbsolute(double skyAngle)
{
    SimuCamera().FieldAngle = MechanicalTarget(skyAngle);
    LastMoveTime = platform::TickCount();
}

void TSimulatorRotator::Move(double degrees)
{
    SimuCamera().FieldAngle = Norm360(SimuCamera().FieldAngle + degrees);
    LastMoveTime = platform::TickCount();
}

double TSimulatorRotator::Position()
{
    LastMechanical = SimuCamera().FieldAngle;
    return SkyAngle(LastMechanical);
}

bool TSimulatorRotator::IsMoving()
{
    // The elapsed time on the wrapping tick count.
    return LastMoveTime && platform::TickCount() - *LastMoveTime < kMoveMs;
}

void TSimulatorRotator::SetSkyOffset(double skyAngle)
{
    // Called for its side effect: it refreshes LastMechanical, which the offset is measured from.
    // At mechanical 100, a sky angle of 130 gives an offset of 30, or 230 - 100 = 130 when
    // reversed.
    Position();
    SkyOffset = Directed(skyAngle) - LastMechanical;
}

void TSimulatorRotator::Sync(double skyAngle)
{
    // The angle is stored as it comes: reversed, sky 0 becomes 360, which SkyAngle still brings
    // back to 0.
    SimuCamera().FieldAngle = Directed(skyAngle);
    SkyOffset = 0.0;
    Position();
}

// --- ASCOM ---

bool TAscomRotator::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomRotatorKind, progId, direct);
}

void TAscomRotator::Disconnect()
{
    if (!AscomDisconnectDevice(*this)) LogRotatorFailure("ASCOM exception during disconnection");
}

void TAscomRotator::SetupDialog()
{
    AscomSetupDialog(*this);
}

void TAscomRotator::MoveAbsolute(double skyAngle)
{
    TryMoveAbsolute(skyAngle);
}

bool TAscomRotator::TryMoveAbsolute(double skyAngle)
{
    // The device takes the angle at single precision.
    const double target = static_cast<float>(MechanicalTarget(skyAngle));
    if (AscomGuarded(*this, [target](TAscomDriver& ascom) {
            ascom.Put("MoveAbsolute", {{"Position", AlpacaNumber(target)}});
        }))
        return true;
    LogRotatorFailure("ASCOM exception when calling MoveAbsolute()");
    return false;
}

void TAscomRotator::Move(double degrees)
{
    if (!AscomGuarded(*this, [degrees](TAscomDriver& ascom) {
            ascom.Put("Move", {{"Position", AlpacaNumber(degrees)}});
        }))
        LogRotatorFailure("ASCOM exception when calling Move()");
}

bool TAscomRotator::ReadMechanical()
{
    double m = LastMechanical;
    if (!AscomGuarded(*this,
                      [&m](TAscomDriver& ascom) { m = static_cast<float>(ascom.GetDouble("Position")); })) {
        LogRotatorFailure("ASCOM exception while reading position");
        return false;
    }
    // Assigned only after the guarded call succeeded, so a failed read leaves the earlier angle in
    // place for Position.
    LastMechanical = m;
    return true;
}

double TAscomRotator::Position()
{
    PositionUnknown = !ReadMechanical();
    return SkyAngle(LastMechanical);
}

bool TAscomRotator::IsMoving()
{
    // A query that fails leaves this false, so a device that does not answer counts as standing
    // still.
    bool moving = false;
    AscomGuarded(*this, [&moving](TAscomDriver& ascom) { moving = ascom.GetBool("IsMoving"); });
    return moving;
}

void TAscomRotator::SetSkyOffset(double skyAngle)
{
    TrySetSkyOffset(skyAngle);
}

bool TAscomRotator::TrySetSkyOffset(double skyAngle)
{
    // An offset taken from an angle the rotator did not tell would turn
    // every later target by the difference: the offset stays as it was.
    PositionUnknown = !ReadMechanical();
    if (PositionUnknown) return false;
    SkyOffset = Directed(skyAngle) - LastMechanical;
    return true;
}

void TAscomRotator::Sync(double skyAngle)
{
    TrySync(skyAngle);
}

bool TAscomRotator::TrySync(double skyAngle)
{
    const double x = Directed(skyAngle);
    const bool synced = AscomGuarded(*this, [x](TAscomDriver& ascom) {
        ascom.Put("Sync", {{"Position", AlpacaNumber(x)}});
    });
    SkyOffset = 0.0;
    // The angle the sync leaves is the device's: one it did not tell is
    // no reading.
    PositionUnknown = !ReadMechanical();
    // Tells only whether the device took the sync. The read-back is reported apart, in
    // PositionUnknown, so both can be true at once.
    return synced;
}

// --- Factory ---

std::unique_ptr<TRotator> MakeRotator(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorRotator>();
    case 1:
        return std::make_unique<TAscomRotator>();
    default:
        return nullptr;
    }
}

} // namespace ov
