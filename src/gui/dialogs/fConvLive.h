#pragma once

#include "dialogs/ConvEngine.h"
#include "dialogs/KernelGridTools.h"
#include "dialogs/LiveFilterForm.h"

namespace ov {

// The convolution dialog ("Convolution"): the shared kernel in its grid with
// the kernel tools, Preview and Compare (no track bars, no Realtime).
class TFormConv : public TLiveFilterForm
{
public:
    explicit TFormConv(QWidget* parent = nullptr);

    TConvEngine Engine{this, *this};
    TKernelGridTools Tools{*this, this, Engine.Grid, [this] { return Engine.Document; },
                           [this] { Engine.GridChanged(); }};

protected:
    void FormShow() override;
};

// The open convolution dialog, null while none is.
TFormConv* FormConv();

} // namespace ov
