// The functions of the field rotator ("rotator."), through its facade.
#include "devices/TRotator.h"
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

#include <optional>

namespace ov {

namespace {

// The answer of Connect is dropped and RequireRotator decides instead. When that check gives
// false, the routine returns without setting a result; the silent form below answers true or
// false.
void FnRotatorConnect(TFuncParams& p)
{
    TFRotator::Connect();
    if (RequireRotator(p)) SetNone(p);
}

void FnRotatorSilentConnect(TFuncParams& p)
{
    SetBool(p, TFRotator::Connect());
}

void FnRotatorDisconnect(TFuncParams& p)
{
    TFRotator::Disconnect();
    SetNone(p);
}

// Has no guard, so a script can ask before it connects.
void FnRotatorConnected(TFuncParams& p)
{
    SetBool(p, RotatorIsConnected());
}

void FnRotatorPosition(TFuncParams& p)
{
    // The "*" in the row leaves the arguments to the routine, so this call receives both the
    // device check and the expected count of numbers, here none.
    if (!GuardedNumbers(p, RequireRotator, 0)) return;
    // An angle the rotator did not tell would be one it is not at.
    const std::optional<double> angle = TFRotator::Position();
    // An empty optional ends the function as a failure, so the script never takes a made-up angle
    // for a reading. An angle of 0 is a valid value and passes.
    if (!angle) {
        p.Fail(kAscomRotatorNotResponding);
        return;
    }
    p.Result->SetNumber(*angle);
}

void FnRotatorMove(TFuncParams& p)
{
    if (!GuardedNumbers(p, RequireRotator, 1)) return;
    // The script continues without a word on the outcome, since nothing is taken from Move.
    TFRotator::Move(p.Number(0));
    SetNone(p);
}

void FnRotatorSyncSoftware(TFuncParams& p)
{
    if (!GuardedNumbers(p, RequireRotator, 1)) return;
    // The software sync reports failure, so it is tested; the hardware sync below is called
    // without such a test.
    if (!TFRotator::SyncSoftware(p.Number(0))) {
        p.Fail(kAscomRotatorNotResponding);
        return;
    }
    SetNone(p);
}

void FnRotatorSyncHardware(TFuncParams& p)
{
    if (!GuardedNumbers(p, RequireRotator, 1)) return;
    TFRotator::SyncHardware(p.Number(0));
    SetNone(p);
}

// A "|" inside a name gives one routine two script names, as with rotator.syncsoftware and
// rotator.syncto.
const TBuiltinRow kRotatorRows[] = {
    {"rotator.connect", FnRotatorConnect, "", nullptr, bcDevice},
    {"rotator.silentconnect", FnRotatorSilentConnect, "", nullptr, bcDevice},
    {"rotator.disconnect", FnRotatorDisconnect, "", nullptr, bcDevice},
    {"rotator.connected", FnRotatorConnected, "", nullptr, bcDevice},
    {"rotator.position", FnRotatorPosition, "*", nullptr, bcDevice},
    {"rotator.move", FnRotatorMove, "*", nullptr, bcDevice},
    {"rotator.syncsoftware|rotator.syncto", FnRotatorSyncSoftware, "*", nullptr, bcDevice},
    {"rotator.synchardware", FnRotatorSyncHardware, "*", nullptr, bcDevice},
};

} // namespace

// The extern declaration in ObservatoryFamilies.h makes this const object visible to other files;
// without that include it would be local to this one.
const TBuiltinFamily kRotatorFunctions{"rotator", bsFamily, kRotatorRows};

} // namespace ov
