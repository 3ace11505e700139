#pragma once

#include "base/image/TBWImage.h"

namespace ov {

// The reading rules of a source plane (edge extension, out-of-range value)
// that an operation sets for its run: the plane gets them back as they were,
// whatever the run does, exceptions included.

class TEdgeRuleScope
{
public:
    TEdgeRuleScope(TBWImage& plane, bool edge) : plane_(plane), old_(plane.EdgeExtend)
    {
        plane.EdgeExtend = edge;
    }
    ~TEdgeRuleScope() { plane_.EdgeExtend = old_; }
    TEdgeRuleScope(const TEdgeRuleScope&) = delete;
    TEdgeRuleScope& operator=(const TEdgeRuleScope&) = delete;

private:
    TBWImage& plane_;
    bool old_;
};

class TOutValueScope
{
public:
    TOutValueScope(TBWImage& plane, float value) : plane_(plane), old_(plane.OutValue)
    {
        plane.OutValue = value;
    }
    ~TOutValueScope() { plane_.OutValue = old_; }
    TOutValueScope(const TOutValueScope&) = delete;
    TOutValueScope& operator=(const TOutValueScope&) = delete;

private:
    TBWImage& plane_;
    float old_;
};

} // namespace ov
