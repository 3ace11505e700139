#pragma once

namespace ov {

// Gives the general script functions their windows: the button-choice box,
// the shutdown countdown and the options dialog's star edits.
void InstallScriptAstroHooks();

} // namespace ov
