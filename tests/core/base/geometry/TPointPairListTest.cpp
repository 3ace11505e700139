/*
 * Checks the list of matched point pairs, where each pair holds a source point (X1, Y1) and its
 * match (X2, Y2). The list tests cover capacity, index errors and emptying. The others pass a pair
 * through two polynomials, one predicting X and one Y, to get its residual, and then turn the
 * residuals of a whole list into fitting weights.
 */
#include "base/geometry/TPointPairList.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

// The failure line is reached just when Get returns normally, so a missing exception is reported
// along with the index.
void ExpectGetError(const TPointPairList& list, int32_t i)
{
    try {
        list.Get(i);
        ADD_FAILURE() << "no error for index " << i;
    } catch (const EOrvetica& e) {
        EXPECT_EQ(std::string(e.what()), "PointPairList Get()");
    }
}

TEST(TPointPairList, HoldsPairsInOrderUpTo1000)
{
    auto list = std::make_unique<TPointPairList>();
    EXPECT_EQ(list->Count(), 0);
    // One pair more than fits is added. The extra one is dropped without an error, which the count
    // of 1000 and the failing Get(1000) confirm.
    for (int32_t i = 0; i < 1001; ++i)
        list->Add(i, -i, 2.0 * i, 0.5 * i);
    EXPECT_EQ(list->Count(), 1000);
    const TPointPair& last = list->Get(999);
    EXPECT_EQ(last.X1, 999.0);
    EXPECT_EQ(last.Y1, -999.0);
    EXPECT_EQ(last.X2, 1998.0);
    EXPECT_EQ(last.Y2, 499.5);
    EXPECT_EQ(list->Get(0).X2, 0.0);
    ExpectGetError(*list, 1000);
}

TEST(TPointPairList, GetRaisesOutsideTheHeldPairs)
{
    TPointPairList list;
    ExpectGetError(list, 0);
    list.Add(1, 2, 3, 4);
    list.Add(5, 6, 7, 8);
    EXPECT_EQ(list.Get(1).Y2, 8.0);
    // With two pairs the valid indices are 0 and 1, so both neighbours of that range must raise.
    ExpectGetError(list, -1);
    ExpectGetError(list, 2);
}

TEST(TPointPairList, ClearAndResetEmptyTheList)
{
    TPointPairList list;
    list.Add(1, 2, 3, 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    ExpectGetError(list, 0);
    // Adding after Clear starts again at index 0, so the old pair must not show through.
    list.Add(5, 6, 7, 8);
    EXPECT_EQ(list.Get(0).X1, 5.0);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
    ExpectGetError(list, 0);
}

TEST(TPointPair, ResidualIsTheDistanceToThePredictedPoint)
{
    TPoly2D px;
    TPoly2D py;
    px.Init(100, false);
    py.Init(100, false);
    px.SetLinear(2.0, 0.0, 1.0);  // X = 2 x + 1
    py.SetLinear(0.0, 1.0, -1.0); // Y = y - 1
    // Predicted (1 + 2 x 3, 5 - 1) = (7, 4); the match lies 3 and 4 away.
    const TPointPair pair{3.0, 5.0, 10.0, 8.0};
    // The differences are 10 - 7 = 3 and 8 - 4 = 4, giving sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(pair.Residual(px, py), 5.0);
}

TEST(TPointPairList, WeightsFallWithTheResidual)
{
    TPoly2D px;
    TPoly2D py;
    px.Init(100, false);
    py.Init(100, false);
    px.SetLinear(1.0, 0.0, 0.0);
    py.SetLinear(0.0, 1.0, 0.0);
    TPointPairList list;
    list.Add(0.2, 0.3, 0.2, 0.3);  // fits exactly
    list.Add(0.2, 0.3, 0.2, 0.31); // residual 0.01
    list.Add(0.2, 0.3, 1.2, 0.3);  // residual 1
    // The wrong size and the -1 filling show that ComputeWeights resizes the vector to one weight
    // per pair.
    std::vector<double> weights(7, -1.0);
    list.ComputeWeights(px, py, weights);
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_NEAR(weights[0], 6.008, 5e-4);
    // The weight is 0.019 / sqrt(residual + 1e-5). The small term keeps an exact fit from dividing
    // by zero and caps its weight at about 6.008; a residual of 1 gets only about 0.019.
    EXPECT_DOUBLE_EQ(weights[0], 0.019 / std::sqrt(1e-5));
    EXPECT_NEAR(weights[1], 0.019 / std::sqrt(0.01 + 1e-5), 1e-12);
    EXPECT_NEAR(weights[2], 0.019 / std::sqrt(1.0 + 1e-5), 1e-15);
}

} // namespace
} // namespace ov
