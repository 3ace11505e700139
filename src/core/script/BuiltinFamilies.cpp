#include "script/AtlasFamilies.h"
#include "script/BuiltinRegistry.h"
#include "script/DeviceFamilies.h"
#include "script/GeneralFamilies.h"
#include "script/GenericFamilies.h"
#include "script/ImageFamilies.h"
#include "script/ObservatoryFamilies.h"

namespace ov {

// Each family of built-in functions is a table in its own file (see
// TBuiltinFamily); its definition is declared and listed here, once, in the
// order of the families: the generic functions, the general application
// names, then the prefixed families.
std::span<const TBuiltinFamily* const> ProgramBuiltinFamilies()
{
    static const TBuiltinFamily* const families[] = {
        &kGenericStringFunctions,
        &kGenericMathFunctions,
        &kGenericFileFunctions,
        &kGenericDialogFunctions,
        &kGenericTimeFunctions,
        &kGenericSystemFunctions,
        // The general application names, the store, the guiding program, remote scripts, serial and UDP.
        &kGeneralAstronomyFunctions,
        &kGeneralApplicationFunctions,
        &kScriptControlFunctions,
        &kDataStoreFunctions,
        &kGuidingProgramFunctions,
        &kRemoteScriptFunctions,
        &kSerialUdpFunctions,
        // Images, the atlas, the cameras and the sequence.
        &kImageDocumentFunctions,
        &kImageProcessingFunctions,
        &kImageMarkupFunctions,
        &kImageMeasureFunctions,
        &kImageListFunctions,
        &kAtlasFunctions,
        &kCameraFunctions,
        &kGuiderFunctions,
        &kFocuserFunctions,
        &kSequencerFunctions,
        // The mount and the observatory.
        &kTelescopeFunctions,
        &kTargetListFunctions,
        &kMeridianMonitorFunctions,
        &kFilterWheelFunctions,
        &kRotatorFunctions,
        &kSwitchFunctions,
        &kWeatherFunctions,
        &kSafetyMonitorFunctions,
        &kDomeFunctions,
        &kCoverFunctions,
    };
    return families;
}

} // namespace ov
