#pragma once

#include "script/BuiltinRegistry.h"

namespace ov {

// The families of the mount and observatory functions, one file each: the
// mount, the target list, the meridian-flip monitor, the filter wheel, the rotator, both switch boxes, the
// weather station, the safety monitor, the dome, the cover and flat panel.
extern const TBuiltinFamily kTelescopeFunctions;
extern const TBuiltinFamily kTargetListFunctions;
extern const TBuiltinFamily kMeridianMonitorFunctions;
extern const TBuiltinFamily kFilterWheelFunctions;
extern const TBuiltinFamily kRotatorFunctions;
extern const TBuiltinFamily kSwitchFunctions;
extern const TBuiltinFamily kWeatherFunctions;
extern const TBuiltinFamily kSafetyMonitorFunctions;
extern const TBuiltinFamily kDomeFunctions;
extern const TBuiltinFamily kCoverFunctions;

} // namespace ov
