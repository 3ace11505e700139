/*
 * Holds the row, mark, highlight and sort state of a star table and applies it to the stars of the
 * attached document. Marks and LastHighlighted are indices into the document's list, while Row is
 * one higher than the index of its star, so Reload has to follow a change of the star count. A
 * sort reorders the document's own records with the quicksort below, then notes the column so that
 * the next sort knows its direction.
 */
#include "astrometry/TStarTable.h"

#include "astrometry/StarGridFields.h"
#include "base/image/TAImage.h"
#include "base/options/MarkedStar.h"
#include "base/stars/TStarItem.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ov {

namespace {

// The image scrolls to a highlighted star only when it lies near the edge.
constexpr int32_t kStarTableMarkKind = 2;

bool gStarWindowsSuppressed = false;

int32_t SignOfDifference(double d)
{
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0); // NaN: 0
}

// The names compared as the table does, ignoring the case of ASCII letters.
int32_t CompareStarNames(const TStarItem& a, const TStarItem& b)
{
    for (size_t i = 0; i < sizeof(a.Name); ++i) {
        const auto ca = static_cast<unsigned char>(a.Name[i]);
        const auto cb = static_cast<unsigned char>(b.Name[i]);
        const int32_t ua = ca >= 'a' && ca <= 'z' ? ca - 32 : ca;
        const int32_t ub = cb >= 'a' && cb <= 'z' ? cb - 32 : cb;
        if (ua != ub) return ua > ub ? 1 : -1;
        if (ca == 0) return 0;
    }
    return 0;
}

// The quicksort of the table on Items[Lo..Hi]. The scans stop at the ends of
// the range, so a comparison that is no order (NaN keys) cannot run them
// outside it; the larger part is sorted in the loop, the smaller one by
// recursion, which keeps the depth logarithmic.
template <class Cmp> void QuickSortRange(TStarItem* items, int32_t lo, int32_t hi, const Cmp& cmp)
{
    while (lo < hi) {
        int32_t i = lo;
        int32_t j = hi;
        // A copy, since the swaps may move the middle record while the scans still compare with
        // it.
        const TStarItem pivot = items[lo + (hi - lo) / 2];
        do {
            // Records above the pivot belong on the left, so the order is descending: keys 5, 1, 3
            // with pivot 1 stop at i = 1 and j = 2, are swapped to 5, 3, 1 and leave i = 2, j = 1.
            while (i < hi && cmp(items[i], pivot) > 0)
                ++i;
            while (j > lo && cmp(items[j], pivot) < 0)
                --j;
            if (i <= j) {
                if (i != j && cmp(items[i], items[j]) != 0) std::swap(items[i], items[j]);
                // Both indices move even without a swap; otherwise two records equal to the pivot
                // would hold the loop forever.
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) QuickSortRange(items, lo, j, cmp);
            lo = i;
        } else {
            if (i < hi) QuickSortRange(items, i, hi, cmp);
            hi = j;
        }
    }
}

template <class Key> void QuickSortByKey(std::span<TStarItem> items, int32_t sign, const Key& key)
{
    if (items.size() < 2) return;
    QuickSortRange(items.data(), 0, static_cast<int32_t>(items.size()) - 1,
                   [sign, &key](const TStarItem& a, const TStarItem& b) {
                       return sign * SignOfDifference(key(a) - key(b));
                   });
}

} // namespace

double StarSortKey(const TStarItem& s, int32_t field);

namespace {

// The sort of one numeric field, its key inlined.
template <int32_t Field> void SortStarsByField(std::span<TStarItem> items, int32_t sign)
{
    QuickSortByKey(items, sign, [](const TStarItem& s) { return StarSortKey(s, Field); });
}

using TStarFieldSort = void (*)(std::span<TStarItem>, int32_t);

template <int32_t... Fields>
constexpr std::array<TStarFieldSort, sizeof...(Fields)>
StarFieldSorts(std::integer_sequence<int32_t, Fields...>)
{
    return {&SortStarsByField<Fields>...};
}

// One sort per numeric field, 0 .. 18.
constexpr auto kStarFieldSorts = StarFieldSorts(std::make_integer_sequence<int32_t, kStarFieldName>());

} // namespace

double StarSortKey(const TStarItem& s, int32_t field)
{
    switch (field) {
    case 0:
        // Larger keys sort first, so the minus puts serial 1 ahead of serial 2. Field 10 does the
        // same for magnitudes.
        return -static_cast<double>(s.Serial);
    case 1:
        return s.Xc;
    case 2:
        return s.Yc;
    case 3:
        return s.Flux;
    case 4:
        // Ranks the flag combinations: both set give 3, AstroRef alone 2, PhotoRef alone 1,
        // neither 0. Field 5 swaps the weights.
        return 2.0 * s.AstroRef + s.PhotoRef;
    case 5:
        return s.AstroRef + 2.0 * s.PhotoRef;
    case 6:
    case 8:
        return s.RA;
    case 7:
    case 9:
        return s.Dec;
    case 10:
        return -s.Mag;
    case 11:
        return s.BV;
    case 12:
        return s.EPos;
    case 13:
        return s.EMag;
    case 14:
        return s.FWHM;
    case 15:
        return s.Roundness;
    case 16:
        return s.SN;
    case 17:
        return s.PSNR;
    case 18:
        // Aperture 5, ring 8 and gap 3 give 50803, so aperture decides before ring and ring before
        // gap while the lower two stay below 100. The small logarithm orders equal settings by
        // flux, and the 0.001 inside keeps it finite at flux 0.
        return s.Aperture * 10000.0 + s.Ring * 100.0 + s.Gap + 0.001 * std::log(s.Flux + 0.001);
    default:
        return 0.0;
    }
}

void SetStarWindowsSuppressed(bool suppressed)
{
    gStarWindowsSuppressed = suppressed;
}

bool TakeStarWindowsSuppressed()
{
    return std::exchange(gStarWindowsSuppressed, false);
}

TStarTable::TStarTable()
{
    // Marks has no initial value in the class, and a 0 would mean star 0, so the slots must be set
    // here.
    Marks.fill(-1);
}

void TStarTable::ClearMarks()
{
    Marks.fill(-1);
    ClearMarkedStar();
}

int32_t TStarTable::MarkCount() const
{
    return static_cast<int32_t>(std::count_if(Marks.begin(), Marks.end(), [](int32_t m) { return m >= 0; }));
}

int32_t TStarTable::NthMark(int32_t n) const
{
    // Free slots do not use up n: with slots 4, -1, 9 and n = 2, the 4 lowers n to 1 and the 9 is
    // returned.
    for (const int32_t m : Marks)
        if (m >= 0 && --n == 0) return m;
    return -1;
}

bool TStarTable::IsMarked(int32_t index) const
{
    // Without the sign test, -1 would be found in a free slot and count as marked.
    return index >= 0 && std::find(Marks.begin(), Marks.end(), index) != Marks.end();
}

bool TStarTable::ToggleMark(int32_t index)
{
    if (index < 0) return false;
    const auto marked = std::find(Marks.begin(), Marks.end(), index);
    if (marked != Marks.end()) {
        *marked = -1;
        // Happens whichever star was unmarked, even when other marks remain; a new star is
        // remembered only when a mark brings the count from 0 to 1.
        ClearMarkedStar();
        return false;
    }
    const auto free = std::find(Marks.begin(), Marks.end(), -1);
    if (free == Marks.end()) return false;
    *free = index;
    // The first star marked by hand is the one the preprocessing
    // confirmation window shows on frames of this image's size.
    if (MarkCount() == 1) RememberMarkedStar(index);
    return true;
}

void TStarTable::RememberMarkedStar(int32_t index) const
{
    const TStarItem* star = Document != nullptr ? Document->Stars.GetItem(index) : nullptr;
    if (star == nullptr || Document->Image == nullptr) return;
    SetMarkedStar({star->Xc, star->Yc, Document->Image->Width(), Document->Image->Height()});
}

std::vector<int32_t> TStarTable::ChosenStars() const
{
    std::vector<int32_t> chosen;
    for (const int32_t m : Marks)
        if (m >= 0 && m < StarCount()) chosen.push_back(m);
    // The fallback asks MarkCount, not whether chosen is empty: marks beyond the present star
    // count still block it, and the result is then empty.
    if (MarkCount() == 0 && SelectedStarIndex() >= 0) chosen.push_back(SelectedStarIndex());
    return chosen;
}

int32_t TStarTable::StarCount() const
{
    return Document != nullptr ? Document->Stars.Count() : 0;
}

int32_t TStarTable::SelectedStarIndex() const
{
    const int32_t index = Row - 1;
    // With 5 stars, row 1 is index 0 and row 5 index 4; the empty row 6 would be index 5 and
    // becomes -1.
    return index >= 0 && index < StarCount() ? index : -1;
}

const TStarItem* TStarTable::SelectedStar() const
{
    const int32_t index = SelectedStarIndex();
    return index >= 0 ? Document->Stars.GetItem(index) : nullptr;
}

TStarItem* TStarTable::SelectedStar()
{
    const int32_t index = SelectedStarIndex();
    return index >= 0 ? Document->Stars.GetItem(index) : nullptr;
}

bool TStarTable::Reload()
{
    const int32_t stars = StarCount();
    const bool changed = RowCount != stars + 2;
    if (changed) {
        RowCount = stars + 2;
        // From 10 stars to 4, row 8 moves to 4. With no stars left, SetRow below brings the row to
        // 1.
        if (Row > stars && stars > 0) Row = stars;
    }
    SetRow(Row);
    return changed;
}

void TStarTable::SetRow(int32_t row)
{
    Row = std::clamp(row, 1, std::max(1, RowCount - 1));
}

int32_t TStarTable::MovedRow(bool forward) const
{
    const int32_t stars = StarCount();
    if (stars == 0) return Row;
    return std::clamp(Row + (forward ? 1 : -1), 1, stars);
}

int32_t TStarTable::StarAtClick(int32_t x, int32_t y, int32_t windowWidth)
{
    if (Document == nullptr || windowWidth == 0 || StarCount() == 0) return -1;
    // After a click taken at (100, 100), (102, 98) is ignored and (103, 100) is taken. An ignored
    // click leaves the reference point alone, but a taken one moves it even when no star is found.
    if (std::abs(x - LastX) < kClickSlack && std::abs(y - LastY) < kClickSlack) return -1;
    LastX = x;
    LastY = y;
    return Document->Stars.FindNearInt(x, y, kClickTolerance);
}

void TStarTable::HighlightStarOnImage(int32_t index)
{
    if (Document == nullptr || Document->Stars.GetItem(index) == nullptr) return;
    const uint64_t now = platform::TickCount64();
    if (index == LastHighlighted && HighlightTime && now - *HighlightTime < kHighlightToggleMs) {
        HighlightNothing();
        // Without a time, the next request for this star shows it again instead of removing it
        // twice.
        HighlightTime.reset();
    } else {
        Document->HighlightStar(index, kStarTableMarkKind, true, true);
        HighlightTime = now;
    }
    // Kept after a removal too, so that RestoreSelection can bring the star back.
    LastHighlighted = index;
}

void TStarTable::RestoreSelection()
{
    if (Document != nullptr && Document->Stars.GetItem(LastHighlighted) != nullptr)
        Document->HighlightStar(LastHighlighted, kStarTableMarkKind, true, true);
}

void TStarTable::HighlightNothing()
{
    if (Document == nullptr) return;
    for (TStarItem& star : Document->Stars.Items())
        star.Highlighted = false;
    Document->HighlightStar(-1, 0, false, false);
}

void TStarTable::RememberWheel()
{
    WheelTime = platform::TickCount64();
}

bool TStarTable::WheelTurnedRecently() const
{
    return WheelTime && platform::TickCount64() - *WheelTime < kWheelSelectMs;
}

bool TStarTable::ToggleAstroRef(int32_t index)
{
    TStarItem* star = Document != nullptr ? Document->Stars.GetItem(index) : nullptr;
    if (star == nullptr || !star->HasRADec) return false;
    star->AstroRef = !star->AstroRef;
    return true;
}

bool TStarTable::TogglePhotoRef(int32_t index)
{
    TStarItem* star = Document != nullptr ? Document->Stars.GetItem(index) : nullptr;
    if (star == nullptr || !star->HasMag) return false;
    star->PhotoRef = !star->PhotoRef;
    return true;
}

int32_t TStarTable::Compare(const TStarItem& a, const TStarItem& b, int32_t field) const
{
    const int32_t result = field == kStarFieldName
                               ? CompareStarNames(a, b)
                               : SignOfDifference(StarSortKey(a, field) - StarSortKey(b, field));
    return field == SortColumn ? -result : result;
}

void TStarTable::QuickSort(std::span<TStarItem> items, int32_t field) const
{
    const int32_t sign = field == SortColumn ? -1 : 1;
    if (field >= 0 && field < kStarFieldName) {
        kStarFieldSorts[static_cast<size_t>(field)](items, sign);
    } else if (field == kStarFieldName && items.size() >= 2) {
        QuickSortRange(
            items.data(), 0, static_cast<int32_t>(items.size()) - 1,
            [sign](const TStarItem& a, const TStarItem& b) { return sign * CompareStarNames(a, b); });
    }
}

void TStarTable::SortByField(int32_t field)
{
    if (Document == nullptr || field < 0 || field >= kStarFieldCount) return;
    // Must come before SortColumn changes, because QuickSort reads it for the direction. Repeated
    // calls for field 3 sort descending and store 3, then ascending and store -1, then descending
    // again.
    QuickSort(Document->Stars.Items(), field);
    SortColumn = SortColumn == field ? -1 : field;
    // Marks are indices, and after the sort they would point at other stars.
    ClearMarks();
}

} // namespace ov
