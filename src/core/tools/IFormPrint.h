#pragma once

#include "vcl/ModalResult.h"

#include <string>

namespace ov {

class TAstroDocument;

// The shared print dialog as the print command reaches it (made once
// through vcl::TFormFactory<IFormPrint>).
class IFormPrint
{
public:
    virtual ~IFormPrint() = default;

    // The document whose path the print command last put into the title.
    virtual TAstroDocument* LastDocument() const = 0;
    // Puts Title into the title edit and remembers Document.
    virtual void SetTitle(const std::string& title, TAstroDocument* document) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    // Begins a printer document, prints Document's window bitmap at the
    // dialog's scale and the title, and ends it; false when nothing could be
    // printed.
    virtual bool PrintDocumentBitmap(TAstroDocument& document) = 0;
};

} // namespace ov
