#pragma once

#include "dialogs/GeometryParams.h"
#include "vcl/ModalResult.h"

namespace ov {

class TAstroDocument;

// The "Rectangular to polar" dialog as the command reaches it (made for one
// use through vcl::TFormFactory<IFormRecPol>).
class IFormRecPol
{
public:
    virtual ~IFormRecPol() = default;

    // The centre (the first point, else the middle), radius and scale for
    // the document's image.
    virtual void SetDocument(TAstroDocument& document) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    virtual TPolarParams GetParameters() const = 0;
};

} // namespace ov
