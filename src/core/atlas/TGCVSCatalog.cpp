/*
 * Reads the variable star table once per run and finds a star in it by its name.
 * FindVariableStarByName splits a name into designation and constellation, packs the designation
 * into the 16-bit code the records use and scans the records for both. GCVSDesignationText turns a
 * code back into text.
 */
#include "atlas/TGCVSCatalog.h"

#include "atlas/Constellations.h"
#include "atlas/TableFiles.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kGCVSLetterBits = 5;
constexpr int32_t kGCVSLetterMask = 0x1F;

// The pointer lets ResetGCVSCatalog drop the catalogue, which ends the life of references
// GCVSCatalog gave out before.
std::unique_ptr<TGCVSCatalog>& GCVSCatalogSlot()
{
    static std::unique_ptr<TGCVSCatalog> catalog;
    return catalog;
}

// A to Z as 1 to 26, anything else 0.
int32_t GCVSLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

} // namespace

bool TGCVSCatalog::Load()
{
    // Attempted keeps a failed read from being repeated at each lookup.
    if (Loaded || Attempted) return Loaded;
    Attempted = true;
    Loaded = ReadTableRecords(ProgramDataFile("orveticB.dat"), kMaxRecords, Records);
    return Loaded;
}

TGCVSCatalog& GCVSCatalog()
{
    std::unique_ptr<TGCVSCatalog>& slot = GCVSCatalogSlot();
    if (!slot) slot = std::make_unique<TGCVSCatalog>();
    return *slot;
}

void ResetGCVSCatalog()
{
    GCVSCatalogSlot().reset();
}

bool ParseGCVSDesignation(std::string_view text, int32_t& code)
{
    code = 0;
    if (text.empty()) return false;
    if (text.size() == 1) {
        code = GCVSLetter(text[0]);
        return code != 0;
    }
    // A second character below 'A' means a V with one to four digits; the unsigned cast keeps
    // bytes from 128 up out of this branch.
    if (static_cast<unsigned char>(text[1]) <= 64) {
        if (text[0] != 'V' || text.size() > 5) return false;
        const std::string_view digits = text.substr(1, 4);
        int32_t number = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + (c - '0');
        }
        if (number <= 0) return false;
        // V335 and V0335 both give 32768 + 335 = 33103.
        code = kGCVSNumberedBit + number;
        return true;
    }
    const int32_t first = GCVSLetter(text[0]), second = GCVSLetter(text[1]);
    if (first == 0 || second == 0 || text.size() != 2) return false;
    code = first + (second << kGCVSLetterBits);
    return true;
}

std::string GCVSDesignationText(const TGCVSItem& item)
{
    if (item.Code & kGCVSNumberedBit) return vcl::Format("V%.4d", {item.Code - kGCVSNumberedBit});
    if (item.Code == 0) return {};
    std::string text(1, static_cast<char>('A' - 1 + (item.Code & kGCVSLetterMask)));
    // Code 594 is 18 + 18 x 32, so RR; below 32 there is no second letter.
    if (item.Code >= (1 << kGCVSLetterBits))
        text += static_cast<char>('A' - 1 + ((item.Code >> kGCVSLetterBits) & kGCVSLetterMask));
    return text;
}

bool FindVariableStarByName(std::string_view text, double& ra, double& dec, double& mag, int32_t& index)
{
    index = -1;
    TGCVSCatalog& catalog = GCVSCatalog();
    if (!catalog.Load()) return false;
    const int32_t constellation = ConstellationOfDesignation(text);
    int32_t code = 0;
    // The last three characters are the constellation, cut off only once it has been recognised.
    if (constellation < 0 || !ParseGCVSDesignation(TrimText(text.substr(0, text.size() - 3)), code))
        return false;
    for (int32_t i = 0; i < catalog.Count(); ++i) {
        const TGCVSItem& item = catalog.Records[static_cast<size_t>(i)];
        if (item.Constellation() != constellation || item.Code != code) continue;
        ra = item.RADeg();
        dec = item.DecDeg();
        mag = item.Mag / 10.0;
        index = i;
        return true;
    }
    return false;
}

} // namespace ov
