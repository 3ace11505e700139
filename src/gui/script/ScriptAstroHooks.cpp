#include "script/ScriptAstroHooks.h"

#include "app/dialogs/fPref.h"
#include "app/dialogs/fShutdown.h"
#include "base/options/TOVOptions.h"
#include "script/TFAstro.h"
#include "script/fScriptInput.h"

namespace ov {

void InstallScriptAstroHooks()
{
    TScriptAstroHooks& hooks = ScriptAstroHooks();
    hooks.InputButton = InputButtonDialog;
    hooks.ShutdownCountdown = ConfirmSystemShutdown;
    hooks.StarOptionsChanged = [] {
        TFormOptions* options = FormOptions();
        if (options == nullptr) return;
        const TStarOptions& stars = GlobalOptions.Stars;
        options->EdDiameter1.SetValue(stars.D_APE);
        options->EdRadius2.SetValue(stars.R_GAP);
        options->EdRadius3.SetValue(stars.R_BKG);
        options->EdGain.SetValue(stars.SNGain);
        options->EdReadout.SetValue(stars.SNReadout);
        options->EdDarkCurrent.SetValue(stars.SNDarkCurrent);
    };
}

} // namespace ov
