/*
 * Convolves the image with the kernel held in the dialog's grid. The kernel lives in a store
 * shared beyond this engine, so the grid is copied there before each run and again on acceptance.
 */
#include "dialogs/ConvEngine.h"

#include "base/Sentinels.h"
#include "base/history/THistoryList.h"

namespace ov {

namespace {

TLiveVariations ConvVariations()
{
    TLiveVariations variations;
    variations.RangeEveryPreview = false;
    variations.OkRefresh = TLiveVariations::RefreshAlways;
    variations.Cancellable = true;
    variations.HasRealtime = false;
    variations.DisableWhileComputing = true;
    return variations;
}

} // namespace

TConvEngine::TConvEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Conv, owner, window, ConvVariations(), {})
{
    TKernelStore& store = KernelStore();
    // The flag sits in the shared store, so a later dialog does not reset a kernel already set.
    if (!store.KernelGridReady) ResetKernel(Grid);
    store.KernelGridReady = true;
}

bool TConvEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    GridToKernel(Grid);
    return Conv15Filter(dest, &source, KernelStore().CurrentKernel);
}

void TConvEngine::AddHistoryItem(THistoryList& history, bool masked) const
{
    history.AddEvent(kHistoryConvolution, masked, std::string(kVoidText));
}

void TConvEngine::Accept()
{
    // Grid edits made since the last preview reach the stored kernel here.
    GridToKernel(Grid);
    KernelStore().ComaKernelReady = true;
}

} // namespace ov
