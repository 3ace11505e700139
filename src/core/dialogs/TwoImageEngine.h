#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <string>

namespace ov {

// A live dialog that changes its first document with a second one it only
// reads (merge, weighted average): it closes when either closes, restoring
// the first image, and its history item names the second file.
class TTwoImageEngine : public TLiveFilterFrame
{
public:
    using TLiveFilterFrame::TLiveFilterFrame;

    // Read only; not owned.
    TAstroDocument* SecondDocument = nullptr;

    using TLiveFilterFrame::Bind;
    void Bind(TAstroDocument* first, TAstroDocument* second)
    {
        SecondDocument = second;
        TLiveFilterFrame::Bind(first);
    }

    // The "Mask" box of the window.
    static constexpr int32_t kMaskBox = 0;

protected:
    bool UsesDocument(const TAstroDocument* document) const override
    {
        return document == Document || document == SecondDocument;
    }
    // The result goes through the first image's mask: it has an active mask
    // and the box is shown and checked.
    bool Masked() const;
    // The second document's file name without its folder.
    std::string SecondFileName() const;
    // The filter item with the second file name, the mask flag and the values.
    void AddHistoryItem(THistoryList& history, bool masked) const override;
};

} // namespace ov
