#pragma once

#include "dialogs/TrichromyModel.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAImage;
class TImg32;

// The LRGB dialog's model without its window: a grey luminance document
// whose detail a colour document takes, in the LAB, YUV or RGB model, with
// the colour image aligned onto the luminance. One for the run
// (LrgbModel()).
class TLrgbModel
{
public:
    // The algorithm buttons in order; their captions start the settings text.
    static constexpr std::array<const char*, 3> kModelCaptions{"LAB", "YUV", "RGB"};

    TWeakDocument Luminance, Colour;
    // Carries luminance-image coordinates onto colour-image coordinates.
    TAlignMatrix ColourMatrix;
    int32_t Model = 0;
    double Denoise = 5.0;
    TChannelAlign Align = TChannelAlign::None;

    void SetAlign(TChannelAlign align);
    // The colour image found against the luminance (210 %, the centroid
    // fallback), the identity when that fails; not inverted.
    bool AutoAlign();
    // A manual button of the colour image (Tag 0..3) with the step factor;
    // nothing without both documents.
    void ManualStep(TAlignStep step, int32_t tag, double factor);

    // Dest (the luminance's size, colour) from the luminance between Dest's
    // display levels and the colour of Picture (the colour image's display
    // bitmap).
    void Compose(TAImage& dest, const TAImage& luminance, const TImg32& picture);
    // The same from the two documents, the colour one's display bitmap
    // carrying the colour; false when either is gone or has no bitmap.
    bool ComposeDocuments(TAImage& dest);
    // "LAB 5".
    std::string GetSettingsText() const;
};

TLrgbModel& LrgbModel();
void ResetLrgbModel();

} // namespace ov
