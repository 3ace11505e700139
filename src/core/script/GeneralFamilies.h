#pragma once

#include "script/BuiltinRegistry.h"

namespace ov {

// The application functions that belong to no device or image: astronomy and
// object lookup, dialogs and options, the script's own control and the
// system, the key-value store; and the small families beside them: the
// guiding program, the other instance's script, the night log, the script's
// serial port and UDP datagrams. One file each.
extern const TBuiltinFamily kGeneralAstronomyFunctions;
extern const TBuiltinFamily kGeneralApplicationFunctions;
extern const TBuiltinFamily kScriptControlFunctions;
extern const TBuiltinFamily kDataStoreFunctions;
extern const TBuiltinFamily kGuidingProgramFunctions;
extern const TBuiltinFamily kRemoteScriptFunctions;
extern const TBuiltinFamily kSerialUdpFunctions;

} // namespace ov
