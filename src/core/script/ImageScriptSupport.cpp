/*
 * Holds the run-wide headless flag and finds open documents by file name for the script functions.
 * A function that needs a second image goes through the raising lookup, which builds on the one
 * that gives null.
 */
#include "script/ImageScriptSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "vcl/EOrvetica.h"

namespace ov {

bool& ScriptRunsHeadless()
{
    // Created as false on the first call and handed out by reference, so the program sets the mode
    // by assigning to the call.
    static bool headless = false;
    return headless;
}

bool RefusedHeadless(TFuncParams& params, std::string_view name)
{
    if (!ScriptRunsHeadless()) return false;
    params.Fail("Not available in headless mode: " + std::string(name));
    return true;
}

TAstroDocument* FindDocumentByName(std::string_view name)
{
    if (OVMasterImages == nullptr) return nullptr;
    // Both separators count, whatever the platform: "C:\pics/m31.fit" is searched as "m31.fit".
    const size_t slash = name.find_last_of("/\\");
    const std::string file(slash == std::string_view::npos ? name : name.substr(slash + 1));
    return OVMasterImages->FindByFileName(file, true);
}

TAstroDocument& RequireDocumentByName(std::string_view name)
{
    TAstroDocument* document = FindDocumentByName(name);
    if (document == nullptr) throw EOrvetica("Cannot find the other image: " + std::string(name));
    return *document;
}

void FinishScriptImageChange(TAstroDocument& document)
{
    document.NotifyHistoryWindows();
    document.ImageChanged();
}

} // namespace ov
