#pragma once

#include "vcl/FormFactory.h"
#include "vcl/WindowFamily.h"

namespace ov {

class TAImage;
class TAstroDocument;

// The boxes of "Post-processing": what the trichromy command does to the
// composite after an OK.
struct TTrichromyPost
{
    bool Balance = false;
    bool Curves = false;
    bool ColorFringes = false;
    bool Clamp = false;
};

// The trichromy window as the command layer reaches it; it stores itself
// with SetFormTric while it lives. Made once through
// vcl::TFormFactory<IFormTric> and kept for the run; its channels, matrices
// and choices live in TrichromyModel(), which composes the result:
//
//   if (ShowTrichromy(true)) {
//       TrichromyModel().ComposeInto(*result->Image);
//       FormTric()->CopyPreviewLevels(*result->Image);
//       const TTrichromyPost post = FormTric()->PostProcessing();
//   }
class IFormTric
{
public:
    virtual ~IFormTric() = default;

    // Document is closing: it leaves every channel that holds it and the
    // alignment choice becomes none.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
    // Fills the channels when none is set (not interactive: cleared first)
    // and updates the preview; interactive, shows the dialog modally and
    // answers whether it closed with OK and a reference; otherwise answers
    // whether all three channels are set.
    virtual bool Execute(bool interactive) = 0;
    virtual TTrichromyPost PostProcessing() const = 0;
    // The preview's display levels onto the result.
    virtual void CopyPreviewLevels(TAImage& result) const = 0;
};

inline IFormTric* FormTric()
{
    return vcl::WindowSlot<IFormTric>();
}
inline void SetFormTric(IFormTric* window)
{
    vcl::WindowSlot<IFormTric>() = window;
}

// The dialog made on first use, then Execute; false when no window can be
// made.
inline bool ShowTrichromy(bool interactive)
{
    IFormTric* form = vcl::TFormFactory<IFormTric>::Ensure();
    return form != nullptr && form->Execute(interactive);
}

} // namespace ov
