/*
 * Owns the process-wide set of observatory device facades and hands out plain pointers to them.
 * Creating the set first frees an earlier one, and the flag that says it exists is raised last and
 * dropped first. The accessors read the same holder, so they give null until the set is made and
 * again after it is freed. The pointers stay owned here and must not be kept beyond the next free
 * or create.
 */
#include "devices/ObservatoryFacades.h"

#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devices/TSwitch.h"

#include <memory>

namespace ov {

namespace {

struct TObservatoryFacades
{
    bool Exist = false;
    std::unique_ptr<TGlobalFocuser> Focuser1;
    std::unique_ptr<TGlobalFocuser> Focuser2;
    std::unique_ptr<TGlobalRotator> Rotator;
    std::unique_ptr<TGlobalSwitch> Switch1;
    std::unique_ptr<TGlobalSwitch> Switch2;
    std::unique_ptr<TGlobalCover> Cover;
    std::unique_ptr<TGlobalWeather> Weather;
    std::unique_ptr<TGlobalSafetyMonitor> SafetyMonitor;
    std::unique_ptr<TGlobalDome> Dome;
};

// Never destroyed at exit: the camera window frees the facades while the
// night log and the options still exist.
TObservatoryFacades& Facades()
{
    // The holder is allocated once and referred to, so no destructor runs for it at program exit.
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
    f.Switch1 = std::make_unique<TGlobalSwitch>(1);
    f.Switch2 = std::make_unique<TGlobalSwitch>(2);
    f.Cover = std::make_unique<TGlobalCover>();
    f.Weather = std::make_unique<TGlobalWeather>();
    f.SafetyMonitor = std::make_unique<TGlobalSafetyMonitor>();
    f.Dome = std::make_unique<TGlobalDome>();
    // Raised only when all nine facades stand; if a constructor throws, the flag stays false and
    // the next create or free clears what was already made.
    f.Exist = true;
}

void FreeObservatoryFacades()
{
    TObservatoryFacades& f = Facades();
    // Dropped before the first facade goes, so code that asks during the teardown is told there is
    // no set. The facades later in the order can still be reached through their accessors until
    // their own turn.
    f.Exist = false;
    f.Rotator.reset();
    f.Switch1.reset();
    f.Switch2.reset();
    f.Cover.reset();
    f.Weather.reset();
    f.SafetyMonitor.reset();
    f.Dome.reset();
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
    // Comes after the free, so no facade is left to work on the switch banks while they are reset.
    ResetSimulatedSwitchBanks();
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

TGlobalSwitch* GlobalSwitch(int32_t number)
{
    TObservatoryFacades& f = Facades();
    return number == 1 ? f.Switch1.get() : number == 2 ? f.Switch2.get() : nullptr;
}

TGlobalCover* GlobalCover()
{
    return Facades().Cover.get();
}

TGlobalWeather* GlobalWeather()
{
    return Facades().Weather.get();
}

TGlobalSafetyMonitor* GlobalSafetyMonitor()
{
    return Facades().SafetyMonitor.get();
}

TGlobalDome* GlobalDome()
{
    return Facades().Dome.get();
}

} // namespace ov
