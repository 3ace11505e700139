#pragma once

#include "base/image/TAMask.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov::test {

// A mask of W x H with values, every one V.
inline void MakeMask(TAMask& m, int32_t w, int32_t h, uint16_t v = 0)
{
    m.SetSize(w, h);
    m.Allocate();
    m.Fill(v);
}

inline std::vector<uint16_t> Values(const TAMask& m)
{
    return std::vector<uint16_t>(m.Data(), m.Data() + m.Count());
}

inline int32_t CountValue(const TAMask& m, uint16_t v)
{
    return static_cast<int32_t>(std::count(m.Data(), m.Data() + m.Count(), v));
}

// A selection as users draw them: a hard rectangle, an ellipse and a soft disc.
inline void PaintShapes(TAMask& m)
{
    const int32_t w = m.Width(), h = m.Height();
    m.FillEllipse(w / 10, h / 8, w / 2, h / 2, 65535, false);
    m.FillEllipse(w / 3, h / 3, w - w / 6, h - h / 5, 65535, true);
    m.FillCircleSoft(w * 0.8, h * 0.25, std::min(w, h) / 6.0, std::min(w, h) / 12.0);
}

} // namespace ov::test
