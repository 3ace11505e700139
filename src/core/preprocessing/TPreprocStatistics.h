#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// One light frame's figures in a preprocessing run, as the report shows and
// charts them.
struct TPreprocStat
{
    double JD = 0.0;
    double ShiftX = 0.0;
    double ShiftY = 0.0;
    // Degrees.
    double Rotation = 0.0;
    // 1 when not aligned.
    double Scale = 0.0;
    float Background = 0.0f;
    float Minimum = 0.0f;
    float Maximum = 0.0f;
    float Fwhm = 0.0f;
    float Roundness = 0.0f;
    float Psnr = 0.0f;
    // Normalisation factor times the three quality weights.
    float Weight = 0.0f;
    // Without folder.
    std::string FileName;
    bool RejectedMark = false;

    // "%3.1f  %4.2f  %d": FWHM, roundness, PSNR rounded.
    std::string QualityText() const;
    // "%.7g : %.7g": minimum and maximum.
    std::string RangeText() const;
    // "%.7g" of the background.
    std::string MeanText() const;
    // "%5.3g" of the weight.
    std::string WeightColumnText() const;
    // "%3.1f %3.1f  %3.1f°  %5.3f": shift, rotation and scale.
    std::string AlignText() const;
};

// The per-frame rows of a run and its reject limits (0 for a test that is
// off). The run fills it; the report window owns it afterwards.
class TPreprocStatistics
{
public:
    double RejectFwhmLimit = 0.0;
    double RejectPsnrLimit = 0.0;
    double RejectRoundnessLimit = 0.0;
    double RejectBackgroundLimit = 0.0;

    int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
    // New rows are zero; a negative count clears.
    void SetCount(int32_t n);
    // Null outside 0..Count - 1.
    TPreprocStat* GetRow(int32_t i);
    const TPreprocStat* GetRow(int32_t i) const;

private:
    std::vector<TPreprocStat> rows_;
};

// Two blanks, the translated "Weight" and " = %5.3f": the run log's weight.
std::string WeightText(double weight);

} // namespace ov
