/*
 * Keeps one callback for the whole program and runs it on request; installing another replaces it,
 * and an empty one does nothing.
 */
#include "documents/DocumentDetach.h"

#include <utility>

namespace ov {

namespace {

TDocumentDetach& InstalledDetach()
{
    static TDocumentDetach detach;
    return detach;
}

} // namespace

void SetDocumentDetach(TDocumentDetach detach)
{
    InstalledDetach() = std::move(detach);
}

void DetachDocument(TAstroDocument& document)
{
    if (InstalledDetach()) InstalledDetach()(document);
}

} // namespace ov
