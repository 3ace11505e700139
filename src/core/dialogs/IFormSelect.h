#pragma once

#include "vcl/ModalResult.h"

#include <string>

namespace ov {

class TAstroDocument;

// The image selector ("Select an image") as the commands reach it (made
// once through vcl::TFormFactory<IFormSelect>).
class IFormSelect
{
public:
    virtual ~IFormSelect() = default;

    // Lists the open documents, Reference (may be null) last; a non-empty
    // Caption replaces the default one for this use; with CompareSize other
    // sizes than the reference's are flagged. On a result other than OK the
    // reference's window is shown again.
    virtual vcl::TModalResult Execute(TAstroDocument* reference, const std::string& caption,
                                      bool compareSize) = 0;
    // The document under the cursor when OK closed the dialog; null when no
    // image was open.
    virtual TAstroDocument* Chosen() const = 0;
};

} // namespace ov
