#pragma once

#include <functional>

namespace ov {

class TAstroDocument;

// Before a document closes (after its tool windows let it go, before its
// image window closes) every open window that may hold it is told. Which
// windows those are the command layer knows: it installs the notification
// when it starts; without it nobody is told.
using TDocumentDetach = std::function<void(TAstroDocument& document)>;
void SetDocumentDetach(TDocumentDetach detach);
void DetachDocument(TAstroDocument& document);

} // namespace ov
