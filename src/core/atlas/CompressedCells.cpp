/*
 * Cuts the sky into cells of 12 by 3 degrees, chooses the cells a field needs and loads their
 * files as raw bytes. A query samples positions across its box with CellsForField, which turns
 * each into a cell through CompressedCellOf. CompressedCellName then gives the file name that
 * ReadCellFile looks up. Angles here are in degrees.
 */
#include "atlas/CompressedCells.h"

#include "atlas/UcacZones.h"
#include "base/NumericHelpers.h"
#include "platform/FolderListing.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

TCellIndex CompressedCellOf(double ra, double dec)
{
    TCellIndex cell;
    // RA -0.5 folds to 359.5 and gives cell 29; the clamp keeps a fold that rounds up to 360 from
    // giving 30.
    cell.RA = ClampInt(TruncSafe(FloorModReal(ra, 360.0) / 12.0), 0, kCellRACount - 1);
    // Dec 90 would give 180 / 3 = 60, one past the last row; capped at 179.99 it stays in row 59.
    cell.Dec = TruncSafe(ClampReal(dec + 90.0, 0.0, 179.99) / 3.0);
    return cell;
}

std::string CompressedCellName(std::string_view prefix, TCellIndex cell)
{
    return std::string(prefix) + vcl::Format("%.2d_%.2d.cmp", {cell.Dec, cell.RA});
}

double BVFromBpRp(double x)
{
    double result;
    if (x < 0.0) {
        result = 0.423 * x + 0.006;
    } else if (x > 2.5) {
        result = 1.8;
    } else {
        const double p = 0.4899 * x + 0.974 * x * x - 0.2496 * x * x * x + 0.02441;
        const double q = 0.06629 * x + 0.2346 * x * x - 0.02157 * x * x * x + 0.01842;
        // For x = 1, p is about 1.239 and q about 0.298, so the result is about 0.80.
        result = (p - q) * 0.85;
    }
    return ClampReal(result, -1.0, 1.8);
}

bool TCompressedCellProvider::Open()
{
    StatusText.clear();
    // A field samples at most 99 cells, so one query fits whole.
    Cache.Plates.SetCapacity(100);
    return true;
}

bool TCompressedCellProvider::Close()
{
    Cache.Reset(0);
    return true;
}

int32_t TCompressedCellProvider::CellsForField(double ra, double dec, double field,
                                               std::array<TCellIndex, kMaxCellsForField>& cells)
{
    double c = ClampReal(std::cos(std::fabs(dec) * std::numbers::pi / 180.0), 0.000001, 1.0);
    // Near the pole the steps would outgrow a cell: field 1 at Dec 86 gives 14.3 degrees, so c
    // becomes 1 / 12 and the step exactly 12.
    if (field / c > 12.0) c = field / 12.0;
    const double step = field / c;
    // The box is as wide in RA as its edge nearer the pole needs, which the
    // steps of the centre's cosine may fall short of: the edges are sampled
    // too, with enough steps that no cell lies between them.
    const double halfWidth = std::min(field / (BoxRAFactor(dec, field) + 0.000001f), 180.0);
    // Leaves at most 12 degrees between the last step and the box edge: half-width 40 with step 12
    // needs ceil(28 / 12) = 3 steps.
    const int32_t stepsToGap = step > 0.0 ? TruncSafe(std::ceil((halfWidth - 12.0) / step)) : 0;
    int32_t count = 0;
    for (int32_t i = -1; i <= 1; ++i) {
        const double rowDec = dec + field * i;
        const double a = std::fabs(rowDec);
        int32_t n = a > 86.0 ? 15 : a > 84.0 ? 4 : a > 82.0 ? 3 : a > 79.0 ? 2 : 1;
        // With n at most 15 a row adds up to 31 steps and 2 edges, so three rows just fill the 99
        // entries.
        n = std::min(std::max(n, stepsToGap), 15);
        for (int32_t j = -n; j <= n; ++j)
            cells[static_cast<size_t>(count++)] = CompressedCellOf(ra + step * j, rowDec);
        if (halfWidth > step * n) {
            cells[static_cast<size_t>(count++)] = CompressedCellOf(ra - halfWidth, rowDec);
            cells[static_cast<size_t>(count++)] = CompressedCellOf(ra + halfWidth, rowDec);
        }
    }
    return count;
}

void TCompressedCellProvider::CellDecLimits(double dec0, double dec, double field, int32_t& lo, int32_t& hi)
{
    lo = RoundClamped((dec - dec0 - field) * kCellUnitsPerDegree);
    hi = RoundClamped((dec - dec0 + field) * kCellUnitsPerDegree);
}

bool TCompressedCellProvider::ReadCellFile(const std::string& name, std::string_view fallback,
                                           int32_t recordSize, std::vector<uint8_t>& bytes) const
{
    std::string path = platform::FindFolderSubPath(CatalogDir, name);
    if (path.empty() && !fallback.empty())
        path = platform::FindFolderSubPath(CatalogDir, std::string(fallback) + "/" + name);
    TZoneFileReader file;
    if (path.empty() || !file.Open(path, recordSize)) return false;
    try {
        // The bytes are copied out while the reader is still open, so the result does not depend
        // on it.
        const uint8_t* block = nullptr;
        const int32_t n = file.ReadBlock(file.RecordCount(), block);
        bytes.assign(block, block + static_cast<size_t>(n) * static_cast<size_t>(recordSize));
    } catch (const EOrvetica&) {
        return false;
    }
    return true;
}

} // namespace ov
