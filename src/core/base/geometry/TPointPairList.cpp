/*
 * Stores matched point pairs in a fixed array where only the first count_ entries are valid, and
 * derives fit weights from their residuals.
 */
#include "base/geometry/TPointPairList.h"

#include "base/PlaneGeometry.h"
#include "vcl/EOrvetica.h"

#include <cmath>

namespace ov {

double TPointPair::Residual(const TPoly2D& px, const TPoly2D& py) const
{
    return DistanceFloat(X2, Y2, px.Eval(X1, Y1), py.Eval(X1, Y1));
}

void TPointPairList::Clear()
{
    // Old pairs stay in the array, but Get refuses their indices.
    count_ = 0;
}

void TPointPairList::Reset()
{
    count_ = 0;
    pairs_.fill(TPointPair{});
}

void TPointPairList::Add(double x1, double y1, double x2, double y2)
{
    if (count_ >= kCapacity) return;
    pairs_[count_] = TPointPair{x1, y1, x2, y2};
    ++count_;
}

const TPointPair& TPointPairList::Get(int32_t i) const
{
    if (i < 0 || i >= count_) throw EOrvetica("PointPairList Get()");
    return pairs_[i];
}

void TPointPairList::ComputeWeights(const TPoly2D& px, const TPoly2D& py, std::vector<double>& weights) const
{
    // The small addend keeps a perfect match finite: residual 0 weighs about 6, residual 1 about
    // 0.019.
    weights.resize(count_);
    for (int32_t i = 0; i < count_; ++i)
        weights[i] = 0.019 / std::sqrt(pairs_[i].Residual(px, py) + 1e-5);
}

} // namespace ov
