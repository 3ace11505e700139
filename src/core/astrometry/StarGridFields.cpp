/*
 * Maps the star table's fixed field numbers to the columns in view and produces each cell's text,
 * header, width and colour. One array of flags, shared by the whole run, decides which fields have
 * a column; InitStarGridFields fills it from the options, and the column count and both mappings
 * are worked out from it again at each call. A column number therefore holds only as long as the
 * flags stay the same. Texts, headers and widths go by field, so a caller that has a column
 * converts it with FieldOfColumn first.
 */
#include "astrometry/StarGridFields.h"

#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TStarOptions.h"
#include "base/stars/TStarItem.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

struct TStarFieldLook
{
    const char* Header;
    double WidthFactor;
};

// Indexed by field number, so the order must agree with the case labels in StarCellText. Raising
// kStarFieldCount without adding a row here would leave that field a null Header and a width
// factor of 0.
constexpr TStarFieldLook kStarFieldLooks[kStarFieldCount] = {
    {"N#", 0.6},    {"Xc", 1.0},    {"Yc", 1.0},     {"ADU", 1.4},    {"A", 0.4},
    {"P", 0.4},     {"R.A.°", 1.5}, {"DEC.°", 1.45}, {"R.A.", 1.65},  {"DEC", 1.7},
    {"Mag.", 1.0},  {"B-V", 1.0},   {"OC pos", 1.0}, {"OC mag", 1.0}, {"FWHM", 0.9},
    {"Round", 0.9}, {"S/N", 0.9},   {"PSNR", 0.75},  {"A_G_B", 1.2},  {"", 2.7},
};

// Screens denser than this get columns scaled to their pixels per inch.
constexpr int32_t kScaledAbovePpi = 110;

std::array<bool, kStarFieldCount> gStarGridFields = [] {
    std::array<bool, kStarFieldCount> all{};
    all.fill(true);
    return all;
}();
bool gStarGridFieldsSet = false;

bool IsStarField(int32_t field)
{
    return field >= 0 && field < kStarFieldCount;
}

std::string StarFixed(const char* picture, double x)
{
    return vcl::FormatFloat(picture, x);
}

} // namespace

std::array<bool, kStarFieldCount>& StarGridFields()
{
    return gStarGridFields;
}

void InitStarGridFields(const TStarOptions& options)
{
    if (gStarGridFieldsSet) return;
    gStarGridFieldsSet = true;
    std::array<bool, kStarFieldCount>& f = gStarGridFields;
    // Filling first keeps the fields that no option below touches switched on. Paired fields share
    // one option, so they appear and vanish together.
    f.fill(true);
    f[1] = f[2] = options.FieldXY;
    f[6] = f[7] = options.FieldRADecDeg;
    f[8] = f[9] = options.FieldRADecHms;
    f[12] = f[13] = options.FieldOC;
    f[14] = f[15] = options.FieldFWHM;
    f[16] = options.FieldSN;
    f[17] = options.FieldPSNR;
    f[11] = options.FieldBV;
    f[19] = options.FieldName;
}

void ResetStarGridFields()
{
    gStarGridFieldsSet = false;
    gStarGridFields.fill(true);
}

int32_t StarGridColumnCount()
{
    int32_t count = 0;
    for (const bool shown : gStarGridFields)
        count += shown ? 1 : 0;
    return count;
}

int32_t ColumnOfField(int32_t field)
{
    if (!IsStarField(field)) return field;
    if (!gStarGridFields[field]) return -1;
    int32_t column = 0;
    // With fields 1 and 2 hidden, field 3 gets column 1, because only field 0 is counted before
    // it.
    for (int32_t f = 0; f < field; ++f)
        column += gStarGridFields[f] ? 1 : 0;
    return column;
}

int32_t FieldOfColumn(int32_t column)
{
    if (column < 0) return column;
    int32_t seen = 0;
    for (int32_t f = 0; f < kStarFieldCount; ++f) {
        // Hidden fields do not advance the count. With fields 1 and 2 hidden, column 1 skips both
        // and gives field 3, the inverse of ColumnOfField.
        if (!gStarGridFields[f]) continue;
        if (seen == column) return f;
        ++seen;
    }
    // The result can look like a valid field: with 18 columns in view, column 18 returns 18. A
    // caller that must tell the cases apart compares with StarGridColumnCount first.
    return column;
}

std::string StarFieldHeader(int32_t field, const std::string& name)
{
    if (!IsStarField(field)) return {};
    return field == kStarFieldName ? name : kStarFieldLooks[field].Header;
}

double StarFieldWidthFactor(int32_t field)
{
    return IsStarField(field) ? kStarFieldLooks[field].WidthFactor : 1.0;
}

double StarGridBaseWidth(int32_t designedWidth, int32_t pixelsPerInch)
{
    // At 120 pixels per inch a designed width of 64 becomes 80; at exactly 110 it stays 64.
    if (pixelsPerInch > kScaledAbovePpi) return designedWidth * (pixelsPerInch / 96.0);
    return designedWidth;
}

int32_t StarColumnWidth(int32_t field, double baseWidth)
{
    return RoundClamped(baseWidth * StarFieldWidthFactor(field));
}

std::string StarCellText(const TStarItem& s, int32_t index, int32_t field)
{
    switch (field) {
    case 0:
        return std::to_string(index + 1);
    case 1:
        return StarFixed("0.00", s.Xc);
    case 2:
        return StarFixed("0.00", s.Yc);
    case 3:
        // Up to nine significant digits rather than a fixed number of decimals, so the text length
        // varies with the size of the flux.
        return vcl::Format("%.9g", {s.Flux});
    case 6:
        return s.HasRADec ? StarFixed("0.000000", s.RA) : std::string();
    case 7:
        return s.HasRADec ? StarFixed("0.000000", s.Dec) : std::string();
    case 8:
        return s.HasRADec ? RAToText(s.RA) : std::string();
    case 9:
        return s.HasRADec ? DecToText(s.Dec) : std::string();
    case 10:
        return s.HasMag ? StarFixed("0.000", s.Mag) : std::string();
    case 11:
        return s.HasColorIndex() ? StarFixed("0.000", s.BV) : std::string();
    case 12:
        // A negative error stands for no value, while 0 is a real result and shows as 0.00.
        return s.EPos >= 0.0f ? StarFixed("0.00", s.EPos) : std::string();
    case 13:
        return s.EMag >= 0.0f ? StarFixed("0.00", s.EMag) : std::string();
    case 14:
        return StarFixed("0.00", s.FWHM);
    case 15:
        return StarFixed("0.00", s.Roundness);
    case 16:
        return StarFixed("0.0", s.SN);
    case 17:
        return std::to_string(RoundClamped(s.PSNR));
    case 18:
        return vcl::Format("%d_%d_%d", {int32_t{s.Aperture}, int32_t{s.Gap}, int32_t{s.Ring}});
    case 19:
        return s.GetName();
    default:
        return {};
    }
}

std::string StarCellCopyText(const TStarItem& star, int32_t index, int32_t field)
{
    if (field == kStarFieldAstroRef) return star.AstroRef ? "True" : "False";
    if (field == kStarFieldPhotoRef) return star.PhotoRef ? "True" : "False";
    return StarCellText(star, index, field);
}

vcl::TColor StarCellBackground(vcl::TColor window, bool current, bool marked, bool dark)
{
    // The low byte is red and the high byte blue. A white window on a current and marked row goes
    // from 0xFFFFFF to 0xFFF3DF and then 0xCFEFDF; the dark skin's lightening comes last, on top
    // of both.
    vcl::TColor color = window;
    if (current) color = ColorSub(color, 0x000C20);
    if (marked) color = ColorSub(color, 0x300400);
    return dark ? ColorAdd(color, 0x484848) : color;
}

vcl::TColor StarRowNumberColor(bool dark)
{
    return dark ? 0xFFD0D0 : 0x805050;
}

int32_t FirstColumnToFit(std::span<const int32_t> columnWidths, int32_t clientWidth)
{
    const int32_t count = static_cast<int32_t>(columnWidths.size());
    int32_t column = count;
    int32_t sum = 0;
    // Adds widths from the right until the next one would not fit. Widths 50, 40, 30, 20 with a
    // client width of 86 allow 90 pixels, so the last three fit and the result is 1.
    while (column > 0 && sum + columnWidths[column - 1] <= clientWidth + 4) {
        --column;
        sum += columnWidths[column];
    }
    // The upper limit keeps the last two columns in the result's range even when neither fits; the
    // outer max covers tables of fewer than two columns, where count - 2 is negative.
    return std::max(0, std::min(column, count - 2));
}

} // namespace ov
