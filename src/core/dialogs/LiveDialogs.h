#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ov {

class TAstroDocument;

// The modeless processing dialogs with live preview. Each exists at most
// once: it stores itself in its slot when it opens and clears the slot when
// it frees itself. While any of them is open the image commands refuse to
// run (TOVMasterLiveFilter::IsBusy). The histogram stretch window is one of
// them although it belongs to the tool windows.
enum class TLiveDialog : uint8_t
{
    LowPass,
    LarSek,
    MultiScaleHP,
    MultiLowpass,
    UMask,
    Formula,
    Comet,
    RemoveGradient,
    Gauss,
    Ddp,
    Gradient,
    Isoph,
    Compress,
    Remove,
    HistoFilter,
    Mosaic,
    Saturation,
    SatuAdapt,
    CorrectChannel,
    Hot,
    Denoise,
    MultiDenoise,
    Blooming,
    PasteInto,
    Average,
    Merge,
    RemGradAdapt,
    LocalHisto,
    EdgeDetection,
    Conv,
    Decoma,
    RemoveEdge,
    RemoveSpot,
    Wavelet,
};

inline constexpr int32_t kLiveDialogCount = 34;

// A live dialog as the command layer reaches it.
class ILiveDialog
{
public:
    virtual ~ILiveDialog() = default;

    // Document is closing: the dialog closes itself when it works on it
    // (on either or any of its documents where it has several).
    virtual void DocumentClosing(TAstroDocument* document) = 0;
};

// The open dialog of that kind, null while it is closed.
ILiveDialog*& LiveDialog(TLiveDialog kind);
// The form class name of the kind ("TFormLowPass").
std::string_view LiveDialogClassName(TLiveDialog kind);
// Every kind in the order above.
const std::array<TLiveDialog, kLiveDialogCount>& AllLiveDialogs();

} // namespace ov
