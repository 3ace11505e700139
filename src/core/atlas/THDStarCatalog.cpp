#include "atlas/THDStarCatalog.h"

#include "atlas/TableFiles.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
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
    ReadTableRecords(file, kMaxNumber, Records);
    Count = static_cast<int32_t>(Records.size());
}

bool THDStarCatalog::GetStar(int32_t n, double& ra, double& dec, double& mag) const
{
    if (n < 1 || n > Count) return false;
    const THDCompStar& star = Records[static_cast<size_t>(n - 1)];
    const double starRA = (star.Word0 & 0xFFFFFF) / 36000.0 * 15.0;
    const double starDec = star.Word1 / 3600.0 - 90.0;
    if (starRA == 0.0 && starDec == 0.0) return false;
    ra = starRA;
    dec = starDec;
    mag = (star.Word0 >> 24) / 10.0;
    return true;
}

bool FindHDStar(std::string_view text, double& ra, double& dec, double& mag)
{
    if (text.size() <= 2 || (text[0] != 'H' && text[0] != 'h') || (text[1] != 'D' && text[1] != 'd'))
        return false;
    const std::string_view rest = TrimText(text.substr(2));
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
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
