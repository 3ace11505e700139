/*
 * Reads the Guide Star Catalog in two forms: zone files with absolute positions, and numbered
 * region files whose stars are offsets from the region's corner. CreateGSCProvider picks the form
 * from the files in the folder. In both providers a query first has the cache load the files that
 * cover the field, then scans the plates and writes item numbers made from the plate's place and
 * the record's index. GetItem takes such a number apart again, so it holds only while that plate
 * stays in the cache. The region files also need the index of region centres that Open reads.
 */
#include "atlas/TGSCProviders.h"

#include "astrometry/CatalogFunctions.h"
#include "atlas/CatalogFileReads.h"
#include "atlas/TableFiles.h"
#include "base/NumericHelpers.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/PngChunks.h"
#include "platform/Avx2Target.h"
#include "platform/FolderListing.h"
#include "platform/Processor.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <numbers>

namespace ov {

namespace {

constexpr double kGSCRadPerDegree = std::numbers::pi / 180.0;

constexpr const char* kOldGSCBandPrefixes[12] = {"0000", "0730", "1500", "2230", "3000", "3730",
                                                 "4500", "5230", "6000", "6730", "7500", "8230"};
// Cell widths in degrees of RA, one per band of 7.5 degrees; the cells widen towards the pole as
// the circles of declination shrink.
constexpr int32_t kOldGSCCellWidths[12] = {5, 5, 5, 5, 5, 6, 8, 9, 10, 15, 30, 180};
// Each entry is the first region number after its band, twelve bands north and then twelve south:
// 1 to 593 lie in N0000, and 594 starts N0730.
constexpr int32_t kGSCRegionBounds[24] = {594,  1178, 1729, 2259, 2781, 3246, 3652, 4014,
                                          4294, 4492, 4615, 4663, 5260, 5838, 6412, 6989,
                                          7523, 8022, 8464, 8840, 9134, 9346, 9490, 9538};
// Sixteen entries, so that a 4-bit index cannot leave the table and the AVX2 decoder can hold it
// in one register half.
constexpr uint8_t kGSCPassBands[16] = {0, 1, 6, 8, 10, 11, 12, 13, 14, 18, 99, 99, 99, 99, 99, 99};

} // namespace

// RA 12.3, Dec -8 gives band 1 and cell 2, so S0730_02.cat. Dec 90 would give band 12, hence the
// limit of 11. The single wrap each way covers RAs from -360 to just below 720.
std::string OldGSCZoneFileName(double ra, double dec)
{
    const int32_t k = std::min(TruncSafe(std::fabs(dec) / 7.5), 11);
    if (ra < 0.0) ra += 360.0;
    if (ra >= 360.0) ra -= 360.0;
    const int32_t cell = std::max(TruncSafe(ra / kOldGSCCellWidths[k]), 0);
    const std::string digits = std::to_string(cell);
    return std::string(dec < 0.0 ? "S" : "N") + kOldGSCBandPrefixes[k] + "_" + (cell < 10 ? "0" : "") +
           digits + ".cat";
}

bool TOldGSCPlate::Load(const std::string& path)
{
    static_assert(sizeof(TOldGSCSkyItem) == 12, "records are read in the file's layout");
    if (path.empty() || !ReadCatalogRecords(path, 0, CatalogFileSize(path) / 12, Records)) return false;
    for (TOldGSCSkyItem& r : Records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        // All three words are read before the record is overwritten, so the conversion can be done
        // in place.
        r = {GetLittleEndian32(p), GetLittleEndian32(p + 4), GetLittleEndian32(p + 8)};
    }
    // RA in 1e-5 degree below 360, Dec + 90 up to 180: the field widths hold
    // more, which only a damaged file uses.
    const auto outside = std::remove_if(Records.begin(), Records.end(), [](const TOldGSCSkyItem& r) {
        return r.RAField() >= 36000000 || r.DecField() > 18000000;
    });
    Dropped = static_cast<int32_t>(Records.end() - outside);
    Records.erase(outside, Records.end());
    return true;
}

bool TOldGSCProvider::Open()
{
    StatusText.clear();
    Cache.Reset(8);
    return true;
}

bool TOldGSCProvider::Close()
{
    Cache.Reset();
    return true;
}

int32_t TOldGSCProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                               std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                               int32_t maxCount)
{
    Cache.Begin(StatusText);
    // The field's width in RA grows towards the poles. The small addend keeps the divisor from
    // being zero there, and 180 degrees either way is already the whole circle.
    const float w = std::min(static_cast<float>(field) / (BoxRAFactor(dec, field) + 0.000001f), 180.0f);
    // The upper and the lower edge, each at three RAs. In a small field several points share a
    // file: at RA 12.5, Dec 0 with w near 1 the six points need just N0000_02 and S0000_02.
    for (const double u : {-0.5, 0.5}) {
        for (const int32_t t : {-1, 0, 1}) {
            const std::string name = OldGSCZoneFileName(ra + w * t, dec + field * u);
            const std::string path = platform::FindFolderFile(CatalogDir, name);
            Cache.Use<TOldGSCPlate>(
                CatalogDir + name,
                [&](TOldGSCPlate& plate) {
                    // Load can fail without setting Dropped; without this line a plate used again
                    // would add its old count once more.
                    plate.Dropped = 0;
                    const bool loaded = plate.Load(path);
                    DroppedRecords += plate.Dropped;
                    return loaded;
                },
                StatusText, "GSC " + CatalogDir);
        }
    }
    // Records hold Dec + 90, so the box is made with the same shift.
    const TPlateQueryBox box =
        MakePlateQueryBox(*this, ra, dec + 90.0, field, magBright, magFaint, 100000.0, 100.0);
    // Only the RA window gets this K, the factor used for w above; the Dec and magnitude ranges
    // come from the plain box.
    TPlateQueryBox raBox = box;
    raBox.K = BoxRAFactor(dec, field) + 0.000001f;
    const TUnitRange decRange = box.DecRange();
    const TUnitRange magRange(box.MagLo, box.MagHi);
    const TRAWindow raWindow = raBox.RAWindow(100000.0, 0.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    return Cache.Scan<TOldGSCPlate>(writer, [&](const TOldGSCPlate& plate, int32_t base, TRefWriter& out) {
        for (int32_t k = 0; k < plate.Count() && !out.Full(); ++k) {
            const TOldGSCSkyItem& r = plate.Records[static_cast<size_t>(k)];
            // The single & joins the tests without a branch between them. Without ShowNonStars
            // only class 0 passes.
            if (decRange.Contains(r.DecField()) & magRange.Contains(r.Magnitude()) &
                raWindow.Contains(r.RAField()) & (ShowNonStars || r.Class() == 0))
                out.Write(base + k);
        }
    });
}

bool TOldGSCProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TOldGSCPlate* plate = Cache.PlateOfItem<TOldGSCPlate>(index, record);
    if (plate == nullptr) return false;
    const TOldGSCSkyItem& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    // Units of 1e-5 degree: 12,345,678 is 123.45678 degrees.
    item.RA = r.RAField() * 0.00001;
    item.Dec = r.DecField() * 0.00001 - 90.0;
    item.Mag = static_cast<float>(r.Magnitude() * 0.01);
    // Sirius: its magnitude does not fit the unsigned field.
    if (r.RAField() == 10128696 && r.Magnitude() < 100) item.Mag = -1.46f;
    item.AuxA = static_cast<float>(r.PosError() * 0.1);
    item.AuxB = static_cast<float>(r.MagError() * 0.01);
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceGSC;
    item.Info1 = r.Class();
    item.Info2 = r.PassBand();
    item.Info3 = r.Flag();
    item.Name = "GSC";
    item.BV = 99.0f;
    return true;
}

namespace {

// Each record as two big-endian numbers, its fields then cut out by shifts:
// far fewer steps than byte by byte, and no branch (the position error's
// limit is a mask), as regions are decoded whole on every load. The fields
// of a decoded record are put together in two 64-bit words and stored with
// two writes instead of eight.
static_assert(std::endian::native == std::endian::little && sizeof(TGSCRecord) == 16 &&
              offsetof(TGSCRecord, DecOffset) == 4 && offsetof(TGSCRecord, StarNumber) == 8 &&
              offsetof(TGSCRecord, Magnitude) == 10 && offsetof(TGSCRecord, PosError) == 12 &&
              offsetof(TGSCRecord, MagError) == 13 && offsetof(TGSCRecord, PassBand) == 14 &&
              offsetof(TGSCRecord, Class) == 15);

// From the top, the 96 bits are: 1 not used here, 14 of star number, 22 of RA offset, 19 of Dec
// offset, 9 of position error, 7 of magnitude error, 11 of magnitude, 4 of pass band, 2 not used,
// 3 of class and 4 not used.
void DecodeGSCRecordsAnywhere(const uint8_t* b, TGSCRecord* records, size_t count)
{
    for (size_t i = 0; i < count; ++i, b += 12) {
        const uint64_t hi = uint64_t{GetBigEndian32(b)} << 32 | GetBigEndian32(b + 4);
        const uint32_t lo = GetBigEndian32(b + 8);
        const uint64_t raOffset = (hi >> 27) & 0x3FFFFF;
        const uint64_t decOffset = (hi >> 8) & 0x7FFFF;
        const uint64_t starNumber = (hi >> 49) & 0x3FFF;
        // The nine bits straddle both numbers: eight end hi and the last one starts lo. A byte of
        // 150 followed by a set bit gives 301, which the next step turns into 255.
        const uint32_t posError9 = static_cast<uint32_t>(hi & 0xFF) * 2 + (lo >> 31);
        // 255 from 256 on: all ones where the top bit of the 9 is set.
        const uint64_t posError = (posError9 | (0u - (posError9 >> 8))) & 0xFF;
        const uint64_t magError = (lo >> 24) & 0x7F;
        const uint64_t magnitude = (lo >> 13) & 0x7FF;
        const uint64_t passBand = kGSCPassBands[(lo >> 9) & 15];
        const uint64_t starClass = (lo >> 4) & 7;
        const uint64_t words[2] = {raOffset | decOffset << 32, starNumber | magnitude << 16 | posError << 32 |
                                                                   magError << 40 | passBand << 48 |
                                                                   starClass << 56};
        std::memcpy(&records[i], words, sizeof words);
    }
}

OV_AVX2_BEGIN

// Two records a step, one in each half of an AVX register: each field's
// bytes are gathered into a little-endian word of the decoded record's
// layout by a byte shuffle, then shifted and masked in place. Count records
// and 4 bytes more must be readable at B.
size_t DecodeGSCRecordPairs(const uint8_t* b, TGSCRecord* records, size_t count)
{
    constexpr char kNone = static_cast<char>(0x80);
    // RA offset from bytes 1 to 4, Dec offset from 3 to 6, the star number
    // from 0 and 1, the magnitude from 9 and 10, the 9 bits of the position
    // error from 7 and 8.
    const __m256i gather =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(4, 3, 2, 1, 6, 5, 4, 3, 1, 0, 10, 9, 8, 7, kNone, kNone));
    const __m256i shifts32 = _mm256_setr_epi32(3, 0, 0, 0, 3, 0, 0, 0);
    const __m256i masks32 = _mm256_setr_epi32(0x3FFFFF, 0x7FFFF, 0, 0, 0x3FFFFF, 0x7FFFF, 0, 0);
    // Right shifts by 1, 5 and 7 as the high halves of products.
    const __m256i shifts16 =
        _mm256_setr_epi16(0, 0, 0, 0, 1 << 15, 1 << 11, 1 << 9, 0, 0, 0, 0, 0, 1 << 15, 1 << 11, 1 << 9, 0);
    // AVX2 has no 16-bit shift with its own count per word, so products do it: the high half of x
    // times 1 << 11 is x >> 5, which brings the magnitude down before this mask cuts it to 11
    // bits.
    const __m256i masks16 =
        _mm256_setr_epi16(0, 0, 0, 0, 0x3FFF, 0x7FF, 0x1FF, 0, 0, 0, 0, 0, 0x3FFF, 0x7FF, 0x1FF, 0);
    // The position error stops at 255; the other words keep their values.
    const __m256i limits16 =
        _mm256_setr_epi16(-1, -1, -1, -1, -1, -1, 255, -1, -1, -1, -1, -1, -1, -1, 255, -1);
    // The magnitude error from byte 8, the pass band's index from byte 10,
    // the class from byte 11, into the record's bytes 13 to 15.
    const __m256i gatherBytes =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                  kNone, kNone, kNone, kNone, kNone, 8, 10, 11));
    const __m256i magErrorMask =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0));
    const __m256i bandIndexMask =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0));
    // Every other byte of the index shuffle picks nothing.
    const __m256i bandIndexNone =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                  kNone, kNone, kNone, kNone, kNone, kNone, 0, kNone));
    const __m256i classMask =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7));
    const __m256i bands =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kGSCPassBands)));

    size_t i = 0;
    for (; i + 2 <= count; i += 2, b += 24) {
        // The byte shuffle works within each 128-bit half, so each record has to sit in a half of
        // its own. The second load reads 4 bytes past the pair.
        const __m256i raw = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 12)), 1);
        const __m256i words = _mm256_shuffle_epi8(raw, gather);
        const __m256i wide = _mm256_and_si256(_mm256_srlv_epi32(words, shifts32), masks32);
        const __m256i narrow =
            _mm256_min_epu16(_mm256_and_si256(_mm256_mulhi_epu16(words, shifts16), masks16), limits16);
        // Words 0 to 3 of each half come from the two offsets, words 4 to 7 from the 16-bit
        // fields.
        const __m256i fields = _mm256_blend_epi16(wide, narrow, 0xF0);
        const __m256i bytes = _mm256_shuffle_epi8(raw, gatherBytes);
        const __m256i magError = _mm256_and_si256(bytes, magErrorMask);
        // The shift works on 16-bit words, so a bit of the class byte moves into the band's byte;
        // the mask removes it. The other bytes have their top bit set and look up zero.
        const __m256i bandIndex =
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(bytes, 1), bandIndexMask), bandIndexNone);
        const __m256i band = _mm256_shuffle_epi8(bands, bandIndex);
        const __m256i starClass = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), classMask);
        // OR is enough because the parts fill different bytes; the limit of 255 has left the
        // magnitude error's byte zero in fields.
        const __m256i record =
            _mm256_or_si256(_mm256_or_si256(fields, magError), _mm256_or_si256(band, starClass));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(records + i), record);
    }
    return i;
}

OV_AVX2_END

void DecodeGSCRecords(const uint8_t* b, TGSCRecord* records, size_t count)
{
    // With 5 records the pairs cover 4 and one is left; with 4 they cover 2 and two are left. The
    // test for more than one also keeps count - 1 from wrapping at 0.
    size_t done = 0;
    // The last record is decoded alone: its pair's load would read past it.
    if (count > 1 && platform::UseAVX() && platform::CPUHasAVX2())
        done = DecodeGSCRecordPairs(b, records, count - 1);
    DecodeGSCRecordsAnywhere(b + 12 * done, records + done, count - done);
}

} // namespace

TGSCRecord DecodeGSCRecord(const uint8_t* b)
{
    TGSCRecord r;
    DecodeGSCRecords(b, &r, 1);
    return r;
}

std::string GSCRegionFolder(int32_t region)
{
    // The first bound above the region names its band: 600 gives N0730 and 4663 gives S0000. From
    // 9538 on the text is empty.
    for (int32_t i = 0; i < 24; ++i)
        if (region < kGSCRegionBounds[i])
            return std::string(i < 12 ? "N" : "S") + kOldGSCBandPrefixes[i % 12];
    return {};
}

int32_t GSCBandFirstRegion(int32_t band)
{
    return band <= 0 ? 1 : kGSCRegionBounds[std::min(band, 24) - 1];
}

std::string GSCRegionFile(int32_t region)
{
    return GSCRegionFolder(region) + "/" + vcl::FormatFloat("0000", region) + ".GSC";
}

// The plate's own fields change only after the last check, so a failed load leaves them as they
// were. The buffer is scratch space that the caller keeps between loads.
bool TNewGSCPlate::Load(const std::string& path, int32_t region, std::vector<uint8_t>& buffer)
{
    if (path.empty()) return false;
    const TCatalogFile file(path);
    if (!file.IsOpen()) return false;
    // A region file is its header and at most 20,000 records: one read
    // brings both, where the header says the records lie within it.
    constexpr int64_t kHeaderBytes = 200;
    constexpr int64_t kMostRegionBytes = kHeaderBytes + 20000 * 12;
    const int64_t size = file.Size();
    buffer.resize(static_cast<size_t>(std::clamp<int64_t>(size, kHeaderBytes, kMostRegionBytes)));
    const int64_t start = file.ReadAt(0, buffer.data(), static_cast<int64_t>(buffer.size()));
    if (start < 0) return false;
    // The header's last byte ends its text.
    const std::string_view text(reinterpret_cast<const char*>(buffer.data()),
                                static_cast<size_t>(std::min<int64_t>(start, kHeaderBytes - 1)));
    // Of the eight numbers, 0 is the byte offset of the records, 3 their count, 4 and 6 the RA and
    // Dec of the corner.
    std::array<double, 8> n{};
    if (ParseNumbers(text, n, false, false) < 8) return false;
    const double count = n[3];
    // Written as negated ranges, so that a NaN is turned away too.
    if (!(count >= 100 && count <= 20000) || !(n[0] >= 0 && n[0] <= static_cast<double>(size))) return false;
    const auto offset = static_cast<int64_t>(n[0]);
    const int64_t wanted = std::min(static_cast<int64_t>(count) * 12, size - offset);
    const uint8_t* records = buffer.data() + offset;
    int64_t got = wanted;
    // A second read is needed only when the records reach past the first one. It overwrites the
    // header, whose numbers have been taken out by now.
    if (offset + wanted > start) {
        buffer.resize(static_cast<size_t>(wanted));
        got = file.ReadAt(offset, buffer.data(), wanted);
        if (got < 0) return false;
        records = buffer.data();
    }
    // The region's corner is a place in the sky, and so is every star from it.
    const double raOrigin = n[4], decOrigin = n[6];
    if (!(raOrigin >= 0.0 && raOrigin < 360.0 && decOrigin >= -90.0 && decOrigin <= 90.0)) return false;
    Records.resize(static_cast<size_t>(got) / 12);
    DecodeGSCRecords(records, Records.data(), Records.size());
    // The records that stay keep their order, on which Query's test for repeated stars relies.
    const auto outside = std::remove_if(Records.begin(), Records.end(), [&](const TGSCRecord& r) {
        return !(r.RAOffset * 0.00001 + raOrigin < 360.0 && r.DecOffset * 0.00001 + decOrigin <= 90.0);
    });
    Dropped = static_cast<int32_t>(Records.end() - outside);
    Records.erase(outside, Records.end());
    Region = region;
    RAOrigin = raOrigin;
    DecOrigin = decOrigin;
    return true;
}

bool TNewGSCProvider::Open()
{
    StatusText.clear();
    Cache.Reset(100);
    RegionCentres.clear();
    const std::string path = platform::FindFolderFile(GlobalOptions.ProgramFolder, "orvetic9.dat");
    std::vector<uint8_t> bytes;
    // Regions are chosen by this index alone, so a missing or short file makes Open fail.
    if (path.empty() || !ReadCatalogFileRange(path, 0, kGSCRegionIndexBytes, bytes) ||
        bytes.size() != static_cast<size_t>(kGSCRegionIndexBytes)) {
        StatusText = "GSC " + MissingTableText("orvetic9.dat", GlobalOptions.ProgramFolder);
        return false;
    }
    RegionCentres.resize(kGSCRegions * 2);
    // RA and Dec alternate, two signed 16-bit numbers per region; without the cast southern
    // declinations would come out as large positive ones.
    for (size_t i = 0; i < RegionCentres.size(); ++i)
        RegionCentres[i] = static_cast<int16_t>(GetLittleEndian16(bytes.data() + i * 2));
    return true;
}

bool TNewGSCProvider::Close()
{
    Cache.Reset();
    buffer_ = {};
    RegionCentres.clear();
    return true;
}

// Chooses the regions whose centre lies within 3 degrees of the given place, whatever the field's
// size, in order of number up to kMaxRegions.
std::vector<int32_t> TNewGSCProvider::RegionsForField(double ra, double dec) const
{
    std::vector<int32_t> regions;
    const double c = std::cos(std::fabs(dec) * kGSCRadPerDegree);
    for (int32_t i = 0; i < static_cast<int32_t>(RegionCentres.size() / 2) && regions.size() < kMaxRegions;
         ++i) {
        const double centreRA = RegionCentres[static_cast<size_t>(2 * i)] * 0.015;
        const double centreDec = RegionCentres[static_cast<size_t>(2 * i + 1)] * 0.01;
        if (std::fabs(centreDec - dec) > 3.0) continue;
        double dRA = std::fabs(FloorModReal(centreRA - ra, 360.0));
        // A centre at 359 and an RA of 1 differ by 358, which the short way round makes 2.
        if (dRA > 180.0) dRA = 360.0 - dRA;
        if (dRA * c <= 3.0) regions.push_back(i + 1);
    }
    return regions;
}

int32_t TNewGSCProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                               std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                               int32_t maxCount)
{
    Cache.Begin(StatusText);
    for (const int32_t region : RegionsForField(ra, dec)) {
        const std::string name = GSCRegionFile(region);
        const std::string path = platform::FindFolderSubPath(CatalogDir, name);
        Cache.Use<TNewGSCPlate>(
            CatalogDir + name,
            [&](TNewGSCPlate& plate) {
                plate.Dropped = 0;
                const bool loaded = plate.Load(path, region, buffer_);
                DroppedRecords += plate.Dropped;
                return loaded;
            },
            StatusText, "GSC " + CatalogDir);
    }
    TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 100000.0, 100.0);
    const TUnitRange magRange(box.MagLo, box.MagHi);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    for (int32_t p = 0; p < Cache.Plates.Count() && !writer.Full(); ++p) {
        const auto* plate = static_cast<const TNewGSCPlate*>(Cache.Plates.GetItem(p));
        // A skipped plate still counts in p, because GetItem looks plates up by that place.
        if (!plate->InUse) continue;
        // Offsets count from the plate's corner, so the ranges are made anew for each plate: Dec
        // 10, field 1 and a corner at 7.5 give 150,000 to 350,000.
        const TUnitRange decRange(RoundInt64((dec - plate->DecOrigin - field) * 100000.0),
                                  RoundInt64((dec - plate->DecOrigin + field) * 100000.0));
        const TRAWindow raWindow = box.RAWindow(100000.0, plate->RAOrigin);
        int32_t lastStar = -1;
        for (int32_t k = 0; k < plate->Count() && !writer.Full(); ++k) {
            const TGSCRecord& r = plate->Records[static_cast<size_t>(k)];
            if (!(decRange.Contains(r.DecOffset) & magRange.Contains(r.Magnitude) &
                  raWindow.Contains(r.RAOffset) & (r.Class == 0)))
                continue;
            // A star measured on several plates comes once per plate, in a row.
            if (r.StarNumber == lastStar) continue;
            // Set only for a written record: if a star's first measurement fails a test, its next
            // one can still be listed.
            lastStar = r.StarNumber;
            // Plate 3, record 500 becomes 3 x 1,048,576 + 500 = 3,146,228. Load allows at most
            // 20,000 records, so k fits the 16 bits GetItem takes.
            writer.Write((p << 20) + k);
        }
    }
    return writer.Count();
}

bool TNewGSCProvider::GetItem(int32_t index, TSkyItem& item, bool full)
{
    if (index < 0) return false;
    const auto* plate = static_cast<const TNewGSCPlate*>(Cache.Plates.GetItem(index >> 20));
    const int32_t record = index & 0xFFFF;
    if (plate == nullptr || record >= plate->Count()) return false;
    const TGSCRecord& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    item.RA = r.RAOffset * 0.00001 + plate->RAOrigin;
    item.Dec = r.DecOffset * 0.00001 + plate->DecOrigin;
    item.Mag = static_cast<float>(r.Magnitude * 0.01);
    item.AuxA = static_cast<float>(r.PosError * 0.1);
    item.AuxB = static_cast<float>(r.MagError * 0.01);
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceGSC;
    item.Info1 = r.Class;
    item.Info2 = r.PassBand;
    item.Info3 = 0;
    // Region 1234, star 567 is GSC 01234/00567; the text is built only when full asks for it.
    item.Name = full ? vcl::Format("GSC %.5d/%.5d", {plate->Region, static_cast<int32_t>(r.StarNumber)})
                     : std::string("GSC");
    item.BV = 99.0f;
    return true;
}

bool TNewGSCProvider::NamesWhileDrawing()
{
    return false;
}

std::unique_ptr<TSkyProvider> CreateGSCProvider(const std::string& folder)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The old form needs its first zone file and no first region file; a folder with both or
    // neither gets the new one. The folder only selects the type and is not stored in the provider
    // here.
    if (CatalogFileExists(dir, "N0000_00.cat") && !CatalogFileExists(dir, "N0000/0001.gsc"))
        return std::make_unique<TOldGSCProvider>();
    return std::make_unique<TNewGSCProvider>();
}

} // namespace ov
