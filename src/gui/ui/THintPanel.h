#pragma once

#include "ui/ListBoxHelpers.h"
#include "vcl/TCustomControl.h"

namespace ov {

// The hint panel beside a list that shows an item's whole text
// (ShowListItemHint), painted as a framed box with that text.
class THintPanel : public vcl::TCustomControl
{
public:
    using vcl::TCustomControl::TCustomControl;

protected:
    void Paint() override { PaintHintPanel(*this); }
};

} // namespace ov
