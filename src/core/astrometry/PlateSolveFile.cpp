/*
 * Reads a packed star file into memory, indexes where each sky zone begins, and answers field
 * queries by walking the packed words. Loading goes from Load through ReadWords and LoadWords to
 * BuildIndex, and a file that fails on the way answers no query. Query turns a field into
 * declination bands and one or two RA ranges, ScanZone appends the matching stars of one band and
 * range, and the sorted result is cut to the wanted number. The mutex covers creating and
 * replacing the shared file, not the queries that run on it.
 */
#include "astrometry/PlateSolveFile.h"

#include "base/NumericHelpers.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/ProgramFolders.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unistd.h>

namespace ov {

namespace {

// A file beyond this size is no star file of ours (a full-sky catalogue down
// to magnitude 16.9 stays far below it); refused before anything is
// allocated.
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;
// A field whose edge lies beyond the pole is searched taller and with more stars.
constexpr double kPolarHeightFactor = 1.2;
constexpr double kPolarCountFactor = 1.44;
// Bands are visited with a step just under a degree so that rounding never
// skips one.
constexpr double kBandStep = 0.999;

uint32_t WordCode(uint32_t word)
{
    return word >> 25;
}

// The file's bytes as little-endian words (a trailing part of a word is not read).
std::vector<uint32_t> ReadWords(const std::string& name)
{
    const int fd = platform::OpenRegularFileForReading(name);
    if (fd < 0) throw EOrvetica("Plate solve file unreadable");
    std::vector<uint32_t> words;
    try {
        const int64_t size = platform::FileSizeByName(name);
        if (size < 0 || size > kMaxFileBytes) throw EOrvetica("Plate solve file unreadable");
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        size_t got = 0;
        // A read may deliver less than asked, so the loop goes on until the buffer is full. A file
        // that ends early just leaves got smaller, and the word count below follows got rather
        // than size.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) throw EOrvetica("Plate solve file unreadable");
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        words.resize(got / 4);
        for (size_t i = 0; i < words.size(); ++i) {
            const unsigned char* b = bytes.data() + 4 * i;
            words[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return words;
}

struct TSharedFile
{
    std::mutex Mutex;
    std::unique_ptr<TPlateSolveFile> File;
    std::string Folder;
};

TSharedFile& Shared()
{
    static TSharedFile shared;
    return shared;
}

} // namespace

double PlateSolveLimitMagnitude(double width, double height)
{
    return ClampReal(13.3 - std::log2(width * height), 8.0, 19.0);
}

int32_t PlateSolveDecZone(double dec)
{
    // Adding 90 first makes the truncation round southwards on both sides of the equator: -0.5
    // becomes 89.5, then 89, then band -1. The clamp keeps the pole itself in band 89.
    return TruncSafe(ClampReal(dec, -89.9999, 89.9999) + 90.0) - 90;
}

int32_t PlateSolveZoneNumber(double ra, double dec)
{
    // RA 10.7 and Dec 5.2 give Trunc(21.4) = 21 plus 720 x 95, zone 68421.
    return TruncSafe(ClampReal(ra, 0.0, 359.99) * 2.0) +
           kPlateSolveZonesPerBand * (PlateSolveDecZone(dec) + 90);
}

double PlateSolveFieldFactor(double width, double cosD)
{
    const double w = width / cosD;
    if (w <= 60.0) return 1.0;
    if (w >= 180.0) return 3.0;
    return 1.0 + 2.0 * (w - 60.0) / 120.0;
}

int32_t PlateSolveRaRanges(double ra, double width, double cosD, bool nearPole,
                           std::array<TRARange, 2>& ranges)
{
    if (width / cosD > 179.9 || nearPole) {
        ranges[0] = {0.0, 360.0};
        return 1;
    }
    // RA 1 with a half width of 2 gives -1..3, returned as 0..3 and 359..360. The width test above
    // keeps the span under half a circle, so it cannot cross both ends.
    const double half = width / cosD / 2.0;
    const double lo = ra - half, hi = ra + half;
    if (lo < 0.0) {
        ranges[0] = {0.0, hi};
        ranges[1] = {lo + 360.0, 360.0};
        return 2;
    }
    if (hi >= 360.0) {
        ranges[0] = {lo, 360.0};
        ranges[1] = {0.0, hi - 360.0};
        return 2;
    }
    ranges[0] = {lo, hi};
    return 1;
}

TPlateSolveFile::TPlateSolveFile() : ZoneIndex(kPlateSolveZones, 0) {}

void TPlateSolveFile::Load(const std::string& folder)
{
    if (Unavailable || Count > 0) return;
    // The flag goes up first because an exception skips the line that lowers it.
    Unavailable = true;
    const std::string name =
        platform::FindFolderFile(folder.empty() ? ExecutableFolder() : folder, kPlateSolveFileName);
    if (name.empty()) return;
    LoadWords(ReadWords(name));
    Unavailable = false;
}

void TPlateSolveFile::LoadWords(std::vector<uint32_t> words)
{
    Words = std::move(words);
    // BuildIndex runs up to Count, so Count has to be set before the index is known to be valid;
    // the handler takes it back to 0.
    Count = static_cast<int32_t>(Words.size());
    try {
        BuildIndex();
    } catch (...) {
        // A file without a valid index answers no query.
        Count = 0;
        Words.clear();
        throw;
    }
}

void TPlateSolveFile::BuildIndex()
{
    int32_t zones = 0;
    for (int32_t i = 0; i < Count; ++i) {
        if (WordCode(Words[i]) != kPlateSolveZoneCode) continue;
        if (zones >= kPlateSolveZones) throw EOrvetica("Plate solve index too high");
        ZoneIndex[zones++] = i;
    }
    // This check must precede the next one: it turns away an empty file before Words[Count - 1] is
    // read.
    if (zones < kPlateSolveZones) throw EOrvetica("Plate solve index count");
    if (WordCode(Words[Count - 1]) != kPlateSolveEndCode) throw EOrvetica("Plate solve end of file");
}

int32_t TPlateSolveFile::ZoneStart(double ra, double dec) const
{
    const int32_t zone = PlateSolveZoneNumber(ra, dec);
    if (zone < 0 || zone >= kPlateSolveZones || Count == 0)
        throw EOrvetica("Plate solve catalog index error");
    return ZoneIndex[zone];
}

int32_t TPlateSolveFile::BandEnd(int32_t band) const
{
    // Band + 91 is the next band counted from the south pole: band -90 ends at zone 720, while
    // band 89 gives 129600, past the index, and so ends at Count.
    const int32_t next = (band + 91) * kPlateSolveZonesPerBand;
    return next < kPlateSolveZones ? ZoneIndex[next] : Count;
}

TPlateSolveFile& SharedPlateSolveFile()
{
    TSharedFile& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    // File is assigned before Load runs, so if Load throws, later calls return the same
    // unavailable object instead of trying again.
    if (!shared.File) {
        shared.File = std::make_unique<TPlateSolveFile>();
        shared.File->Load(shared.Folder);
    }
    return *shared.File;
}

void ResetSharedPlateSolveFile(const std::string& folder)
{
    TSharedFile& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    shared.File.reset();
    shared.Folder = folder;
}

void TPlateSolveQueryNew::Query(int32_t n, double ra, double dec, double width, double height)
{
    Len = 0;
    if (!file_.IsLoaded()) return;
    const double magLimit = PlateSolveLimitMagnitude(width, height);
    ra = ClampReal(ra, 0.0, 359.999);
    dec = ClampReal(dec, -89.999, 89.999);
    // The edge farther from the equator decides, because a degree of RA is narrowest there and the
    // field spans the most RA.
    const double edge = std::fabs(dec) + height / 2.0;
    const bool nearPole = edge >= 90.0;
    const double cosD = std::cos(ClampReal(edge, 0.0, 89.999) * kRadPerDeg);
    double factor = PlateSolveFieldFactor(width, cosD);
    // The magnitude limit, edge and field factor above come from the height as asked for; the
    // declination limits and the pass count below use the enlarged one.
    if (nearPole) {
        height *= kPolarHeightFactor;
        factor *= kPolarCountFactor;
    }
    std::array<TRARange, 2> ranges;
    const int32_t rangeCount = PlateSolveRaRanges(ra, width, cosD, nearPole, ranges);
    const double decMin = dec - height / 2.0, decMax = dec + height / 2.0;
    double d = decMin;
    int32_t previous = -9999;
    // A height of 2 gives Trunc(2.02) + 2 = 4 passes, enough to reach the last band despite the
    // short step. Surplus passes add nothing, since a repeated band is skipped and ScanZone drops
    // stars beyond decMax.
    const int32_t passes = TruncSafe(height * 1.01) + 2;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const int32_t band = PlateSolveDecZone(d);
        if (band != previous)
            for (int32_t r = 0; r < rangeCount; ++r)
                ScanZone(band, ranges[r].From, ranges[r].To, decMin, decMax, magLimit);
        previous = band;
        d += kBandStep;
    }
    // Sorting has to come before the cut, so that the stars cut off are the faintest ones.
    SortByPacked();
    Len = std::min(Len, RoundClamped(n * factor));
    Len = std::max(Len, 0);
}

void TPlateSolveQueryNew::SortByPacked()
{
    // Brightest first, then by declination; the RA only makes the order of
    // twins definite.
    std::sort(Stars.begin(), Stars.begin() + Len, [](const TResultStar& a, const TResultStar& b) {
        return a.Packed != b.Packed ? a.Packed < b.Packed : a.RA < b.RA;
    });
}

bool TPlateSolveQueryNew::GetStar(int32_t index, double& ra, double& dec, double& mag) const
{
    if (index < 0 || index >= Len) return false;
    const TResultStar& s = Stars[index];
    ra = s.RA * (360.0 / kPlateSolveRAUnits);
    // The mask keeps 23 bits, room for 8,388,607, and the largest declination is 180 x 32,000 =
    // 5,760,000.
    dec = (s.Packed & 0x7FFFFFu) / static_cast<double>(kPlateSolveDecUnits) - 90.0;
    mag = ((s.Packed >> 24) & 0x7Fu) * 0.1 + 4.5;
    return true;
}

void TPlateSolveQueryNew::ScanZone(int32_t band, double raMin, double raMax, double decMin, double decMax,
                                   double magLimit)
{
    constexpr double kRAScale = kPlateSolveRAUnits / 360.0;
    const int64_t g = RoundClamped(raMin * kRAScale);
    const int64_t h = RoundClamped(raMax * kRAScale);
    const int64_t m = RoundClamped((decMin + 90.0) * kPlateSolveDecUnits);
    const int64_t r = RoundClamped((decMax + 90.0) * kPlateSolveDecUnits);
    const int64_t base = static_cast<int64_t>(band + 90) * kPlateSolveDecUnits;
    const int32_t end = file_.BandEnd(band);
    int64_t running = 0;
    // The walk starts at the word of the zone that holds raMin, which sets the running RA
    // absolutely, and continues through the band's later zones. Passing band as the declination
    // works because it is the band's own southern edge.
    for (int32_t i = file_.ZoneStart(raMin, band); i < end; ++i) {
        const uint32_t word = file_.Words[i];
        const uint32_t code = WordCode(word);
        if (code == kPlateSolveEndCode) return;
        if (code >= kPlateSolveRACode) {
            running = word & 0x7FFFFFu;
            continue;
        }
        // The increment must be added before any test can skip the star, because the next star's
        // RA builds on it.
        running += word & 0x3FFu;
        if (running < g) continue;
        // RA rises through the band, so nothing further on can match.
        if (running > h) return;
        // The 15 bits could place a star up to a degree past its band (past
        // the pole in the last one): such a word is no star of this file.
        const int64_t decOffset = (word >> 10) & 0x7FFFu;
        if (decOffset > kPlateSolveDecUnits) continue;
        const int64_t decUnits = base + decOffset;
        if (decUnits < m || decUnits > r) continue;
        if (code * 0.1 + 4.5 > magLimit) continue;
        if (Len >= kPlateSolveMaxStars) return;
        Stars[Len++] = {static_cast<uint32_t>(running), static_cast<uint32_t>(decUnits) | code << 24};
    }
}

} // namespace ov
