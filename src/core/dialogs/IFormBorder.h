#pragma once

#include "dialogs/GeometryParams.h"
#include "vcl/ModalResult.h"

#include <array>

namespace ov {

class TAstroDocument;

// The "Image borders" dialog as the command and the recorded operation reach
// it (made for one use through vcl::TFormFactory<IFormBorder>).
class IFormBorder
{
public:
    virtual ~IFormBorder() = default;

    // Shows the dialog for the document's size (none: size 0).
    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
    virtual TBorderParams GetBorders() const = 0;
    virtual std::array<double, 6> GetParameters() const = 0;
    // Stores recorded values as the last-used ones.
    virtual void SetParameters(const std::array<double, 6>& values) = 0;
};

} // namespace ov
