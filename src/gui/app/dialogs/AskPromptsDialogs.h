#pragma once

namespace ov {

// Makes the core's prompts (IAskPrompts) the shared ask dialogs TAsk1f,
// TAsk2f, TAskManyf and TAskStr.
void InstallAskPrompts();

} // namespace ov
