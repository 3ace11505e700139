#include "devices/ObservatoryFacades.h"

#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"

#include <memory>

namespace ov {

namespace {

struct TObservatoryFacades
{
    bool Exist = false;
    std::unique_ptr<TGlobalFocuser> Focuser1;
    std::unique_ptr<TGlobalFocuser> Focuser2;
    std::unique_ptr<TGlobalRotator> Rotator;
    // Switch box 1, switch box 2, cover, weather station, safety monitor and
    // dome join here.
};

// Never destroyed at exit: the camera window frees the facades while the
// night log and the options still exist.
TObservatoryFacades& Facades()
{
    static TObservatoryFacades& facades = *new TObservatoryFacades;
    return facades;
}

} // namespace

void CreateObservatoryFacades()
{
    FreeObservatoryFacades();
    TObservatoryFacades& f = Facades();
    f.Focuser1 = std::make_unique<TGlobalFocuser>(1);
    f.Focuser2 = std::make_unique<TGlobalFocuser>(2);
    f.Rotator = std::make_unique<TGlobalRotator>();
    // Switch box 1, switch box 2, cover, weather station, safety monitor and
    // dome are made here, in that order.
    f.Exist = true;
}

void FreeObservatoryFacades()
{
    TObservatoryFacades& f = Facades();
    f.Exist = false;
    f.Rotator.reset();
    // Switch box 1, switch box 2, cover, weather station, safety monitor and
    // dome are freed here, in that order.
    f.Focuser1.reset();
    f.Focuser2.reset();
}

bool ObservatoryFacadesExist()
{
    return Facades().Exist;
}

void ResetObservatoryFacades()
{
    FreeObservatoryFacades();
    // The switch banks are set back here.
}

TGlobalFocuser* GlobalFocuser(int32_t number)
{
    TObservatoryFacades& f = Facades();
    return number == 1 ? f.Focuser1.get() : number == 2 ? f.Focuser2.get() : nullptr;
}

TGlobalRotator* GlobalRotator()
{
    return Facades().Rotator.get();
}

} // namespace ov
