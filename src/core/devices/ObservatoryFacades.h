#pragma once

#include <cstdint>

namespace ov {

class TGlobalFocuser;
class TGlobalRotator;
class TGlobalSwitch;
class TGlobalCover;
class TGlobalWeather;
class TGlobalSafetyMonitor;
class TGlobalDome;

// The one process-wide set of observatory device facades. The camera window
// makes it when it is created, in the order focuser 1, focuser 2, rotator,
// switch box 1, switch box 2, cover, weather station, safety monitor, dome,
// and frees it when it is destroyed; each facade disconnects its driver as it
// goes. Before and after, every accessor gives null.
void CreateObservatoryFacades();
// Frees the set (the rotator, the switch boxes, cover, weather station,
// safety monitor and dome, then both focusers); nothing when there is none.
void FreeObservatoryFacades();
bool ObservatoryFacadesExist();
// Tests start from nothing: the set freed and the simulated devices' shared
// state back to its start values.
void ResetObservatoryFacades();

// Focuser 1 or 2; null for another number or without the set.
TGlobalFocuser* GlobalFocuser(int32_t number);
TGlobalRotator* GlobalRotator();

// Switch box 1 or 2; null for another number or without the set.
TGlobalSwitch* GlobalSwitch(int32_t number);
TGlobalCover* GlobalCover();
TGlobalWeather* GlobalWeather();
TGlobalSafetyMonitor* GlobalSafetyMonitor();
TGlobalDome* GlobalDome();

} // namespace ov
