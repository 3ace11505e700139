#pragma once

#include "script/TFuncParams.h"

#include <string>
#include <string_view>

namespace ov {

class TAstroDocument;

// What the image functions of scripts share besides TFuncParams' helpers.

// The program runs without windows (orvetica --headless): a function that
// would show a modal form refuses instead.
bool& ScriptRunsHeadless();

// In a run without windows: fails with "Not available in headless mode: " +
// Name and gives true.
bool RefusedHeadless(TFuncParams& params, std::string_view name);

// The open image a script names: only the file-name part of Name counts; the
// documents are searched from the back window to the front one, the name a
// script gave a document first, ignoring case. Null when none matches.
TAstroDocument* FindDocumentByName(std::string_view name);

// The same, raising "Cannot find the other image: " + Name when none does.
TAstroDocument& RequireDocumentByName(std::string_view name);

// After a script changed the image in place: the History windows and the
// after-change refresh.
void FinishScriptImageChange(TAstroDocument& document);

// Right ascension in hours at the script level, degrees in the image model.
inline constexpr double kHoursToDegrees = 15.0;

} // namespace ov
