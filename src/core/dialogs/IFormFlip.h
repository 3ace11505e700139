#pragma once

#include "dialogs/GeometryParams.h"
#include "vcl/ModalResult.h"

namespace ov {

// The "Flip" dialog as the command reaches it (made once through
// vcl::TFormFactory<IFormFlip>).
class IFormFlip
{
public:
    virtual ~IFormFlip() = default;

    virtual void SetAvailability(bool mask, bool astrometry, bool stars) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    // The six boxes as confirmed.
    virtual const TFlipParams& Parameters() const = 0;
};

} // namespace ov
