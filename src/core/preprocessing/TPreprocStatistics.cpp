/*
 * Turns one frame's figures into the fixed-format texts of the report and keeps the run's rows in
 * a vector whose bounds are checked on access.
 */
#include "preprocessing/TPreprocStatistics.h"

#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

std::string TPreprocStat::QualityText() const
{
    return vcl::Format("%3.1f  %4.2f  %d",
                       {static_cast<double>(Fwhm), static_cast<double>(Roundness), RoundClamped(Psnr)});
}

std::string TPreprocStat::RangeText() const
{
    return vcl::Format("%.7g : %.7g", {static_cast<double>(Minimum), static_cast<double>(Maximum)});
}

std::string TPreprocStat::MeanText() const
{
    return vcl::Format("%.7g", {static_cast<double>(Background)});
}

std::string TPreprocStat::WeightColumnText() const
{
    return vcl::Format("%5.3g", {static_cast<double>(Weight)});
}

std::string TPreprocStat::AlignText() const
{
    // The two escaped bytes are the degree sign in UTF-8.
    return vcl::Format("%3.1f %3.1f  %3.1f\xC2\xB0  %5.3f", {ShiftX, ShiftY, Rotation, Scale});
}

void TPreprocStatistics::SetCount(int32_t n)
{
    // Rows below the new count keep their figures, and growing may move the vector, so a pointer
    // from GetRow must not be kept across this call.
    rows_.resize(static_cast<size_t>(std::max(n, 0)));
}

TPreprocStat* TPreprocStatistics::GetRow(int32_t i)
{
    return i >= 0 && i < Count() ? &rows_[static_cast<size_t>(i)] : nullptr;
}

const TPreprocStat* TPreprocStatistics::GetRow(int32_t i) const
{
    return i >= 0 && i < Count() ? &rows_[static_cast<size_t>(i)] : nullptr;
}

std::string WeightText(double weight)
{
    return "  " + Translate("Weight") + vcl::Format(" = %5.3f", {weight});
}

} // namespace ov
