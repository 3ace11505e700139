#pragma once

#include "base/stars/TStarList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAImage;

// Batch photometry: the same stars measured in a series of images, one row
// of fluxes per image, tabulated as a flux report and, through a line
// template, as magnitudes and other values.

// The stars a row holds: the target and at most 11 reference stars.
inline constexpr int32_t kBatchPhotSlots = 12;

// One image's measurements; slot i belongs to template star i.
struct TBatchPhotometryItem
{
    double JD = 0.0; // 0 when unknown
    double Airmass = 0.0;
    std::array<double, kBatchPhotSlots> Flux{};
    std::array<float, kBatchPhotSlots> SN{};
    std::array<bool, kBatchPhotSlots> Valid{};
};

// JD and Airmass 0, then ClearBatchPhotValues.
void InitBatchPhotRow(TBatchPhotometryItem& row);
// Every flux and S/N 1, no slot valid.
void ClearBatchPhotValues(TBatchPhotometryItem& row);
// Stores clamp(Flux, 1, 1e25) and clamp(SN, 0.001, 1e25) and marks the slot
// valid; a slot outside 0..11 is ignored.
void SetBatchPhotValue(TBatchPhotometryItem& row, int32_t slot, double flux, double sn);
// The number of leading valid slots.
int32_t BatchPhotValueCount(const TBatchPhotometryItem& row);
// The stored values; 1 for a slot outside 0..11.
double GetBatchPhotFlux(const TBatchPhotometryItem& row, int32_t slot);
double GetBatchPhotSNR(const TBatchPhotometryItem& row, int32_t slot);
// The sum (clamped to 1..1e25) and the count of the fluxes of the leading
// valid slots other than A, B and C.
void SumReferenceFlux(const TBatchPhotometryItem& row, int32_t a, int32_t b, int32_t c, double& sum,
                      int32_t& count);
// -2.5 log10(max(Flux, 1e-18)).
double FluxToMagnitude(double flux);
// The magnitude of Slot against the mean flux of the leading valid slots
// other than A, B and Slot itself; the instrumental magnitude when none
// remains.
double DifferentialMagnitude(const TBatchPhotometryItem& row, int32_t slot, int32_t a, int32_t b);
// A flux as the report writes it: below 1e10 "%-12.11g " (a negative value
// as 0); from 1e10 on rounded to a whole number, "%-12g ", so never in
// exponent form below 1e15.
std::string FormatBatchFlux(double value);
// The JD by "0000000.000000"; 2451545.0 (no date) as zeros.
std::string FormatJulianDateField(const TBatchPhotometryItem& row);
// The date, two blanks and FormatBatchFlux of each leading valid slot.
std::string BatchPhotRowText(const TBatchPhotometryItem& row);
// The line template with each tag in angle brackets replaced from Row, as
// "<JD> <AIRMASS> <ADU1> <SNR1> <MAG1> <MAGERR1>" (star numbers from 1). A
// tag may begin with a field width and "_" ("<8_MAG2>": right-aligned in 8
// characters); an unknown tag, or a star number outside 1..12, becomes
// "[?]". Magnitudes are differential (slots A and B left out of the
// reference) plus Offset.
std::string ExpandBatchPhotTemplate(const TBatchPhotometryItem& row, std::string_view templateText, int32_t a,
                                    int32_t b, double offset);

// The rows of a series: the caller fills Template with the stars to measure
// (the target first), reserves one row per image with SetCapacity, has
// MeasureImage called for each image and sets the two image names; the
// results window then owns the object.
class TBatchPhotometry
{
public:
    TStarList Template;
    std::string FirstImageName;
    std::string LastImageName;

    TBatchPhotometry() { Clear(); }

    // No rows (released), the template emptied.
    void Clear();
    // No rows; room for N cleared rows.
    void SetCapacity(int32_t n);
    int32_t Count() const { return count_; }
    // The row in place; null outside 0 .. Count - 1.
    TBatchPhotometryItem* GetRow(int32_t index);
    const TBatchPhotometryItem* GetRow(int32_t index) const;
    // The JD of the first and the last row; 0 without rows.
    double FirstDate() const;
    double LastDate() const;

    // Measures every template star in Image into the next row (one beyond
    // the reserved rows is added): the star's background measured, every
    // star but the first moved by (DX, DY), with the star options'
    // background iteration, noise and gain. Stars beyond the 12th are
    // measured and not stored. The row takes JD and the image's airmass.
    void MeasureImage(const TAImage& image, double jd, double dx, double dy);
    // A new row at the end, initialised (InitBatchPhotRow), for values
    // measured elsewhere.
    TBatchPhotometryItem& NextRow();
    // The report: image count and names, first and last date, the first
    // template star's apertures, the column line and one line per row.
    std::vector<std::string> ReportLines() const;

private:
    int32_t count_ = 0;
    std::vector<TBatchPhotometryItem> rows_;
};

// Appends to List one measurement of each of its first TemplateCount stars
// in Image (every star but the first moved by (DX, DY)), the first one
// dated JD.
void BatchMeasureStarList(const TAImage& image, double jd, double dx, double dy, TStarList& list);

} // namespace ov
