/*
 * Builds a small index with the centre of each GSC region, taken from the stars in its file.
 * WriteGSCRegionIndex collects the whole table in memory and opens the target after the last
 * region, so a stopped run writes nothing. EnsureGSCRegionIndex calls it when the index is not
 * there yet and the folder looks like a copy of the catalogue.
 */
#include "atlas/GSCRegionIndex.h"

#include "atlas/TGSCProviders.h"
#include "atlas/TableFiles.h"
#include "base/ImageProgressHook.h"
#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "platform/FolderListing.h"
#include "platform/ReplacingFile.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

// Stores the low 16 bits, low byte first, negative values in two's complement: -9000 becomes D8
// DC. The caller must keep the value within 16 bits and offset + 1 inside the string.
void PutGSCIndexWord(std::string& bytes, size_t offset, int32_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

bool WriteGSCRegionIndex(const std::string& catalogDir, const std::string& target, int32_t& missing,
                         std::string& error)
{
    std::string bytes(static_cast<size_t>(kGSCRegionIndexBytes), '\0');
    missing = 0;
    TNewGSCPlate plate;
    std::vector<uint8_t> buffer;
    for (int32_t region = 1; region <= kGSCRegions; ++region) {
        if (!ImageProgress(kGSCRegions, region - 1, 0, 1)) {
            error = "Stopped: " + target;
            return false;
        }
        // Four bytes per region, RA word then Dec word; region 1 starts at byte 0.
        const size_t offset = static_cast<size_t>(region - 1) * 4;
        const std::string path = platform::FindFolderSubPath(catalogDir, GSCRegionFile(region));
        if (!plate.Load(path, region, buffer) || plate.Records.empty()) {
            ++missing;
            // Marks a region without stars; its RA word keeps the 0 the string was filled with.
            PutGSCIndexWord(bytes, offset + 2, -9000);
            continue;
        }
        // Offsets count from the region's origin, so the box does not break
        // at RA 0 even where the region spans it.
        const auto [raLo, raHi] = std::minmax_element(
            plate.Records.begin(), plate.Records.end(),
            [](const TGSCRecord& a, const TGSCRecord& b) { return a.RAOffset < b.RAOffset; });
        const auto [decLo, decHi] = std::minmax_element(
            plate.Records.begin(), plate.Records.end(),
            [](const TGSCRecord& a, const TGSCRecord& b) { return a.DecOffset < b.DecOffset; });
        // The factor is half of 0.00001 degree, so the sum of the two extremes gives their middle:
        // offsets 100000 and 300000 lie 2 degrees from the origin. The modulo brings a centre past
        // 360 back into the circle.
        const double ra = FloorModReal(plate.RAOrigin + (raLo->RAOffset + raHi->RAOffset) * 0.000005, 360.0);
        const double dec =
            std::clamp(plate.DecOrigin + (decLo->DecOffset + decHi->DecOffset) * 0.000005, -90.0, 90.0);
        // Steps of 0.015 degree divide the circle into 24000. A centre of 359.999 would round to
        // 24000, so it is held at 23999.
        PutGSCIndexWord(bytes, offset, std::min(RoundClamped(ra / 0.015), 23999));
        PutGSCIndexWord(bytes, offset + 2, RoundClamped(dec / 0.01));
    }
    ImageProgress(kGSCRegions, kGSCRegions, 0, 1);
    // Some missing regions are accepted and counted; a folder with none fails before the target is
    // touched.
    if (missing == kGSCRegions) {
        error = "No GSC region file in " + catalogDir;
        return false;
    }
    platform::TReplacingFile out(target);
    if (!out.Open() || !out.Write(bytes) || !out.Commit(false)) {
        error = "Cannot write " + target;
        return false;
    }
    return true;
}

bool EnsureGSCRegionIndex(const std::string& catalogDir, std::string& error)
{
    // An index already present is taken as it is, without looking at the catalogue folder.
    if (!ProgramDataFile("orvetic9.dat").empty()) return true;
    const std::string target = GlobalOptions.ProgramFolder + "orvetic9.dat";
    // The first region of each declination band: a folder without any is
    // no copy of the GSC, and is not searched region by region.
    bool hasRegions = false;
    for (int32_t band = 0; band < 24 && !hasRegions; ++band)
        hasRegions =
            !platform::FindFolderSubPath(catalogDir, GSCRegionFile(GSCBandFirstRegion(band))).empty();
    if (GlobalOptions.ProgramFolder.empty() || !hasRegions) {
        error = "GSC " + MissingTableText("orvetic9.dat", GlobalOptions.ProgramFolder);
        return false;
    }
    // The count is dropped here, so an incomplete catalogue still reports success.
    int32_t missing = 0;
    return WriteGSCRegionIndex(catalogDir, target, missing, error);
}

} // namespace ov
