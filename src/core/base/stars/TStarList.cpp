/*
 * Stores star records in one vector and edits, searches, sorts, shifts and summarises them in
 * place. The copying and adding methods here end in Add, which grows the storage and hands out
 * serial numbers; the searches are linear scans whose index can be passed to Delete. Growing,
 * deleting and sorting move records, so an index, pointer or span taken earlier may then name
 * another star or dangle. Methods that take a leading count rely on the current order, so sort
 * first when the best stars are wanted.
 */
#include "base/stars/TStarList.h"

#include "base/NumericHelpers.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ov {

TStarList::TStarList()
{
    // Matches the initial capacity_, so the doubling test in Add agrees with the room the vector
    // really has.
    items_.reserve(kInitialCapacity);
}

TStarItem* TStarList::GetItem(int32_t i)
{
    if (i < 0 || i >= Count()) return nullptr;
    return &items_[i];
}

const TStarItem* TStarList::GetItem(int32_t i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return &items_[i];
}

bool TStarList::GetPeakPosition(int32_t i, int32_t& column, int32_t& row) const
{
    const TStarItem* s = GetItem(i);
    if (s == nullptr) return false;
    // Both centroid coordinates must be positive: with Xc 12.7 and Yc 0 the answer is X, Y, not a
    // mix of the two positions.
    if (s->Xc > 0.0f && s->Yc > 0.0f) {
        column = RoundClamped(s->Xc);
        row = RoundClamped(s->Yc);
    } else {
        column = s->X;
        row = s->Y;
    }
    return true;
}

void TStarList::Clear()
{
    // Clearing a vector keeps its storage, so capacity_ stays true.
    items_.clear();
    NextSerial = 1;
}

void TStarList::CopyTo(TStarList& destination) const
{
    // Without this test, copying a list onto itself would clear the records before they were read.
    if (&destination == this) return;
    destination.Clear();
    for (const TStarItem& s : items_)
        destination.Add(s);
    destination.TemplateCount = TemplateCount;
}

void TStarList::AddList(const TStarList& source)
{
    // The count is fixed before the loop, so a list added to itself is doubled once instead of
    // growing without end.
    const int32_t n = source.Count();
    for (int32_t i = 0; i < n; ++i) {
        // When Source is this list, Add may reallocate the storage that a reference would point
        // into, hence the local copy.
        const TStarItem copy = source.items_[i];
        Add(copy);
    }
}

int32_t TStarList::Add(const TStarItem& star)
{
    // The 21st star finds 20 of 20 places used and raises the room to 40; doubling keeps
    // reallocations rare.
    if (Count() == capacity_) {
        capacity_ *= 2;
        items_.reserve(capacity_);
    }
    items_.push_back(star);
    // The serial number carried by the incoming star is overwritten. Delete does not turn the
    // counter back, so numbers are not reused until Clear.
    items_.back().Serial = NextSerial++;
    return Count() - 1;
}

int32_t TStarList::AddPixelStar(int32_t column, int32_t row, int32_t aperture, int32_t gap, int32_t ring,
                                double background)
{
    TStarItem s;
    s.Init(column, row, aperture, gap, ring, background);
    return Add(s);
}

int32_t TStarList::AddStarRaDec(double xc, double yc, double ra, double dec)
{
    TStarItem s;
    s.Init(RoundClamped(xc), RoundClamped(yc), 0, 0, 0, 0.0);
    // Init has put the rounded position into Xc and Yc, so the exact values must be written after
    // it.
    s.Xc = static_cast<float>(xc);
    s.Yc = static_cast<float>(yc);
    s.RA = ra;
    s.Dec = dec;
    s.AstroRef = true;
    return Add(s);
}

bool TStarList::ToggleStar(const TStarItem& star)
{
    // The match is the first star in list order within the tolerance, not the nearest one.
    const int32_t i = FindNear(star.Xc, star.Yc, 2.2);
    if (i >= 0) {
        Delete(i);
        return false;
    }
    Add(star);
    return true;
}

void TStarList::Delete(int32_t i)
{
    if (i < 0 || i >= Count()) return;
    // Later records move down one place, so their indices drop by one.
    items_.erase(items_.begin() + i);
}

void TStarList::Truncate(int32_t n)
{
    // The lower bound matters because a negative N would become a huge size in resize; the upper
    // bound keeps resize from appending blank stars.
    if (n >= 0 && n < Count()) items_.resize(n);
}

bool TStarList::DeleteNear(int32_t column, int32_t row, int32_t tolerance)
{
    const int32_t i = FindNearInt(column, row, tolerance);
    if (i < 0) return false;
    Delete(i);
    return true;
}

void TStarList::DeleteBelowSNR(double t)
{
    // Walking down means the records that Delete moves have already been tested; walking up would
    // skip the one after each deletion.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (items_[i].SN < t) Delete(i);
}

int32_t TStarList::KeepInsideRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    int32_t deleted = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TStarItem& s = items_[i];
        if (s.X < x1 || s.X > x2 || s.Y < y1 || s.Y > y2) {
            Delete(i);
            ++deleted;
        }
    }
    return deleted;
}

int32_t TStarList::DeleteInsideRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    int32_t deleted = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TStarItem& s = items_[i];
        if (s.X >= x1 && s.X <= x2 && s.Y >= y1 && s.Y <= y2) {
            Delete(i);
            ++deleted;
        }
    }
    return deleted;
}

void TStarList::Pack()
{
    // A Flux of exactly 0 stays. One pass moves the survivors together, which is cheaper than a
    // Delete for each marked star.
    std::erase_if(items_, [](const TStarItem& s) { return s.Flux < 0.0; });
}

int32_t TStarList::FindNearInt(int32_t column, int32_t row, int32_t tolerance) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TStarItem& s = items_[i];
        // The difference is taken in 64 bits, since two distant 32-bit coordinates could overflow.
        if (std::abs(static_cast<int64_t>(s.X) - column) <= tolerance &&
            std::abs(static_cast<int64_t>(s.Y) - row) <= tolerance)
            return i;
    }
    return -1;
}

int32_t TStarList::FindNear(double x, double y, double tolerance) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TStarItem& s = items_[i];
        if (std::fabs(s.Xc - x) <= tolerance && std::fabs(s.Yc - y) <= tolerance) return i;
    }
    return -1;
}

int32_t TStarList::FindNearest(double x, double y, double radius, int32_t n) const
{
    const int32_t last = n <= 0 ? Count() : std::min(n, Count());
    // Squared distances are compared, which saves the root. With radius 5 a star offset by (3, 4)
    // gives 25, which is not below 25, so it is not found.
    double best = radius * radius;
    int32_t found = -1;
    for (int32_t i = 0; i < last; ++i) {
        const double d = SqrFloat(items_[i].Xc - x) + SqrFloat(items_[i].Yc - y);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

bool TStarList::HasColorIndices() const
{
    return std::any_of(items_.begin(), items_.end(), [](const TStarItem& s) { return s.BV < 10.0f; });
}

bool TStarList::HasCoordinates() const
{
    return std::any_of(items_.begin(), items_.end(), [](const TStarItem& s) { return s.HasRADec; });
}

int32_t TStarList::CountAstrometricRefs() const
{
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const TStarItem& s) { return s.AstroRef; }));
}

int32_t TStarList::CountPhotometricRefs() const
{
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const TStarItem& s) { return s.PhotoRef; }));
}

int32_t TStarList::FirstNonReference() const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (!items_[i].AstroRef && !items_[i].PhotoRef) return i;
    return -1;
}

void TStarList::SelectOnly(int32_t i)
{
    // The index is checked before the flags are cleared, so a bad index leaves the present
    // selection alone.
    if (i < 0 || i >= Count()) return;
    for (TStarItem& s : items_)
        s.Selected = false;
    items_[i].Selected = true;
}

bool TStarList::HighlightOnly(int32_t i)
{
    if (i < 0 || i >= Count()) return false;
    bool before = false;
    for (TStarItem& s : items_) {
        before = before || s.Highlighted;
        s.Highlighted = false;
    }
    items_[i].Highlighted = true;
    return before;
}

// The list's quicksort: pivot the middle element's key, largest first, whole
// records exchanged; recursion on the smaller part keeps the stack short.
template <typename Key> void TStarList::SortDescending(Key key)
{
    TStarItem* a = items_.data();
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    struct TRange
    {
        int32_t Lo, Hi;
    };
    std::vector<TRange> pending;
    for (;;) {
        while (lo < hi) {
            int32_t i = lo;
            int32_t j = hi;
            // The pivot is kept as a value because the exchanges may move the record it came from.
            const double pivot = key(a[lo + (hi - lo) / 2]);
            do {
                while (i < hi && key(a[i]) > pivot)
                    ++i;
                while (j > lo && key(a[j]) < pivot)
                    --j;
                if (i <= j) {
                    std::swap(a[i], a[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The larger part is put aside and the smaller one sorted next, so the pending ranges
            // grow only with the logarithm of the count.
            if (j - lo < hi - i) {
                if (i < hi) pending.push_back({i, hi});
                hi = j;
            } else {
                if (lo < j) pending.push_back({lo, j});
                lo = i;
            }
        }
        if (pending.empty()) return;
        lo = pending.back().Lo;
        hi = pending.back().Hi;
        pending.pop_back();
    }
}

void TStarList::SortByFlux()
{
    SortDescending([](const TStarItem& s) { return s.Flux; });
}

void TStarList::SortByFWHM()
{
    SortDescending([](const TStarItem& s) { return static_cast<double>(s.FWHM); });
}

void TStarList::SortByRoundness()
{
    SortDescending([](const TStarItem& s) { return static_cast<double>(s.Roundness); });
}

void TStarList::SortByPSNR()
{
    SortDescending([](const TStarItem& s) { return static_cast<double>(s.PSNR); });
}

void TStarList::Mirror(bool horizontal, bool vertical, int32_t width, int32_t height)
{
    for (TStarItem& s : items_) {
        if (horizontal) {
            // Column 0 of an image 100 pixels wide becomes 99, and mirroring a second time brings
            // it back.
            s.Xc = static_cast<float>(width - 1 - static_cast<double>(s.Xc));
            s.X = width - s.X - 1;
        }
        if (vertical) {
            s.Yc = static_cast<float>(height - 1 - static_cast<double>(s.Yc));
            s.Y = height - s.Y - 1;
        }
    }
}

void TStarList::Shift(double dx, double dy)
{
    // X and Y stay as they were, so FindNearInt and the rectangle deletions still work on the
    // unshifted positions.
    for (TStarItem& s : items_) {
        s.Xc = static_cast<float>(s.Xc + dx);
        s.Yc = static_cast<float>(s.Yc + dy);
    }
}

bool TStarList::GetBounds(int32_t n, double& minX, double& maxX, double& minY, double& maxY) const
{
    // The limits start reversed so that the first star replaces them; when no star counts, the
    // caller gets these reversed values along with false.
    minX = minY = 99999.0;
    maxX = maxY = -99999.0;
    // A count of 0 or less takes no stars here, whereas FindNearest takes it as the whole list.
    const int32_t last = ClampInt(n, 0, Count());
    for (int32_t i = 0; i < last; ++i) {
        const TStarItem& s = items_[i];
        minX = std::min<double>(minX, s.Xc);
        maxX = std::max<double>(maxX, s.Xc);
        minY = std::min<double>(minY, s.Yc);
        maxY = std::max<double>(maxY, s.Yc);
    }
    return last > 0;
}

double TStarList::Extent(int32_t n) const
{
    if (std::min(n, Count()) < 2) return 0.0;
    double minX, maxX, minY, maxY;
    GetBounds(n, minX, maxX, minY, maxY);
    return HypotFloat(maxX - minX, maxY - minY);
}

namespace {

// The shift along one axis that brings both edge distances up to Margin;
// when both cannot be, the one that makes them equal.
double ShiftIntoMargin(double low, double high, double margin)
{
    // Low and high are distances from the two edges, and a positive shift adds to low and takes
    // from high. Distances 2 and 6 with margin 10 give a shift of 2, which leaves 4 on both sides.
    if (low < margin && high < margin) return (high - low) / 2.0;
    if (low < margin) return margin - low;
    if (high < margin) return high - margin;
    return 0.0;
}

} // namespace

void TStarList::ShiftInsideImage(int32_t width, int32_t height, int32_t margin)
{
    double minX, maxX, minY, maxY;
    if (!GetBounds(Count(), minX, maxX, minY, maxY)) return;
    // The last pixel is width - 1, so in a width of 100 a star at 95 is 4 pixels from the far
    // edge.
    const double dx = ShiftIntoMargin(minX, width - 1 - maxX, margin);
    const double dy = ShiftIntoMargin(minY, height - 1 - maxY, margin);
    if (dx != 0.0 || dy != 0.0) Shift(dx, dy);
}

double TStarList::MeanSNR(int32_t n) const
{
    // The divisor is the number of stars summed, so an N beyond the list does not lower the mean.
    const int32_t last = std::min(n, Count());
    if (last <= 0) return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < last; ++i)
        sum += items_[i].SN;
    return sum / last;
}

void TStarList::AverageShape(double& fwhm, double& roundness, double& sn, double& psnr) const
{
    fwhm = roundness = sn = psnr = 0.0;
    // The results are already 0 here, and leaving now avoids dividing by a count of 0.
    if (items_.empty()) return;
    for (const TStarItem& s : items_) {
        fwhm += s.FWHM;
        roundness += s.Roundness;
        sn += s.SN;
        psnr += s.PSNR;
    }
    const double n = Count();
    fwhm /= n;
    roundness /= n;
    sn /= n;
    psnr /= n;
}

void TStarList::SelfTest()
{
    TStarList base;
    for (int32_t i = 0; i < 7; ++i)
        base.AddPixelStar(100 + 20 * i, 200 + 10 * i, 6, 1, 3, 0.0);
    // Each case packs a fresh copy, so base keeps its seven stars. Their Flux is 0 from Init, so
    // only the marked ones, set to -1, are removed.
    const auto packed = [&base](std::initializer_list<int32_t> marked) {
        TStarList copy;
        base.CopyTo(copy);
        for (const int32_t i : marked)
            copy.GetItem(i)->Flux = -1.0;
        copy.Pack();
        return copy;
    };
    if (packed({}).Count() != 7) throw EOrvetica("Test list 1");
    if (packed({0, 2, 4, 6}).Count() != 3) throw EOrvetica("Test list 2");
    if (packed({1, 3, 5}).Count() != 4) throw EOrvetica("Test list 3");
    // Runs at both ends are removed, leaving the original stars 2 and 3; marking these as well
    // checks that a list can be packed down to empty.
    TStarList two = packed({0, 1, 4, 5, 6});
    if (two.Count() != 2) throw EOrvetica("Test list 3");
    two.GetItem(0)->Flux = -1.0;
    two.GetItem(1)->Flux = -1.0;
    two.Pack();
    if (two.Count() != 0) throw EOrvetica("Test list 3b");
    if (packed({2, 3}).Count() != 5) throw EOrvetica("Test list 4");
}

} // namespace ov
