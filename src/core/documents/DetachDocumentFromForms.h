#pragma once

namespace ov {

class TAstroDocument;

// Before a document closes (after its tool windows let it go, before its
// image window closes): every open window that may hold the document is told,
// each by its own close notification, in a fixed order: the trichromy window,
// the live processing dialogs, the star atlas, the annotation editor, the
// camera window, the preprocessing window and the apply-macro window.
// Windows that do not exist are skipped; it never fails.
void DetachDocumentFromForms(TAstroDocument& document);

} // namespace ov
