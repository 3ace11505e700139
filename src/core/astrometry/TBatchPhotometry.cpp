/*
 * Measures the template stars of a series image by image, keeps one row of fluxes and S/N per
 * image, and turns rows into report lines or user-defined text. A measurement passes from a copy
 * of the template star through clamping into slot i of the current row, and the text functions
 * read only rows. The target is slot 0 and the later slots serve as references, so a magnitude is
 * computed at output time from the fluxes of one row. The template and capacity have to be set
 * before images are measured, because a row records slots by template position and SetCapacity
 * discards earlier rows.
 */
#include "astrometry/TBatchPhotometry.h"

#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <charconv>
#include <cmath>

namespace ov {

namespace {

// Also well inside the range of float, so the S/N stays finite when it is narrowed for storage.
constexpr double kMaxValue = 1e25;
// The S/N is used as a divisor for the magnitude error; this floor limits that error to 1000.
constexpr double kMinSN = 0.001;
// J2000.0, which stands for a missing date.
constexpr double kNoDateJD = 2451545.0;
// Fluxes from here on are written as whole numbers.
constexpr double kWholeFluxFrom = 1e10;

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kBatchPhotSlots;
}

// Star Template moved by (DX, DY) unless it is the target, measured in Image.
TStarItem MeasureTemplateStar(const TAImage& image, const TStarItem& templateStar, bool target, double dx,
                              double dy)
{
    // Works on a copy, so the template keeps its positions and settings for the next image.
    // Resetting the background makes CalcStar measure it afresh instead of reusing the one from
    // the template's image.
    const TStarOptions& options = GlobalOptions.Stars;
    TStarItem star = templateStar;
    star.Background = static_cast<float>(kStarNotGiven);
    if (!target) star.Offset(dx, dy);
    image.CalcStar(star, true, options.IterativeBkg, true, false, GlobalOptions.NoiseVariance(),
                   options.SNGain);
    return star;
}

// The width part of a tag: a whole number, else 0.
int32_t TagWidth(std::string_view text)
{
    // The parse must consume the whole text: "8" gives 8, while "8X" and an empty text give 0. A
    // negative number does get through, but the caller pads only when the value is shorter than
    // the width, so it has no effect.
    int32_t width = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    return ec == std::errc() && ptr == text.data() + text.size() ? width : 0;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr shortens the length to what is there, so a text shorter than the prefix compares
    // unequal rather than failing.
    return text.substr(0, prefix.size()) == prefix;
}

std::string TagValue(const TBatchPhotometryItem& row, std::string_view key, int32_t a, int32_t b,
                     double offset)
{
    // Star numbers in tags count from 1 and slots from 0, so "MAG2" reads slot 1. A valid slot
    // here means an index in range, not a measured star: an unmeasured one prints the neutral
    // values of a cleared row.
    const int32_t slot = FirstIntInText(key, 0) - 1;
    const bool valid = ValidSlot(slot);
    if (StartsWith(key, "JD")) return FormatJulianDateField(row);
    if (StartsWith(key, "AIRMASS")) return vcl::Format("%6.4f", {row.Airmass});
    if (StartsWith(key, "ADU") && valid) return vcl::Format("%.12g", {row.Flux[slot]});
    if (StartsWith(key, "SNR") && valid) return vcl::Format("%4.1f", {double{row.SN[slot]}});
    // The error is approximated as the reciprocal of the S/N: 50 gives 0.020. This test has to
    // precede "MAG", which is a prefix of "MAGERR" and would otherwise take these tags.
    if (StartsWith(key, "MAGERR") && valid) return vcl::Format("%5.3f", {1.0 / row.SN[slot]});
    if (StartsWith(key, "MAG") && valid)
        return vcl::Format("%5.3f", {DifferentialMagnitude(row, slot, a, b) + offset});
    return "[?]";
}

} // namespace

void InitBatchPhotRow(TBatchPhotometryItem& row)
{
    row.JD = 0.0;
    row.Airmass = 0.0;
    ClearBatchPhotValues(row);
}

void ClearBatchPhotValues(TBatchPhotometryItem& row)
{
    // Ones rather than zeros keep later arithmetic defined: a flux of 1 is magnitude 0, and an S/N
    // of 1 can be divided by.
    row.Flux.fill(1.0);
    row.SN.fill(1.0f);
    row.Valid.fill(false);
}

void SetBatchPhotValue(TBatchPhotometryItem& row, int32_t slot, double flux, double sn)
{
    if (!ValidSlot(slot)) return;
    // A flux of -50 from a failed or very faint measurement is stored as 1, and the slot still
    // counts as valid, so it does not cut off the slots after it.
    row.Flux[slot] = ClampReal(flux, 1.0, kMaxValue);
    row.SN[slot] = static_cast<float>(ClampReal(sn, kMinSN, kMaxValue));
    row.Valid[slot] = true;
}

int32_t BatchPhotValueCount(const TBatchPhotometryItem& row)
{
    // Counting stops at the first gap: with slots 0, 1 and 3 valid the result is 2, and slot 3 is
    // missing from both the report and the reference sum. Slots should therefore be filled in
    // order from 0.
    int32_t n = 0;
    while (n < kBatchPhotSlots && row.Valid[n])
        ++n;
    return n;
}

double GetBatchPhotFlux(const TBatchPhotometryItem& row, int32_t slot)
{
    return ValidSlot(slot) ? row.Flux[slot] : 1.0;
}

double GetBatchPhotSNR(const TBatchPhotometryItem& row, int32_t slot)
{
    return ValidSlot(slot) ? row.SN[slot] : 1.0;
}

void SumReferenceFlux(const TBatchPhotometryItem& row, int32_t a, int32_t b, int32_t c, double& sum,
                      int32_t& count)
{
    sum = 0.0;
    count = 0;
    const int32_t n = BatchPhotValueCount(row);
    for (int32_t i = 0; i < n; ++i) {
        // The three exclusions may coincide, and an index that matches no slot, such as -1,
        // excludes nothing.
        if (i == a || i == b || i == c) continue;
        sum += row.Flux[i];
        ++count;
    }
    // The lower limit makes the sum usable as a divisor even when no slot was added; the count
    // tells callers whether it means anything.
    sum = ClampReal(sum, 1.0, kMaxValue);
}

double FluxToMagnitude(double flux)
{
    // The floor keeps the logarithm finite; a zero or negative flux comes out as magnitude 45.
    return -2.5 * std::log10(std::max(flux, 1e-18));
}

double DifferentialMagnitude(const TBatchPhotometryItem& row, int32_t slot, int32_t a, int32_t b)
{
    const double flux = GetBatchPhotFlux(row, slot);
    double sum;
    int32_t n;
    SumReferenceFlux(row, a, b, slot, sum, n);
    // flux * n / sum is the flux divided by the mean reference flux. A star of 1000 against
    // references of 4000 and 16000 gives 1000 * 2 / 20000 = 0.1, hence 2.5 magnitudes fainter than
    // the mean.
    return n > 0 ? FluxToMagnitude(flux * n / sum) : FluxToMagnitude(flux);
}

std::string FormatBatchFlux(double value)
{
    if (value < 0.0) value = 0.0;
    // Eleven significant digits hold the at most ten integer digits found below the limit, so
    // large fluxes are not switched to exponent form.
    if (value < kWholeFluxFrom) return vcl::Format("%-12.11g ", {value});
    return vcl::Format("%-12g ", {RoundFloatSafe(value)});
}

std::string FormatJulianDateField(const TBatchPhotometryItem& row)
{
    return vcl::FormatFloat("0000000.000000", row.JD == kNoDateJD ? 0.0 : row.JD);
}

std::string BatchPhotRowText(const TBatchPhotometryItem& row)
{
    std::string text = FormatJulianDateField(row) + "  ";
    const int32_t n = BatchPhotValueCount(row);
    for (int32_t i = 0; i < n; ++i)
        text += FormatBatchFlux(row.Flux[i]);
    return text;
}

// Each pass handles the leftmost tag. For "<8_MAG2>" the underscore is at 1, so the width is 8 and
// the key "MAG2"; a value "1.234" then gets three leading blanks.
std::string ExpandBatchPhotTemplate(const TBatchPhotometryItem& row, std::string_view templateText, int32_t a,
                                    int32_t b, double offset)
{
    std::string text(templateText);
    // Each round replaces one "<" and the replacements hold none, so the
    // expansion ends.
    for (;;) {
        const size_t open = text.find('<');
        if (open == std::string::npos) break;
        const size_t close = text.find('>', open + 1);
        // An opening bracket without a closing one ends the expansion, and the rest of the
        // template stays as typed.
        if (close == std::string::npos) break;
        const std::string tag = UpperCaseAscii(std::string_view(text).substr(open + 1, close - open - 1));
        int32_t width = 0;
        std::string_view key = tag;
        const size_t underscore = tag.find('_');
        // Only an underscore among the first three characters marks a width, which limits widths
        // to two digits; a later underscore remains part of the key.
        if (underscore != std::string::npos && underscore < 3) {
            width = TagWidth(key.substr(0, underscore));
            key = key.substr(underscore + 1);
        }
        std::string value = TagValue(row, key, a, b, offset);
        // Padding only: a value longer than the field is kept whole, so columns can shift but no
        // digits are lost.
        if (static_cast<int32_t>(value.size()) < width) value.insert(0, width - value.size(), ' ');
        text.replace(open, close - open + 1, value);
    }
    return text;
}

void TBatchPhotometry::Clear()
{
    count_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    Template.Clear();
}

void TBatchPhotometry::SetCapacity(int32_t n)
{
    // The size of rows_ is the reserved room and count_ the rows in use, so reserved rows stay
    // invisible to GetRow and the report until NextRow hands them out.
    count_ = 0;
    rows_.assign(static_cast<size_t>(std::max(n, 0)), TBatchPhotometryItem{});
    for (TBatchPhotometryItem& row : rows_)
        InitBatchPhotRow(row);
}

TBatchPhotometryItem* TBatchPhotometry::GetRow(int32_t index)
{
    return index >= 0 && index < count_ ? &rows_[index] : nullptr;
}

const TBatchPhotometryItem* TBatchPhotometry::GetRow(int32_t index) const
{
    return index >= 0 && index < count_ ? &rows_[index] : nullptr;
}

double TBatchPhotometry::FirstDate() const
{
    return count_ > 0 ? rows_[0].JD : 0.0;
}

double TBatchPhotometry::LastDate() const
{
    return count_ > 0 ? rows_[count_ - 1].JD : 0.0;
}

TBatchPhotometryItem& TBatchPhotometry::NextRow()
{
    // A caller that reserved too few rows loses no image.
    if (count_ >= static_cast<int32_t>(rows_.size())) rows_.emplace_back();
    // The reference, like pointers from GetRow, holds only until rows_ grows or is reassigned;
    // finish with it before asking for another row.
    TBatchPhotometryItem& row = rows_[count_++];
    InitBatchPhotRow(row);
    return row;
}

void TBatchPhotometry::MeasureImage(const TAImage& image, double jd, double dx, double dy)
{
    TBatchPhotometryItem& row = NextRow();
    for (int32_t i = 0; i < Template.Count(); ++i) {
        // Star i goes to slot i, which ties the columns of all rows to the template order. Index 0
        // is the target and is measured at its template position without the offset.
        const TStarItem star = MeasureTemplateStar(image, *Template.GetItem(i), i == 0, dx, dy);
        SetBatchPhotValue(row, i, star.Flux, star.SN);
    }
    row.JD = jd;
    row.Airmass = image.GetAirmass(jd);
}

std::vector<std::string> TBatchPhotometry::ReportLines() const
{
    std::vector<std::string> lines;
    lines.push_back(vcl::Format("# Images = %d  %s ... %s", {count_, FirstImageName, LastImageName}));
    lines.push_back(vcl::Format("# TimeStart = %s  TimeEnd = %s",
                                {JulianToISOText(FirstDate(), true), JulianToISOText(LastDate(), true)}));
    // An empty template has no first star; the aperture line then shows three zeros.
    const TStarItem* first = Template.GetItem(0);
    lines.push_back(vcl::Format("# AGB = %d %d %d", {first != nullptr ? int32_t{first->Aperture} : 0,
                                                     first != nullptr ? int32_t{first->Gap} : 0,
                                                     first != nullptr ? int32_t{first->Ring} : 0}));
    lines.push_back("# Julian Date   Object ADU   Reference stars ADU");
    for (int32_t i = 0; i < count_; ++i)
        lines.push_back(BatchPhotRowText(rows_[i]));
    return lines;
}

void BatchMeasureStarList(const TAImage& image, double jd, double dx, double dy, TStarList& list)
{
    // The count is fixed before the loop because Add lengthens the list being read. With
    // TemplateCount 3 and 5 stars present, the first 3 are measured and the list ends with 8; a
    // TemplateCount beyond the list is cut to its length.
    const int32_t n = std::min(list.TemplateCount, list.Count());
    for (int32_t i = 0; i < n; ++i) {
        TStarItem star = MeasureTemplateStar(image, *list.GetItem(i), i == 0, dx, dy);
        if (i == 0) star.JD = jd;
        list.Add(star);
    }
}

} // namespace ov
