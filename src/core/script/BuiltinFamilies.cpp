#include "script/BuiltinRegistry.h"
#include "script/DeviceFamilies.h"
#include "script/GeneralFamilies.h"
#include "script/GenericFamilies.h"
#include "script/ImageFamilies.h"

namespace ov {

// Each family of built-in functions is a table in its own file (see
// TBuiltinFamily); its definition is declared and listed here, once, in the
// order of the families: the generic functions, the general application
// names, then the prefixed families.
std::span<const TBuiltinFamily* const> ProgramBuiltinFamilies()
{
    static const TBuiltinFamily* const families[] = {
        &kGenericStringFunctions, &kGenericMathFunctions,     &kGenericFileFunctions,
        &kGenericDialogFunctions, &kGenericTimeFunctions,     &kGenericSystemFunctions,
        &kImageDocumentFunctions, &kImageProcessingFunctions, &kImageMarkupFunctions,
        &kImageMeasureFunctions,  &kImageListFunctions,       &kCameraFunctions,
        &kGuiderFunctions,        &kFocuserFunctions,         &kSequencerFunctions,
        &kGeneralAstronomyFunctions, &kGeneralApplicationFunctions, &kScriptControlFunctions,
        &kDataStoreFunctions, &kGuidingProgramFunctions, &kRemoteScriptFunctions, &kSerialUdpFunctions,
    };
    return families;
}

} // namespace ov
