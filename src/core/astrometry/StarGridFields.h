#pragma once

#include "vcl/SystemColors.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ov {

class TStarOptions;
struct TStarItem;

// The fields (columns) of the Stars windows' table, by number:
//   0 "N#"  1 "Xc"  2 "Yc"  3 "ADU"  4 "A"  5 "P"  6 "R.A.°"  7 "DEC.°"
//   8 "R.A."  9 "DEC"  10 "Mag."  11 "B-V"  12 "OC pos"  13 "OC mag"
//   14 "FWHM"  15 "Round"  16 "S/N"  17 "PSNR"  18 "A_G_B"  19 "Name"
// Fields 0, 3, 4, 5, 10 and 18 always have a column; the options choose the
// others. The choice is shared by every Stars window of the run.
inline constexpr int32_t kStarFieldCount = 20;
inline constexpr int32_t kStarFieldRow = 0;
inline constexpr int32_t kStarFieldXc = 1;
inline constexpr int32_t kStarFieldFlux = 3;
inline constexpr int32_t kStarFieldAstroRef = 4;
inline constexpr int32_t kStarFieldPhotoRef = 5;
inline constexpr int32_t kStarFieldMag = 10;
inline constexpr int32_t kStarFieldApertures = 18;
inline constexpr int32_t kStarFieldName = 19;

// True for each field that has a column.
std::array<bool, kStarFieldCount>& StarGridFields();
// The first Stars window fills StarGridFields from the options (later
// calls do nothing): every field, then those the options switch.
void InitStarGridFields(const TStarOptions& options);
// The next InitStarGridFields fills them again (tests start afresh).
void ResetStarGridFields();

// The number of columns: the fields that have one.
int32_t StarGridColumnCount();
// The column of Field, counting the fields with a column before it; -1 for
// a field without one; a number outside 0..19 maps to itself.
int32_t ColumnOfField(int32_t field);
// The field of Column; a number outside the columns maps to itself.
int32_t FieldOfColumn(int32_t column);

// The column header; Name is the translated "Name" that field 19 shows.
std::string StarFieldHeader(int32_t field, const std::string& name);
// The width of Field's column relative to the base width.
double StarFieldWidthFactor(int32_t field);
// The base width: the designed width of the first column, scaled by
// PixelsPerInch / 96 only on screens above 110 pixels per inch.
double StarGridBaseWidth(int32_t designedWidth, int32_t pixelsPerInch);
// Field's column width, rounded.
int32_t StarColumnWidth(int32_t field, double baseWidth);

// The text the table shows for Star (at list index Index) in Field, "." as
// decimal separator; empty where the star has no such value and for the
// reference columns 4 and 5, which show a tick glyph instead.
std::string StarCellText(const TStarItem& star, int32_t index, int32_t field);
// The text "Copy selected cell" gives: the cell text, with "True" or
// "False" for the reference columns.
std::string StarCellCopyText(const TStarItem& star, int32_t index, int32_t field);

// The fill of a star row's cell: the window colour (resolved), less 32 red
// and 12 green on the current row, less 48 blue and 4 green for a marked
// star, then 72 lighter in every channel in the dark skin.
vcl::TColor StarCellBackground(vcl::TColor window, bool current, bool marked, bool dark);
// The row-number column's text colour.
vcl::TColor StarRowNumberColor(bool dark);

// The leftmost column from which every column to the right fits into
// ClientWidth + 4 pixels, kept within 0 .. count - 2.
int32_t FirstColumnToFit(std::span<const int32_t> columnWidths, int32_t clientWidth);

} // namespace ov
