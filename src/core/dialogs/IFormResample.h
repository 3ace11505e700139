#pragma once

#include "dialogs/GeometryParams.h"
#include "vcl/ModalResult.h"

#include <array>
#include <cstdint>

namespace ov {

// The "Resize" dialog as the command and the recorded operation reach it
// (made once through vcl::TFormFactory<IFormResample>).
//
//   form->SetImageSize(30000, w, h);
//   if (form->ShowModal() == vcl::mrOk) Resample(form->Parameters());
// A recorded operation: SetParameterMode, SetParameters(stored), ShowModal,
// GetParameters.
class IFormResample
{
public:
    virtual ~IFormResample() = default;

    virtual void SetImageSize(int32_t largest, int32_t width, int32_t height) = 0;
    // Without an image: no current size, no sizes from percentages.
    virtual void SetParameterMode() = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    virtual const TResizeParams& Parameters() const = 0;
    virtual bool GetDuplicate() const = 0;
    // Clears the parameter mode.
    virtual std::array<double, 6> GetParameters() = 0;
    virtual void SetParameters(const std::array<double, 6>& values) = 0;
};

} // namespace ov
