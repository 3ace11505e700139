#pragma once

#include "documents/forms/LiveDialogs.h"

namespace ov {

// The histogram stretch window as the image windows reach it: a live
// dialog that also answers this.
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
    return dynamic_cast<IFormHistoFilter*>(LiveDialog(TLiveDialog::HistoFilter));
}

} // namespace ov
