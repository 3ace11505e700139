#pragma once

namespace ov {

// The annotation items of the main window's Edit menu on the active
// document, each asking "Confirm" where a slip would lose work.

// "Delete all": asks "Delete all annotations?" first.
void AnnDeleteAllCommand();
// "Copy all": with exactly two images asks whether to copy onto the other
// one; with any other count the copy asks for the image itself.
void AnnCopyAllCommand();
// "Hide annotations": shows or hides the annotations of every image.
void AnnHideAllCommand();

} // namespace ov
