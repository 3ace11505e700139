#pragma once

#include "dialogs/ConvKernel.h"
#include "dialogs/LiveFilterFrame.h"

namespace ov {

// The convolution dialog without its window: no track bars, the shared
// kernel in its grid. A preview stores the grid as the current kernel and
// convolves the undo image with it (cancellable, the dialog disabled
// meanwhile); OK recomputes the value range and records history event 11
// "Convolution" with the mask flag; the grid as confirmed stays the kernel.
class TConvEngine : public TLiveFilterFrame
{
public:
    // Sets the identity kernel when no grid dialog has set one yet.
    TConvEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    // The grid the window shows and edits.
    TKernelGrid Grid;

    // FormShow: the current kernel into the grid.
    void ShowKernel() { KernelToGrid(Grid); }
    // A kernel tool or a key changed the grid.
    void GridChanged() { OtherChanged(); }

    double ShownValue(int32_t) const override { return 0.0; }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override {}
    uint8_t HistoryCode() const override { return kHistoryConvolution; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;
    void Accept() override;

private:
    static constexpr uint8_t kHistoryConvolution = 11;
};

} // namespace ov
