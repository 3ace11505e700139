#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The limits record of the "Find stars" dialog, in its order: the star
// count, then S/N, PSNR, ADU and FWHM, each minimum before maximum.
struct TFindStarsLimits
{
    int32_t Count = 0;
    double SnMin = 0.0;
    double SnMax = 0.0;
    double PsnrMin = 0.0;
    double PsnrMax = 0.0;
    double AduMin = 0.0;
    double AduMax = 0.0;
    double FwhmMin = 0.0;
    double FwhmMax = 0.0;
};

// The spin step of the star count: 2 for an even count of 10 or more, so
// that even counts stay even, else 1.
int32_t FindStarsCountStep(int32_t count);

// The caption of the button that keeps the stars found before:
// "<caption> (<count>)".
std::string FindStarsCurrentCaption(const std::string& caption, int32_t count);

// What the dialog keeps of a closing, OK or not: the star count and the
// distribution choice go to the star options.
void StoreFindStarsChoices(int32_t count, bool distributed);

} // namespace ov
