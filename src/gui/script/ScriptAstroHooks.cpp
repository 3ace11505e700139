/*
 * Fills the shared hooks object with three callbacks. The star callback looks the options form up
 * at each call, so while no such form is found it does nothing.
 */
#include "script/ScriptAstroHooks.h"

#include "atlas/IFormOptions.h"
#include "base/options/TOVOptions.h"
#include "script/TFAstro.h"
#include "script/fScriptInput.h"
#include "script/fShutdown.h"
#include "vcl/FormRegistry.h"

namespace ov {

void InstallScriptAstroHooks()
{
    TScriptAstroHooks& hooks = ScriptAstroHooks();
    hooks.InputButton = InputButtonDialog;
    hooks.ShutdownCountdown = ConfirmSystemShutdown;
    hooks.StarOptionsChanged = [] {
        if (IFormOptions* options = vcl::FindForm<IFormOptions>())
            options->ShowStarOptions(GlobalOptions.Stars);
    };
}

} // namespace ov
