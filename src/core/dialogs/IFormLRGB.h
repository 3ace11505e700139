#pragma once

#include "vcl/FormFactory.h"

namespace ov {

class TAstroDocument;

// The LRGB window as the command layer reaches it: made once through
// vcl::TFormFactory<IFormLRGB> and kept for the run. Its documents, model,
// denoise and alignment live in LrgbModel(), which composes the result with
// the luminance's display levels on the destination:
//
//   if (ShowCombineLRGB(colour, luminance)) {
//       luminance->Image->CopyLevelsTo(*result->Image);
//       LrgbModel().ComposeDocuments(*result->Image);
//   }
class IFormLRGB
{
public:
    virtual ~IFormLRGB() = default;

    // Takes the two documents, updates the preview and shows the dialog
    // modally; true when it closed with OK.
    virtual bool Execute(TAstroDocument* colour, TAstroDocument* luminance) = 0;
};

// The dialog made on first use, then Execute; false when no window can be
// made.
inline bool ShowCombineLRGB(TAstroDocument* colour, TAstroDocument* luminance)
{
    IFormLRGB* form = vcl::TFormFactory<IFormLRGB>::Ensure();
    return form != nullptr && form->Execute(colour, luminance);
}

} // namespace ov
