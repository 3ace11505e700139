/*
 * Lists the NGC, IC, UGC, PGC, Sharpless and PK objects in a field and fills in one of them by its
 * item number. Query runs the lists in turn through one writer, all but the Sharpless one testing
 * declinations in their table's own units. Each list has its own block of item numbers, by which
 * GetItem and SetItemFlag find the table. The NGC, IC and UGC lists also put their positions into
 * listed_, which the UGC and PGC lists ask before writing, so the order of the calls decides which
 * catalogue's entry is kept.
 */
#include "atlas/TDeepProvider.h"

#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/ObjectField.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/TLedaCatalog.h"
#include "atlas/TNGCIC.h"
#include "base/options/TOVOptions.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

#include <charconv>

namespace ov {

namespace {

// NGC and IC objects are listed down to this many magnitudes below the
// limit: their catalogue magnitudes are rough and mostly photographic.
constexpr int32_t kNGCExtraMagnitudes = 3;
// Two UGC records the atlas never lists.
constexpr int32_t kUgcNeverListed[] = {5398, 11365};
// PK nebulae unmarked are listed from this faint limit on.
constexpr double kPKShownFromMag = 11.0;
constexpr double kSharplessClassMargin = 0.5;
constexpr int32_t kPKOutline = 50;
constexpr int32_t kRoundOutlinePA = 90;
// PGC galaxies whose position angle the compilation gets wrong.
constexpr int32_t kPGCFixedPA[][2] = {{213321, 65}, {212458, 48}};

constexpr int32_t kDeepTableItemEnd = 13900;
constexpr int32_t kSharplessItemEnd = kDeepItemSharpless + kSharplessCount;
constexpr int32_t kPKItemEnd = kDeepItemPK + kPKCount;
constexpr int32_t kOpenNGCItemEnd = kDeepItemOpenNGC + 16000;
constexpr int32_t kUgcItemEnd = kDeepItemUgc + kUgcCount;
constexpr int32_t kPGCItemEnd = kDeepItemPGC + TLedaCatalog::kMaxRecords;
// In a record's Messier field 0 means not looked up yet and 255 looked up without a match, so the
// search runs once per record.
constexpr uint8_t kMessierNone = 255;
constexpr uint32_t kUgcMarkBit = 0x80000000u;

// The Get methods below call this only after their checks, so an item stays untouched when they
// return false.
void StartDeepItem(TSkyItem& item)
{
    item.Clear();
    item.Catalog = kSkySourceNone;
    item.BV = 99.0f;
}

// The Messier number whose cross-index entry is Entry, the last that is;
// 0 for none. The markers of M40 and M45 are no NGC numbers.
int32_t MessierOfEntry(int32_t entry)
{
    int32_t m = 0;
    for (int32_t i = 0; i < kMessierCount; ++i) {
        const int32_t e = MessierIndex[static_cast<size_t>(i)];
        if (e > kMessierPleiades && e == entry) m = i + 1;
    }
    return m;
}

// Round(0.24 c^2 x Factor) of a size code.
int32_t NGCOutline(uint8_t code, double factor)
{
    // Code 50 with the galaxy factor 0.6 gives 0.24 x 2500 x 0.6 = 360; twice the code gives four
    // times the outline.
    return RoundClamped(0.24 * code * code * factor);
}

} // namespace

bool TDeepProvider::Open()
{
    StatusText.clear();
    skippedTold_ = false;
    LoadDeepSkyTable();
    return true;
}

bool TDeepProvider::Close()
{
    return true;
}

// The unnamed parameter is the bright limit, which has no effect here: an object is not left out
// for being too bright. Each loop stops when the writer is full, so the lists queried first take
// the places when maxCount runs short.
int32_t TDeepProvider::Query(double ra, double dec, double field, double, double magFaint,
                             std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
{
    StatusText.clear();
    const TObjectField f(ra, dec, field);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    const TAtlasOptions& options = GlobalOptions.Atlas;
    // The filter must start empty for each field. It is sealed after a list has added to it and
    // before the next list asks it.
    listed_.Clear();
    if (UseProgramNGCTable())
        QueryDeepSkyTable(f, magFaint, writer);
    else
        QueryOpenNGC(f, magFaint, writer);
    listed_.Seal();
    QueryUgc(f, magFaint, writer);
    listed_.Seal();
    if (options.ShowCatPGC) QueryPGC(f, magFaint, writer);
    if (options.ShowCatSharpless) QuerySharpless(f, magFaint, writer);
    if (options.ShowCatPK) QueryPK(f, magFaint, writer);
    return writer.Count();
}

void TDeepProvider::QueryDeepSkyTable(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    const TUnitRange codes = f.DecCodes(1e6, 0.0);
    // A limit of 12.7 is cut to 12 and gives 15.
    const int32_t magLimit = TruncSafe(magFaint) + kNGCExtraMagnitudes;
    int32_t raCode = 0, decCode = 0, filterMag = 0;
    const std::span<const TDeepSkyRecord> records = DeepSkyRecords();
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()) && !writer.Full(); ++i) {
        const TDeepSkyRecord& r = records[static_cast<size_t>(i)];
        // A duplicate entry stands at the place of the object it repeats: as
        // with the OpenNGC file, only that object is drawn.
        if (!codes.Contains(r.Dec) || r.MagKind >> 4 == kSkyKindDuplicate) continue;
        // Position and magnitude are worked out only for records within the declination range. A
        // record with both codes 0 has no position and is passed over.
        DeepSkyPosition(i, raCode, decCode, filterMag);
        if ((raCode != 0 || decCode != 0) && filterMag <= magLimit && f.InsideRA(raCode * 1e-6)) {
            writer.Write(i);
            listed_.Add(raCode * 1e-6, decCode * 1e-6);
        }
    }
}

// A failure to load ends only this list: the exception is caught here, and Query goes on with UGC
// and the others.
void TDeepProvider::QueryOpenNGC(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    TNGCIC& ngc = NGCInstance();
    try {
        // A table too short to be the catalogue draws nothing, and says so.
        if (!ngc.LoadCsv()) {
            if (!ngc.Status.empty()) StatusText = "NGC.csv: " + ngc.Status;
            return;
        }
    } catch (const EOrvetica& e) {
        StatusText = std::string("NGC.csv: ") + e.what();
        return;
    }
    // Skipped lines are news once: the rest of the catalogue is drawn.
    if (ngc.SkippedLines > 0 && !skippedTold_) {
        skippedTold_ = true;
        StatusText = "NGC.csv: " + std::to_string(ngc.SkippedLines) +
                     " malformed lines skipped, the first: " + ngc.FirstError;
    }
    const TUnitRange codes = f.DecCodes(36000.0, 0.0);
    const int32_t magLimit = TruncSafe(magFaint) + kNGCExtraMagnitudes;
    const int32_t count = ngc.Count;
    for (int32_t i = 0; i < count && !writer.Full(); ++i) {
        const TNGCRecord& r = ngc.Records[static_cast<size_t>(i)];
        if (!codes.Contains(r.Dec)) continue;
        // A mark lifts only the magnitude limit; the field and the duplicate test still hold for a
        // marked object.
        if ((r.Mark != 0 || r.Mag <= magLimit) && f.InsideRA(r.RADeg()) && r.Kind != kSkyKindDuplicate) {
            writer.Write(kDeepItemOpenNGC + i);
            listed_.Add(r.RADeg(), r.DecDeg());
        }
    }
}

void TDeepProvider::QueryUgc(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    const std::span<const TUgcRecord> records = UgcRecords();
    // Steps of 3 arcseconds counted from the south pole: code 108,000 / 1200 - 90 is the equator.
    const TUnitRange codes = f.DecCodes(1200.0, 90.0);
    // Tenths of a magnitude, without the allowance NGC and IC get: a limit of 14.5 becomes 145.
    const int32_t magLimit = RoundClamped(magFaint * 10.0);
    for (size_t i = 0; i < records.size() && !writer.Full(); ++i) {
        const TUgcRecord& r = records[i];
        if (!codes.Contains(r.Dec())) continue;
        const auto n = static_cast<int32_t>(i) + 1;
        if (n == kUgcNeverListed[0] || n == kUgcNeverListed[1]) continue;
        // A record with magnitude 0 is left out even when it is marked, as the mark counts only
        // against the limit.
        if (r.Hidden() || r.Mag10() == 0 || (!r.Marked() && r.Mag10() > magLimit) ||
            !f.InsideRA(r.RA() / 1200.0))
            continue;
        // An NGC or IC object already listed is not listed again.
        const double ra = r.RA() / 1200.0;
        const double dec = r.Dec() / 1200.0 - 90.0;
        if (listed_.Near(ra, dec)) continue;
        writer.Write(kDeepItemUgc + n - 1);
        listed_.Add(ra, dec);
    }
}

void TDeepProvider::QueryPGC(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    TLedaCatalog& leda = LedaCatalog();
    if (!leda.Load()) return;
    const TUnitRange codes = f.DecCodes(3600.0, 90.0);
    // Codes are fifths of a magnitude above 10: a limit of 15 gives code 25, the inverse of what
    // GetPGCItem computes.
    const int32_t magLimit = RoundClamped((magFaint - 10.0) * 5.0);
    // Nor is an NGC, IC or UGC galaxy already listed.
    const auto inside = [&](const TPackedLeda& r) {
        return !r.Hidden() && f.InsideRA(r.RA() / 3600.0) &&
               !listed_.Near(r.RA() / 3600.0, r.Dec() / 3600.0 - 90.0);
    };
    const auto count = static_cast<int32_t>(leda.Records.size());
    int32_t stoppedAt = -1;
    const TPackedLeda* records = leda.Records.data();
    // The records have to run from bright to faint, because the loop ends at the first one in the
    // declination range that is fainter than the limit; a brighter record after it would be lost.
    for (int32_t i = 0; i < count && !writer.Full(); ++i) {
        // Passes over records outside the declination range with one test each. It can reach the
        // end, hence the check of i before the record is read.
        while (i < count && !codes.Contains(records[i].Dec()))
            ++i;
        if (i == count) break;
        const TPackedLeda& r = records[i];
        if (r.MagCode() > magLimit) {
            stoppedAt = i;
            break;
        }
        if (inside(r)) writer.Write(kDeepItemPGC + i);
    }
    const int32_t marked = leda.MarkedIndex;
    // The marked galaxy is shown beyond the limit too. It is tried only from stoppedAt on, as the
    // loop has dealt with the records before, which keeps it from being written twice. Stopped at
    // 40,000, a mark at 52,000 is tried and one at 300 is not; a MarkedIndex of -1 fails the same
    // comparison.
    if (stoppedAt >= 0 && marked >= stoppedAt && marked < count && !writer.Full()) {
        const TPackedLeda& r = leda.Records[static_cast<size_t>(marked)];
        if (codes.Contains(r.Dec()) && inside(r)) writer.Write(kDeepItemPGC + marked);
    }
}

void TDeepProvider::QuerySharpless(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    for (int32_t n = 1; n <= kSharplessCount && !writer.Full(); ++n) {
        double ra = 0.0, dec = 0.0;
        int32_t brightnessClass = 0;
        bool hidden = false, highlighted = false;
        GetSharplessObject(n, ra, dec, brightnessClass, hidden, highlighted);
        // Positions come in degrees, so Field is compared directly, as half the height of the
        // range. A highlight lifts the class limit but does not bring back a hidden object.
        if (!hidden && std::fabs(dec - f.Dec) <= f.Field &&
            (brightnessClass <= magFaint + kSharplessClassMargin || highlighted) && f.InsideRA(ra))
            writer.Write(kDeepItemSharpless + n - 1);
    }
}

void TDeepProvider::QueryPK(const TObjectField& f, double magFaint, TRefWriter& writer)
{
    const std::span<const TNebulaRecord> records = PKRecords();
    const TUnitRange codes = f.DecCodes(600.0, 90.0);
    // PK records are not compared by magnitude: the limit only decides between all of them and the
    // marked ones.
    const bool markedOnly = magFaint < kPKShownFromMag;
    for (size_t i = 0; i < records.size() && !writer.Full(); ++i) {
        const TNebulaRecord& r = records[i];
        if (!codes.Contains(r.Dec)) continue;
        // A planetary nebula that NGC or IC lists (NGC 7027 is PK 084-03.1)
        // is a hidden record of the table.
        if ((!markedOnly || (r.Flags & kNebulaMarkBit)) && r.Hidden == 0 && f.InsideRA(r.RA / 600.0))
            writer.Write(kDeepItemPK + static_cast<int32_t>(i));
    }
}

// There are gaps between the blocks: 15,000 lies past the NGC/IC table and before Sharpless, and
// gives false.
bool TDeepProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    if (index >= 0 && index < kDeepTableItemEnd) return GetDeepSkyTableItem(index, item);
    if (index >= kDeepItemSharpless && index < kSharplessItemEnd) return GetSharplessItem(index, item);
    if (index >= kDeepItemPK && index < kPKItemEnd) return GetPKItem(index, item);
    if (index >= kDeepItemOpenNGC && index < kOpenNGCItemEnd) return GetOpenNGCItem(index, item);
    if (index >= kDeepItemUgc && index < kUgcItemEnd) return GetUgcItem(index, item);
    if (index >= kDeepItemPGC && index < kPGCItemEnd) return GetPGCItem(index, item);
    return false;
}

bool TDeepProvider::GetDeepSkyTableItem(int32_t index, TSkyItem& item)
{
    double ra = 0.0, dec = 0.0, mag = 0.0;
    int32_t kind = 0, major = 0, minor = 0, pa = 0;
    if (!GetDeepSkyObject(index, ra, dec, mag, kind) || !DeepSkyShape(index, major, minor, pa)) return false;
    StartDeepItem(item);
    item.RA = ra;
    item.Dec = dec;
    item.Mag = static_cast<float>(mag);
    item.Kind = kind == kSkyKindStar ? kSkyKindUnknown : kind;
    item.Info1 = major;
    item.Info2 = minor;
    item.Info3 = pa;
    // Both catalogues follow each other in one table: index 0 is NGC 1 and index kNGCMaxNumber is
    // IC 1.
    item.Name = index < kNGCMaxNumber ? "NGC " + std::to_string(index + 1)
                                      : "IC " + std::to_string(index - kNGCMaxNumber + 1);
    // Appends each Messier number that points to this entry, where MessierOfEntry keeps just the
    // last one.
    for (int32_t i = 0; i < kMessierCount; ++i) {
        const int32_t entry = MessierIndex[static_cast<size_t>(i)];
        if (entry > kMessierPleiades && entry == index + 1) item.Name += " = M " + std::to_string(i + 1);
    }
    item.Marked = IsDeepSkyMarked(index);
    return true;
}

bool TDeepProvider::GetOpenNGCItem(int32_t index, TSkyItem& item)
{
    TNGCIC& ngc = NGCInstance();
    const int32_t i = index - kDeepItemOpenNGC;
    if (i >= ngc.Count) return false;
    TNGCRecord& r = ngc.Records[static_cast<size_t>(i)];
    StartDeepItem(item);
    item.RA = r.RADeg();
    item.Dec = r.DecDeg();
    item.Mag = r.Mag;
    item.Kind = r.Kind;
    item.Info3 = r.PA;
    const double factor = r.Kind == kSkyKindOpenCluster ? 0.9 : r.Kind == kSkyKindGalaxy ? 0.6 : 0.8;
    // A size code of 50 gives an open cluster 540, a galaxy 360 and other kinds 480.
    item.Info1 = NGCOutline(r.Major, factor);
    item.Info2 = NGCOutline(r.Minor, factor);
    const bool roundish = r.Kind == kSkyKindGlobularCluster || r.Kind == kSkyKindPlanetaryNebula ||
                          r.Kind == kSkyKindDiffuseNebula;
    // These kinds become circles with the mean of both axes, at most 2000: 300 and 200 give 250,
    // and a sum of 4002 or more gives 2000. With one size missing the axes stay as they are.
    if (roundish && item.Info1 > 0 && item.Info2 > 0) {
        const int32_t sum = item.Info1 + item.Info2;
        item.Info1 = item.Info2 = sum < 4002 ? sum / 2 : 2000;
        if (r.Kind != kSkyKindPlanetaryNebula) item.Info3 = kRoundOutlinePA;
    }
    // Very large galaxies are made smaller and narrower, the major axis alone deciding: 6000 x
    // 2000 becomes 5400 x 1400.
    if (r.Kind == kSkyKindGalaxy && item.Info1 > 5000) {
        item.Info1 = RoundClamped(0.9 * item.Info1);
        item.Info2 = RoundClamped(0.7 * item.Info2);
    }
    item.Name = NGCDisplayName(r.Name);
    if (r.Messier == 0) {
        r.Messier = kMessierNone;
        if (r.Name[0] == 'N' && item.Name.size() > 4) {
            // Takes up to four characters from the fifth on: a name shown as NGC 224 gives 224.
            const std::string_view digits = TrimText(std::string_view(item.Name).substr(4, 4));
            int32_t number = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // The whole text must be digits, so a letter after the number leaves the record
            // without a Messier number instead of giving it that of the plain number.
            const int32_t m =
                ec == std::errc() && end == digits.data() + digits.size() ? MessierOfEntry(number) : 0;
            if (m > 0) r.Messier = static_cast<uint8_t>(m);
        }
    }
    if (r.Messier >= 1 && r.Messier <= kMessierCount) item.Name += " = M " + std::to_string(r.Messier);
    item.Marked = r.Mark != 0;
    return true;
}

bool TDeepProvider::GetUgcItem(int32_t index, TSkyItem& item)
{
    const std::span<const TUgcRecord> records = UgcRecords();
    const int32_t i = index - kDeepItemUgc;
    if (i >= static_cast<int32_t>(records.size())) return false;
    const TUgcRecord& r = records[static_cast<size_t>(i)];
    StartDeepItem(item);
    // The inverse of the codes in QueryUgc: RA 12,000 is 10 degrees and Dec 109,200 is +1.
    item.RA = r.RA() / 1200.0;
    item.Dec = r.Dec() / 1200.0 - 90.0;
    item.Mag = static_cast<float>(r.Mag10() * 0.1);
    item.Kind = kSkyKindGalaxy;
    item.Info1 = r.Major();
    item.Info2 = r.Minor();
    item.Info3 = r.PA();
    item.Name = "UGC " + std::to_string(i + 1);
    item.Marked = r.Marked();
    return true;
}

bool TDeepProvider::GetPGCItem(int32_t index, TSkyItem& item)
{
    // Load is not called here; while the catalogue has no records, each index is refused.
    const TLedaCatalog& leda = LedaCatalog();
    const int32_t i = index - kDeepItemPGC;
    if (i >= static_cast<int32_t>(leda.Records.size())) return false;
    const TPackedLeda& r = leda.Records[static_cast<size_t>(i)];
    StartDeepItem(item);
    item.RA = r.RA() / 3600.0;
    item.Dec = r.Dec() / 3600.0 - 90.0;
    item.Mag = static_cast<float>(r.MagCode() / 5.0 + 10.0);
    item.Kind = kSkyKindGalaxy;
    item.Info1 = r.Major();
    item.Info2 = r.Minor();
    item.Info3 = r.PA();
    for (const auto& fixed : kPGCFixedPA)
        if (r.PGC() == fixed[0]) item.Info3 = fixed[1];
    // The name comes from the number in the record, not from its place in the table as with UGC.
    item.Name = "PGC " + std::to_string(r.PGC());
    item.Marked = leda.MarkedIndex == i;
    return true;
}

bool TDeepProvider::GetSharplessItem(int32_t index, TSkyItem& item)
{
    const int32_t n = index - kDeepItemSharpless + 1;
    double ra = 0.0, dec = 0.0;
    int32_t brightnessClass = 0;
    bool hidden = false, highlighted = false;
    if (!GetSharplessObject(n, ra, dec, brightnessClass, hidden, highlighted)) return false;
    StartDeepItem(item);
    item.RA = ra;
    item.Dec = dec;
    // The brightness class takes the place of a magnitude, as it does in QuerySharpless.
    item.Mag = static_cast<float>(brightnessClass);
    item.Kind = kSkyKindDiffuseNebula;
    item.Info3 = kRoundOutlinePA;
    item.Name = "Sharpless " + std::to_string(n);
    item.Marked = highlighted;
    return true;
}

bool TDeepProvider::GetPKItem(int32_t index, TSkyItem& item)
{
    const std::span<const TNebulaRecord> records = PKRecords();
    const int32_t i = index - kDeepItemPK;
    if (i >= static_cast<int32_t>(records.size())) return false;
    const TNebulaRecord& r = records[static_cast<size_t>(i)];
    StartDeepItem(item);
    GetPKNebula(i + 1, item.RA, item.Dec);
    // No magnitude is read from the record, so 99 is given, and the outline is the same fixed
    // circle for each nebula.
    item.Mag = 99.0f;
    item.Kind = kSkyKindPlanetaryNebula;
    item.Info1 = item.Info2 = kPKOutline;
    item.Info3 = 0;
    item.Name = "PK " + PKDesignationText(r.Code);
    item.Marked = (r.Flags & kNebulaMarkBit) != 0;
    return true;
}

// Marks are written into the shared tables, not into this provider. An index outside the blocks
// changes nothing.
void TDeepProvider::SetItemFlag(int32_t index, bool flag)
{
    if (index >= 0 && index < kDeepTableItemEnd) {
        SetDeepSkyMark(index, flag);
    } else if (index >= kDeepItemSharpless && index < kSharplessItemEnd) {
        SetSharplessHighlight(index - kDeepItemSharpless + 1, flag);
    } else if (index >= kDeepItemPK && index < kPKItemEnd) {
        const std::span<TNebulaRecord> records = PKRecords();
        const auto i = static_cast<size_t>(index - kDeepItemPK);
        if (i < records.size())
            records[i].Flags = flag ? static_cast<uint8_t>(records[i].Flags | kNebulaMarkBit)
                                    : static_cast<uint8_t>(records[i].Flags & ~kNebulaMarkBit);
    } else if (index >= kDeepItemOpenNGC && index < kOpenNGCItemEnd) {
        TNGCIC& ngc = NGCInstance();
        const int32_t i = index - kDeepItemOpenNGC;
        if (ngc.IsLoaded() && i < ngc.Count) ngc.Records[static_cast<size_t>(i)].Mark = flag ? 1 : 0;
    } else if (index >= kDeepItemUgc && index < kUgcItemEnd) {
        const std::span<TUgcRecord> records = UgcRecords();
        const auto i = static_cast<size_t>(index - kDeepItemUgc);
        // Only the top bit of the packed word changes; the other 31 bits have to survive.
        if (i < records.size())
            records[i].Word0 = flag ? records[i].Word0 | kUgcMarkBit : records[i].Word0 & ~kUgcMarkBit;
    } else if (index >= kDeepItemPGC && index < kPGCItemEnd) {
        TLedaCatalog& leda = LedaCatalog();
        const int32_t i = index - kDeepItemPGC;
        // The catalogue has one place for a mark, so marking a galaxy takes the mark from the one
        // before.
        if (!flag)
            leda.MarkedIndex = -1;
        else if (i < static_cast<int32_t>(leda.Records.size()))
            leda.MarkedIndex = i;
    }
}

} // namespace ov
