#include "atlas/TWebFieldProvider.h"

#include "astrometry/CatalogFunctions.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/VizierAnswer.h"
#include "vcl/Rounding.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace ov {

bool TWebPlate::ParseAnswer(std::string_view text, const TWebStarUnits& units)
{
    Records.clear();
    std::array<double, 5> n{};
    int32_t position = 0;
    for (int32_t line = NextVizierDataLine(text, position); line >= 0 && Count() < kMaxStars;
         line = NextVizierDataLine(text, position)) {
        position += 20;
        if (!ParseVizierNumbersUsnoB(text.substr(static_cast<size_t>(line)), n)) continue;
        TWebStar s;
        s.RA = RoundClamped(n[0] * 1000000.0);
        s.Dec = RoundClamped(n[1] * 1000000.0);
        const double cosDec = std::cos(n[1] * std::numbers::pi / 180.0) + 0.000001;
        s.PmRA = static_cast<float>(n[2] * units.MotionScale / cosDec);
        s.PmDec = static_cast<float>(n[3] * units.MotionScale);
        s.Mag = RoundClamped(n[4] * units.MagScale);
        Records.push_back(s);
    }
    return Count() > 0;
}

void TWebPlate::MergeDuplicates(const TWebPlate& other, int32_t duplicateMag)
{
    if (&other == this) return;
    if (Count() >= 22 && other.Count() >= 22) {
        const TWebStar& a = Records[Records.size() / 2];
        const TWebStar& b = other.Records[other.Records.size() / 2];
        const int64_t dDec = std::llabs(int64_t{a.Dec} - b.Dec);
        const int64_t dRA = std::llabs(int64_t{a.RA} - b.RA);
        if (dDec > 1500000 || (dRA > 1500000 && dRA < 350000000)) return;
    }
    // The first star of this plate at each position, in a table open-
    // addressed by position, so a star of the other plate costs a probe
    // instead of a scan of this plate. A slot holds a record's index + 1 (0
    // when empty). The table is kept at most a quarter full so that nearly
    // every probe ends at its first slot: the unpredictable ends of longer
    // runs cost more than the larger table.
    const auto key = [](const TWebStar& s) {
        return (uint64_t{static_cast<uint32_t>(s.RA)} << 32) | static_cast<uint32_t>(s.Dec);
    };
    size_t capacity = 64;
    while (capacity < Records.size() * 4)
        capacity *= 2;
    const size_t mask = capacity - 1;
    const int shift = 64 - std::countr_zero(capacity);
    const auto home = [shift](uint64_t k) {
        return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift);
    };
    const auto keyAt = [this, key](uint32_t slot) { return key(Records[slot - 1]); };
    std::vector<uint32_t> slots(capacity, 0);
    for (size_t i = 0; i < Records.size(); ++i) {
        const uint64_t k = key(Records[i]);
        size_t s = home(k);
        while (slots[s] != 0 && keyAt(slots[s]) != k)
            s = (s + 1) & mask;
        if (slots[s] == 0) slots[s] = static_cast<uint32_t>(i + 1);
    }
    for (const TWebStar& star : other.Records) {
        const uint64_t k = key(star);
        for (size_t s = home(k); slots[s] != 0; s = (s + 1) & mask)
            if (keyAt(slots[s]) == k) {
                Records[slots[s] - 1].Mag = duplicateMag;
                break;
            }
    }
}

bool TWebFieldProvider::Open()
{
    StatusText.clear();
    WebCatalogAnswer.Clear();
    Plates = TItemList();
    Plates.SetCapacity(100);
    return true;
}

bool TWebFieldProvider::Close()
{
    Plates = TItemList();
    return true;
}

bool TWebFieldProvider::FileWaitingAnswer()
{
    auto plate = std::make_unique<TWebPlate>();
    const bool parsed = plate->ParseAnswer(WebCatalogAnswer.Text, Units());
    WebCatalogAnswer.Clear();
    if (!parsed) return false;
    TWebPlate* added = plate.get();
    added->InUse = true;
    Plates.Add(WebFieldKey(WebCatalogAnswer.RA, WebCatalogAnswer.Dec), std::move(plate));
    for (int32_t p = 1; p < Plates.Count(); ++p)
        added->MergeDuplicates(*static_cast<const TWebPlate*>(Plates.GetItem(p)), Units().DuplicateMag);
    return true;
}

int32_t TWebFieldProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                                 std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                 int32_t maxCount)
{
    StatusText.clear();
    const int32_t r = WebFieldSizeArcmin(MaxMag);
    const bool answerWaited = !WebCatalogAnswer.Text.empty();
    const bool answerFiled = answerWaited && FileWaitingAnswer();
    if (TCatalogPlate* near = Plates.FindNear(ra, dec, r / 2))
        near->InUse = true;
    else if (!answerWaited || answerFiled)
        // An answer without stars asks for nothing again: the field has none.
        StatusText = "NEED_DOWNLOAD";

    TPlateQueryBox box =
        MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 1000000.0, Units().MagScale);
    const TRAWindow raWindow = box.RAWindow(1000000.0, 0.0);
    const TUnitRange decRange = box.DecRange();
    const TUnitRange magRange(box.MagLo, box.MagHi);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    for (int32_t p = 0; p < Plates.Count() && !writer.Full(); ++p) {
        const auto* plate = static_cast<const TWebPlate*>(Plates.GetItem(p));
        if (!plate->InUse) continue;
        for (int32_t i = 0; i < plate->Count() && !writer.Full(); ++i) {
            const TWebStar& s = plate->Records[static_cast<size_t>(i)];
            if (decRange.Contains(s.Dec) & raWindow.Contains(s.RA) & magRange.Contains(std::abs(s.Mag)))
                writer.Write((p << kPlateIndexShift) + i);
        }
    }
    return writer.Count();
}

const TWebStar* TWebFieldProvider::StarOfItem(int32_t index) const
{
    if (index < 0) return nullptr;
    const auto* plate = static_cast<const TWebPlate*>(Plates.GetItem(index >> kPlateIndexShift));
    const int32_t record = index & kPlateRecordMask;
    if (plate == nullptr || record >= plate->Count()) return nullptr;
    return &plate->Records[static_cast<size_t>(record)];
}

void TWebFieldProvider::MoveStar(const TWebStar& s, double years, double degreesPerUnit, TSkyItem& item)
{
    item.Dec = std::clamp(s.Dec / 1000000.0 + s.PmDec * years * degreesPerUnit, -90.0, 90.0);
    item.RA = s.RA / 1000000.0 + s.PmRA * years * degreesPerUnit;
    if (item.RA < 0.0) item.RA += 360.0;
    if (item.RA >= 360.0) item.RA -= 360.0;
}

std::string TWebUProvider::GetQueryText(double ra, double dec)
{
    return BuildUsnoBQueryUrl(ra, dec, MaxMag, BandCode == 1);
}

bool TWebUProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    const TWebStar* s = StarOfItem(index);
    if (s == nullptr) return false;
    item.Clear();
    item.Catalog = kSkySourceUsnoBOnline;
    MoveStar(*s, ProperMotionEpoch - 2000.0, 1.0 / 3600000.0, item);
    item.Mag = static_cast<float>(s->Mag * 0.01);
    item.Kind = kSkyKindStar;
    item.Info1 = BandCode;
    item.Name = "USNOB";
    item.BV = 99.0f;
    return true;
}

std::string TWebGaiaProvider::GetQueryText(double ra, double dec)
{
    return BuildGaiaQueryUrl(ra, dec, MaxMag, BandCode, dr2_);
}

bool TWebGaiaProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    item.Kind = kSkyKindUnknown;
    item.Mag = 99.0f;
    const TWebStar* s = StarOfItem(index);
    if (s == nullptr) return false;
    item.Clear();
    item.Catalog = kSkySourceGaiaOnline;
    MoveStar(*s, ProperMotionEpoch - (dr2_ ? 2015.5 : 2016.0), 1.0, item);
    item.Mag = static_cast<float>(s->Mag * 0.001);
    item.Kind = kSkyKindStar;
    item.Info1 = BandCode;
    item.Name = dr2_ ? "GAIA DR2" : "GAIA DR3";
    item.BV = 99.0f;
    return true;
}

} // namespace ov
