/*
 * Turns a file of packed 8-byte star records into a table indexed by star number, and answers text
 * queries from it. Load accepts the file only when header and size agree, then blanks impossible
 * positions. FindHDStar parses the text, loads the shared catalogue on first use and passes the
 * number to GetStar. A failed load leaves an empty catalogue in the slot, so the file is not tried
 * again until ResetHDStarCatalog.
 */
#include "atlas/THDStarCatalog.h"

#include "atlas/TableFiles.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FileServices.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <memory>

namespace ov {

namespace {

std::unique_ptr<THDStarCatalog>& HDStarCatalogSlot()
{
    static std::unique_ptr<THDStarCatalog> catalog;
    return catalog;
}

} // namespace

void THDStarCatalog::Load(const std::string& file)
{
    Records.clear();
    Count = 0;
    DroppedRecords = 0;
    const int64_t size = file.empty() ? -1 : platform::FileSizeByName(file);
    // More records than HD numbers would be no table of the writer's.
    constexpr int64_t kMostRecords = int64_t{1} << 20;
    // Checked before the allocation, so a wrong file can claim at most 12 + 1,048,576 x 8 bytes.
    if (size < kHDTableHeaderBytes || size > kHDTableHeaderBytes + kMostRecords * 8) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (ReadTableFile(file, bytes.data(), size) != size) return;
    // Widened to 64 bits so that records * 8 below cannot overflow.
    const int64_t records = GetLittleEndian32(bytes.data() + 8);
    if (!std::equal(std::begin(kHDTableMark), std::end(kHDTableMark), bytes.begin()) ||
        GetLittleEndian32(bytes.data() + 4) != kHDTableVersion || size != kHDTableHeaderBytes + records * 8)
        return;
    Records.resize(static_cast<size_t>(std::min<int64_t>(records, kMaxNumber)));
    for (size_t i = 0; i < Records.size(); ++i) {
        const uint8_t* p = bytes.data() + kHDTableHeaderBytes + 8 * i;
        THDCompStar star{GetLittleEndian32(p), GetLittleEndian32(p + 4)};
        // RA below 24 h and Dec within the poles; anything else reads as a
        // number without a star.
        if ((star.Word0 & 0xFFFFFF) >= 24 * 36000 || star.Word1 > 180 * 3600) {
            // The record is blanked, not removed, because its index is the star number less one.
            // 90 * 3600 is Dec 0.
            star = {0, 90 * 3600};
            ++DroppedRecords;
        }
        Records[i] = star;
    }
    Count = static_cast<int32_t>(Records.size());
}

bool THDStarCatalog::GetStar(int32_t n, double& ra, double& dec, double& mag) const
{
    if (n < 1 || n > Count) return false;
    const THDCompStar& star = Records[static_cast<size_t>(n - 1)];
    const double starRA = (star.Word0 & 0xFFFFFF) / 36000.0 * 15.0;
    const double starDec = star.Word1 / 3600.0 - 90.0;
    // The exact comparison holds for blanks: 324000 / 3600 - 90 is exactly 0.
    if (starRA == 0.0 && starDec == 0.0) return false;
    ra = starRA;
    dec = starDec;
    // Code 85 gives 8.5 - 2 = 6.5.
    mag = (star.Word0 >> 24) / 10.0 - kHDMagnitudeOffset;
    return true;
}

bool FindHDStar(std::string_view text, double& ra, double& dec, double& mag)
{
    if (text.size() <= 2 || (text[0] != 'H' && text[0] != 'h') || (text[1] != 'D' && text[1] != 'd'))
        return false;
    const std::string_view rest = TrimText(text.substr(2));
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The digits must reach the end of the text: "HD 48915" passes, "HD 48915a" does not.
    if (ec != std::errc() || end != rest.data() + rest.size() || n <= 0) return false;
    std::unique_ptr<THDStarCatalog>& slot = HDStarCatalogSlot();
    if (!slot) {
        slot = std::make_unique<THDStarCatalog>();
        slot->Load(CatalogDataFile("hdraper.dat"));
    }
    return slot->GetStar(n, ra, dec, mag);
}

void ResetHDStarCatalog()
{
    HDStarCatalogSlot().reset();
}

} // namespace ov
