#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>

namespace ov {

// The new-image dialog ("Image size ?") as the image commands reach it
// (made once through vcl::TFormFactory<IFormNew>).
class IFormNew
{
public:
    virtual ~IFormNew() = default;

    // The defaults it shows until the user changed them: set once, from the
    // active image when there is one.
    virtual bool HasDefaults() const = 0;
    virtual void SetDefaults(int32_t width, int32_t height, bool colour) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    virtual int32_t ImageWidth() const = 0;
    virtual int32_t ImageHeight() const = 0;
    virtual bool Colour() const = 0;
};

} // namespace ov
