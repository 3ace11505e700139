#pragma once

#include "dialogs/LiveParameter.h"
#include "documents/forms/LiveDialogs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ov {

class TAImage;
class TAstroDocument;
class TRangeFold;
class THistoryList;

// Where one live dialog departs from the common behaviour (the defaults are
// the Gaussian blur's). The edit-to-track-bar guard is per parameter
// (TLiveParameter::Guard).
struct TLiveVariations
{
    // When the dialog writes its shown values into its edits: when it binds
    // its document, or once when it is created.
    enum TShownValues : uint8_t
    {
        ShownOnSetDocument,
        ShownOnFormCreate
    };
    TShownValues ShownValues = ShownOnSetDocument;

    // What pressing Realtime down previews: a pending change, or a first
    // result while nothing has been previewed.
    enum TRealtimeStart : uint8_t
    {
        RealtimeWhenChanged,
        RealtimeWhenNotPreviewed
    };
    TRealtimeStart RealtimeStart = RealtimeWhenChanged;

    // A mask drawn while the dialog is open is copied into the undo image
    // before each preview, and the history item carries the image's mask
    // flag; off: no copy and the flag is always false.
    bool UseMask = true;

    // The image's value range is recomputed after every preview, or by OK
    // alone.
    bool RangeEveryPreview = true;

    // What OK refreshes after its own preview.
    enum TOkRefresh : uint8_t
    {
        // The views while they show the undo image (Compare).
        RefreshWhenComparing,
        // The views when OK did not preview.
        RefreshWhenNotPreviewed,
        // The value range and the views.
        RefreshAlways,
        RefreshNothing
    };
    TOkRefresh OkRefresh = RefreshWhenComparing;

    // The operation reports to the progress hook, lets messages through and
    // may be cancelled in the wait window.
    bool Cancellable = false;

    // A help topic fixed in the handler; 0: the Help button's context.
    int32_t FixedHelpTopic = 0;

    // The frame's optional buttons.
    bool HasPreview = true;
    bool HasRealtime = true;
    bool HasCompare = true;

    // While the operation computes: the dialog disabled, the hourglass.
    bool DisableWhileComputing = false;
    bool Hourglass = false;

    // While the operation runs (letting messages through), Preview, OK,
    // Compare and Cancel do nothing instead of waiting for it to return;
    // the close box and a closing document still wait for it.
    bool ButtonsIdleWhileBusy = false;

    // A close without OK and without any preview drops the launcher's undo
    // level (the image is untouched); off: the level stays.
    bool DropUnpreviewedLevel = true;
    // The main window takes the focus when the dialog closes.
    bool FocusMainOnClose = true;
};

// A dialog without Preview and Realtime whose result follows every change
// (UseMask off: a mask it honours is its own choice); OK recomputes the
// value range and refreshes the views.
inline TLiveVariations FollowChangesVariations()
{
    TLiveVariations v;
    v.HasPreview = false;
    v.HasRealtime = false;
    v.UseMask = false;
    v.RangeEveryPreview = false;
    v.OkRefresh = TLiveVariations::RefreshAlways;
    return v;
}

// The window of a live dialog as its frame drives it: the window owns the
// controls and forwards its handlers to the frame.
class ILiveFilterWindow
{
public:
    // The value parameter Index's number edit holds (read, never the track
    // bar's), limited to the edit's range.
    virtual double EditValue(int32_t index) = 0;
    // Whether check box Index of the dialog is ticked (only dialogs with
    // boxes ask).
    virtual bool BoxChecked(int32_t index) = 0;
    virtual void ShowCompareButton(bool visible) = 0;
    // Realtime, and Preview with it, drawn down or up.
    virtual void ShowRealtimeDown(bool down) = 0;
    virtual void FocusFirstTrack() = 0;
    // Closes the window, which comes back through FormCloseQuery and
    // FormClose before this returns.
    virtual void CloseWindow() = 0;
    // The operation starts (true) or has ended (false), for the disabled look.
    virtual void ShowComputing(bool computing) = 0;
    // The item chosen in drop-down list Index (only dialogs with lists ask).
    virtual int32_t ListIndex(int32_t /*index*/) { return 0; }
    // Whether the OK button, or the Preview button, has the keyboard focus.
    virtual bool OkFocused() { return false; }
    virtual bool PreviewFocused() { return false; }
    // Whether the track bar of parameter Index has the keyboard focus.
    virtual bool TrackFocused(int32_t /*index*/) { return false; }

protected:
    ~ILiveFilterWindow() = default;
};

// What every live dialog does, without its window: the state of the dialog,
// the preview from the undo image, Realtime, Compare, OK with its history
// item and the one close path that restores or drops the undo level the
// launcher made. A dialog is a small subclass that names its parameters and
// implements its operation, its last-used values and its history item; its
// window (a Qt form in the GUI, a fake in tests) forwards the handlers:
//
//   class TGaussEngine : public TLiveFilterFrame { ... RunOperation ... };
//
//   form FormCreate     -> Frame.FormCreate()
//   form SetDocument    -> edits := ShownValue(i) (their handlers run), Frame.Bind(document)
//   track bar change    -> if (auto v = Frame.TrackChanged(i, position, focused)) edit := *v
//   edit change         -> if (auto p = Frame.EditChanged(i, value, focused, sender)) track := *p;
//                          the dialog's follow-ups; Frame.PreviewIfRealtime()
//   buttons             -> Frame.ButPreviewClick() ... ButOKClick()
//   close query / close -> Frame.FormCloseQuery() / Frame.FormClose()
//   document closing    -> Frame.DocumentClosed(document)
//
// An operation that lets messages through (the wait window of a cancellable
// one) may be interrupted by other handlers. The frame holds the document
// meanwhile (TAstroDocument::Hold), so its close waits; a close of the dialog
// is refused and carried out once the operation returns; a change only sets
// Changed, and with Realtime down one preview follows; OK waits likewise.
// Nothing restores, frees or shows the undo image while it is being read.
class TLiveFilterFrame
{
public:
    TLiveFilterFrame(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                     const TLiveVariations& variations, std::span<const TLiveParameter> parameters);
    virtual ~TLiveFilterFrame() = default;
    TLiveFilterFrame(const TLiveFilterFrame&) = delete;
    TLiveFilterFrame& operator=(const TLiveFilterFrame&) = delete;

    // The document being processed, not owned; null until Bind.
    TAstroDocument* Document = nullptr;
    // A preview wrote a result into the document's image since the dialog
    // opened.
    bool Previewed = false;
    // A parameter changed since the last preview; true at creation, so that
    // OK without a preview computes once.
    bool Changed = true;
    // The views show the undo image instead of the result.
    bool Comparing = false;
    // OK has been carried out; closing keeps the result.
    bool Accepted = false;

    TLiveDialog Kind() const { return kind_; }
    const TLiveVariations& Variations() const { return variations_; }
    std::span<const TLiveParameter> Parameters() const { return parameters_; }
    bool RealtimeDown() const { return realtime_; }
    // The operation is running (it may be letting messages through).
    bool Busy() const { return running_; }
    // The close path has run.
    bool Closed() const { return closed_; }
    // The running or last preview was OK's own.
    bool PreviewByOk() const { return previewByOk_; }

    // The value the dialog shows in parameter Index's edit when it opens.
    virtual double ShownValue(int32_t index) const = 0;

    // --- The dialog's handlers ---

    void FormCreate();
    virtual void Bind(TAstroDocument* document);
    // The track bar of parameter Index moved to Position: the value to write
    // into its edit, none unless the track bar has the focus (the user moves
    // it).
    std::optional<double> TrackChanged(int32_t index, int32_t position, bool trackFocused) const;
    // The edit of parameter Index changed to Value: sets Changed and gives
    // the track bar's new position, none when the guard leaves the track bar
    // alone. HasSender: the handler was given the control that fired it.
    std::optional<int32_t> EditChanged(int32_t index, double value, bool trackFocused, bool hasSender);
    // A change that is no edit's (a check box) sets Changed.
    void OtherChanged();
    // The end of a change handler: previews while Realtime is down.
    void PreviewIfRealtime();
    // The end of parameter Index's edit handler: previews while Realtime is
    // down and the parameter counts.
    void EditPreviewIfRealtime(int32_t index)
    {
        if (EditPreviews(index)) PreviewIfRealtime();
    }
    void ButPreviewClick();
    void ButRealtimeClick();
    void ButCompareClick();
    void ButOKClick();
    // Whether Cancel (and Esc) closes the dialog now.
    bool CancelAllowed() const { return !(running_ && variations_.ButtonsIdleWhileBusy); }
    // The help topic the Help button opens, given the button's context.
    int32_t HelpTopic(int32_t buttonContext) const;
    // False while the operation runs: the close follows when it returns.
    bool FormCloseQuery();
    // Every way of closing ends here once: without OK the undo image comes
    // back (after a preview) or the untouched undo level is dropped; the
    // main window takes the focus and the dialog's slot is cleared.
    void FormClose();
    // Document is closing: the dialog closes itself when it is its own,
    // restoring the image first.
    void DocumentClosed(TAstroDocument* document);
    void FormDestroy();

protected:
    ILiveFilterWindow& Window() const { return window_; }
    double EditValue(int32_t index) const { return window_.EditValue(index); }

    // Runs the operation from Source (the undo image) into Dest (the
    // document's image) with the values the edits hold; false when the user
    // cancelled it (cancellable dialogs only).
    virtual bool RunOperation(TAImage& dest, const TAImage& source) = 0;
    // While RunOperation runs a preview that recomputes the value range: the
    // fold of Dest an operation may hand its last pass's rows to, which
    // spares the preview its own pass over the image; null otherwise.
    TRangeFold* RangeFold() const { return rangeFold_; }
    // OK: the shown values become the last-used ones.
    virtual void StoreLastUsed() = 0;
    // The history item: the operation code and the values as shown, in the
    // dialog's order.
    virtual uint8_t HistoryCode() const = 0;
    virtual std::vector<double> HistoryValues() const = 0;
    // Whether a change of parameter Index's edit previews under Realtime
    // (some parameters count only in some states of the dialog).
    virtual bool EditPreviews(int32_t /*index*/) const { return true; }
    // OK in a dialog that was opened without a document to collect its
    // parameters; by default OK does nothing there.
    virtual void OkWithoutDocument() {}
    // What a parameter dialog's OK does without a document: the shown values
    // become the last-used ones, the dialog accepts and closes.
    void AcceptParameters();
    // Appends the history item; by default the operation code with the
    // values. Masked: the image's mask flag where the dialog uses the mask.
    virtual void AddHistoryItem(THistoryList& history, bool masked) const;
    // OK's last step before the close: what the dialog keeps of its result.
    virtual void Accept() {}
    // Whether this preview shows the hourglass.
    virtual bool WantsHourglass() const { return variations_.Hourglass; }
    // What the dialog made for its previews is freed (FormDestroy).
    virtual void FreePreviewData() {}
    // The close path starts (before the image is restored or kept).
    virtual void Closing() {}
    // Realtime was switched (before the preview it may start).
    virtual void RealtimeSwitched() {}
    // Whether the dialog works on Document (two-image dialogs read a second
    // one and close with it too).
    virtual bool UsesDocument(const TAstroDocument* document) const { return document == Document; }

private:
    // Holds the document around Action, then carries out what was asked
    // meanwhile; the hold ends last (it may close the document).
    template <class F> void Run(F&& action);
    void Settle();
    // One preview, ByOk when OK runs it; false when it was cancelled.
    bool Preview(bool byOk = false);
    void Ok();
    void ClearSlot();

    TLiveDialog kind_;
    const ILiveDialog* owner_;
    ILiveFilterWindow& window_;
    TLiveVariations variations_;
    std::span<const TLiveParameter> parameters_;
    bool realtime_ = false;
    bool running_ = false;
    bool closed_ = false;
    bool previewByOk_ = false;
    int32_t depth_ = 0;
    // Asked while the operation ran.
    bool changedMeanwhile_ = false;
    bool previewAsked_ = false;
    bool okAsked_ = false;
    bool closeAsked_ = false;
    TRangeFold* rangeFold_ = nullptr;
};

} // namespace ov
