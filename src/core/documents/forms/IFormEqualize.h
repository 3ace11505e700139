#pragma once

#include "vcl/FormFactory.h"
#include "vcl/ModalResult.h"

#include <functional>

namespace ov {

class TAImage;
class TAstroDocument;

// The visualization range dialog as the commands reach it (made once through
// vcl::TFormFactory<IFormEqualize>, its edits keeping the values last
// entered). It sets Image's display black and white levels as ADU values,
// percentiles or sigma figures. In equalize mode the levels chosen for
// Document are copied to every other open image; in single mode Callback
// redraws the caller's view after each preview.
class IFormEqualize
{
public:
    virtual ~IFormEqualize() = default;

    // Captioned for the mode, filled with Image's display levels (the ADU
    // choice checked with SelectAdu) and shown modally.
    virtual vcl::TModalResult AskVisualizationRange(TAstroDocument* document, bool equalize, TAImage& image,
                                                    const std::function<void()>& callback,
                                                    bool selectAdu) = 0;
};

// The dialog asked; Cancel when it cannot be made.
inline vcl::TModalResult AskVisualizationRange(TAstroDocument* document, bool equalize, TAImage& image,
                                               const std::function<void()>& callback, bool selectAdu)
{
    IFormEqualize* form = vcl::TFormFactory<IFormEqualize>::Ensure();
    if (form == nullptr) return vcl::mrCancel;
    return form->AskVisualizationRange(document, equalize, image, callback, selectAdu);
}

} // namespace ov
