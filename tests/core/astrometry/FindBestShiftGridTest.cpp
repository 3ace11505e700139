// The shift search through grids gives what trying every pair gives: the
// same shift, score and pair, ties and edge distances included.
#include "base/stars/TStarList.h"

#include "base/NumericHelpers.h"
#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov::test::find_best_shift_grid {

struct TShiftAnswer
{
    double Dx = 0.0;
    double Dy = 0.0;
    double Score = 0.0;
    int32_t This = 0;
    int32_t Other = 0;
};

// Every pair, every star against every star: the search as first written.
TShiftAnswer AllPairsShift(const TStarList& list, const TStarList& other, double maxDistance)
{
    TShiftAnswer a;
    a.This = list.Count() - 1;
    a.Other = other.Count() - 1;
    if (list.Count() == 0 || other.Count() == 0) return a;
    double best = 0.999;
    for (int32_t i = 0; i < other.Count(); ++i) {
        const TStarItem& from = other.Items()[i];
        for (int32_t j = 0; j < list.Count(); ++j) {
            const TStarItem& to = list.Items()[j];
            const double sx = static_cast<double>(to.Xc) - from.Xc;
            const double sy = static_cast<double>(to.Yc) - from.Yc;
            const double d = std::sqrt(sx * sx + sy * sy);
            if (!(d <= maxDistance)) continue;
            double candidate = (static_cast<double>(to.SN) + from.SN - 2.0 * d + 50.0) * 0.001;
            for (const TStarItem& s : other.Items())
                if (list.MinDistanceTo(s.Xc + sx, s.Yc + sy) <= 1.0) candidate += 1.0;
            if (candidate > best) {
                best = candidate;
                a = {sx, sy, candidate, j, i};
            }
        }
    }
    return a;
}

TShiftAnswer GridShift(const TStarList& list, const TStarList& other, double maxDistance)
{
    TShiftAnswer a;
    list.FindBestShift(other, maxDistance, a.Dx, a.Dy, a.Score, a.This, a.Other);
    return a;
}

void ExpectSame(const TShiftAnswer& grid, const TShiftAnswer& all)
{
    EXPECT_EQ(grid.Dx, all.Dx);
    EXPECT_EQ(grid.Dy, all.Dy);
    EXPECT_EQ(grid.Score, all.Score);
    EXPECT_EQ(grid.This, all.This);
    EXPECT_EQ(grid.Other, all.Other);
}

void AddStar(TStarList& list, double x, double y, double sn)
{
    const int32_t i = list.AddPixelStar(static_cast<int32_t>(x), static_cast<int32_t>(y), 4, 1, 8, 0.0);
    TStarItem& s = list.Items()[i];
    s.Xc = static_cast<float>(x);
    s.Yc = static_cast<float>(y);
    s.SN = static_cast<float>(sn);
}

// N random stars on W x H; the other list the same shifted by (Dx, Dy), a
// few dropped and a few added, with jitter.
void RandomFields(int32_t seed, int32_t n, double w, double h, double dx, double dy, TStarList& a,
                  TStarList& b)
{
    TRandom113 random;
    random.Seed(seed);
    for (int32_t i = 0; i < n; ++i) {
        const double x = random.NextFloat() * w;
        const double y = random.NextFloat() * h;
        const double sn = 25.0 + 30.0 * random.NextFloat();
        AddStar(a, x, y, sn);
        if (random.NextFloat() < 0.1) continue;
        AddStar(b, x - dx + 0.3 * (random.NextFloat() - 0.5), y - dy + 0.3 * (random.NextFloat() - 0.5), sn);
    }
    for (int32_t i = 0; i < n / 10; ++i)
        AddStar(b, random.NextFloat() * w, random.NextFloat() * h, 30.0);
}

TEST(FindBestShiftGrid, AgreesWithEveryPairOnRandomFields)
{
    struct TCase
    {
        int32_t Seed;
        int32_t Count;
        double Width;
        double Height;
        double MaxDistance;
    };
    // Sparse and crowded fields, short and long searches, one that spans
    // the field.
    const TCase cases[] = {{1, 40, 640, 416, 6.5},   {2, 200, 640, 416, 6.5},   {3, 300, 1280, 1024, 16.0},
                           {4, 120, 200, 150, 32.0}, {5, 60, 640, 416, 1000.0}, {6, 150, 50, 40, 3.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed);
        TStarList a;
        TStarList b;
        RandomFields(c.Seed, c.Count, c.Width, c.Height, 2.7, -1.9, a, b);
        const TShiftAnswer all = AllPairsShift(a, b, c.MaxDistance);
        // The fields do match: most stars agree on the shift.
        EXPECT_GT(all.Score, c.Count / 2.0);
        ExpectSame(GridShift(a, b, c.MaxDistance), all);
        ExpectSame(GridShift(b, a, c.MaxDistance), AllPairsShift(b, a, c.MaxDistance));
    }
}

TEST(FindBestShiftGrid, TiesAndEdgeDistancesAsEveryPair)
{
    // A regular lattice: many shifts score alike, and the first pair in
    // list order must win in both.
    TStarList lattice;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i)
            AddStar(lattice, 10.0 + 5.0 * i, 10.0 + 5.0 * j, 40.0);
    for (const double maxDistance : {0.0, 5.0, 7.0710678118654755, 10.0, 100.0})
        ExpectSame(GridShift(lattice, lattice, maxDistance), AllPairsShift(lattice, lattice, maxDistance));

    // Partners at exactly the largest distance, and stars exactly a pixel
    // from a shifted star, on cell edges.
    TStarList a;
    TStarList b;
    for (int32_t i = 0; i < 20; ++i) {
        AddStar(a, 6.5 * i, 6.5 * (i % 3), 30.0 + i);
        AddStar(b, 6.5 * i - 6.5, 6.5 * (i % 3) + (i % 2 ? 1.0 : 0.0), 30.0);
    }
    for (const double maxDistance : {6.5, 6.5 * 2.0, 1.0})
        ExpectSame(GridShift(a, b, maxDistance), AllPairsShift(a, b, maxDistance));
}

TEST(FindBestShiftGrid, OddInputsFindWhatEveryPairFinds)
{
    TStarList a;
    TStarList b;
    RandomFields(9, 50, 300, 300, 1.0, 1.0, a, b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double maxDistance : {-1.0, nan, inf})
        ExpectSame(GridShift(a, b, maxDistance), AllPairsShift(a, b, maxDistance));
    // A star that is no number takes part in nothing.
    AddStar(b, nan, 20.0, 40.0);
    AddStar(a, 20.0, nan, 40.0);
    ExpectSame(GridShift(a, b, 8.0), AllPairsShift(a, b, 8.0));
    // Far-apart coordinates put the stars into few, large cells.
    AddStar(a, 1e7, -1e7, 40.0);
    AddStar(b, 1e7 - 2.0, -1e7, 40.0);
    ExpectSame(GridShift(a, b, 8.0), AllPairsShift(a, b, 8.0));
}

} // namespace ov::test::find_best_shift_grid
