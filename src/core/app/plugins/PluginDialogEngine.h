#pragma once

#include "app/plugins/ImagePluginAbi.h"
#include "documents/DocumentWatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

class TAstroDocument;

// What the parameter dialog's engine asks of its window.
class IPluginDialogWindow
{
public:
    virtual ~IPluginDialogWindow() = default;
    virtual void ShowCompareButton(bool visible) = 0;
};

// The processing behind one use of a plug-in's parameter dialog: it takes
// over the document, pi_process and pi_event the run of a dialog plug-in
// left pending, runs the previews (the plug-in reads the undo image and
// writes the image, so every preview starts from the image as it was), and
// keeps the result on OK or restores the image on any other close. The
// document is used only while it is still open.
//
//   engine.TakeOver(flags, hasList);   // at the dialog's set-up
//   ... engine.Preview() any number of times ...
//   if (accepted) engine.Ok(caption);
//   engine.Close();                    // at every close
class TPluginDialogEngine
{
public:
    explicit TPluginDialogEngine(IPluginDialogWindow& window) : window_(window) {}

    // Takes over (and empties) the pending hand-over; Flags are those of
    // the dialog command (PI_DIALOG_*), HasList whether a row is a list.
    void TakeOver(int32_t flags, bool hasList);

    // The dialog's document, null without one or once it closed.
    TAstroDocument* Document() const;
    bool HasProcess() const { return process_ != nullptr; }
    bool PreviewEnabled() const { return previewEnabled_; }
    bool RealtimeShown() const { return realtimeShown_; }
    // The event timer runs: pi_event known and a list row exists.
    bool TimerWanted() const { return timerWanted_; }

    // Tells the plug-in that list row Row (1-based) changed; nothing
    // without pi_event.
    void SendEvent(int32_t row) const;
    // pi_process on the document, then its views; nothing without one.
    void Preview();
    // Shows the undo image, or the result again.
    void Compare();
    // OK: a pending preview first; with pi_process the result is kept and
    // recorded in the history under Caption. True when the dialog then ends
    // with the OK result (a plain parameter dialog), false when it closes.
    bool Ok(const std::string& caption);
    // Any close: unless accepted, a previewed image gets its undo image back
    // and the level goes; an image never previewed only loses the level.
    void Close();

    bool Previewed = false;
    // No preview ran since the set-up.
    bool PreviewPending = false;
    bool Comparing = false;
    bool Accepted = false;

private:
    IPluginDialogWindow& window_;
    std::optional<TDocumentWatch> watch_;
    pi_process_t process_ = nullptr;
    pi_event_t event_ = nullptr;
    bool previewEnabled_ = false;
    bool realtimeShown_ = false;
    bool timerWanted_ = false;
};

} // namespace ov
