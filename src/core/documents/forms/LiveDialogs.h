#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// What a launcher hands a live dialog with its document.
struct TLiveLaunch
{
    // Prepared: duplicated when asked, outside value set, undo level made
    // (not for the histogram stretch).
    TAstroDocument* Document = nullptr;
    // The second image of the two-image dialogs (average, merge).
    TAstroDocument* Second = nullptr;
    // Low pass (false) or high pass (true).
    bool HighPass = false;
    // Paste into: the limit of the pasted size and the position (negative:
    // the first selected point or star, else the centring position).
    int32_t Limit = 0;
    int32_t X = -1;
    int32_t Y = -1;
    // Compress and remove stars: the find-stars limits the stars were found
    // with; all zero when the document's found stars are used.
    int32_t StarCount = 0;
    double SnMin = 0.0, SnMax = 0.0, PsnrMin = 0.0, PsnrMax = 0.0;
    double AduMin = 0.0, AduMax = 0.0, FwhmMin = 0.0, FwhmMax = 0.0;
};

// A live dialog as the command layer reaches it.
class ILiveDialog
{
public:
    virtual ~ILiveDialog() = default;

    // Fills the controls from the last-used values and binds the document.
    virtual void SetDocument(const TLiveLaunch& launch) = 0;
    // Shows the dialog modeless.
    virtual void Show() = 0;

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

// Makes the dialog of a kind (the GUI installs them), which stores itself
// in its slot; null when it cannot be made.
using TLiveDialogFactory = std::function<ILiveDialog*()>;
void SetLiveDialogFactory(TLiveDialog kind, TLiveDialogFactory factory);
// A factory for Kind is installed: the dialog can open.
bool HasLiveDialogFactory(TLiveDialog kind);
// The new dialog of Kind from its factory; null without one.
ILiveDialog* CreateLiveDialog(TLiveDialog kind);

// A live dialog on Document has closed (OK, Cancel, its document closing):
// the busy state is over, and the main window's undo and image menus show
// what the document can undo now.
void LiveDialogClosed(TAstroDocument* document);

} // namespace ov
