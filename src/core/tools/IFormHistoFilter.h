#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

// The histogram stretch window as the image windows reach it. It registers
// itself with SetFormHistoFilter while it is open.
class IFormHistoFilter
{
public:
    virtual ~IFormHistoFilter() = default;

    // Marks the grey value under the pointer in the histogram.
    virtual void MarkValue(double value) = 0;
    // Draws the histogram again.
    virtual void Refresh() = 0;
};

// The open histogram stretch window, null while there is none.
inline IFormHistoFilter* FormHistoFilter()
{
    return vcl::WindowSlot<IFormHistoFilter>();
}
inline void SetFormHistoFilter(IFormHistoFilter* window)
{
    vcl::WindowSlot<IFormHistoFilter>() = window;
}

} // namespace ov
