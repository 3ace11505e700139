#pragma once

#include "vcl/WindowFamily.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ov {

// The main window as the progress window reaches it: disabled while the
// progress shows, so that no second command starts meanwhile, and enabled
// and focused again when it closes. The main window registers itself with
// SetWaitMainWindow; while none is registered nothing is disabled.
class IWaitMainWindow
{
public:
    virtual ~IWaitMainWindow() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SafeSetFocus() = 0;
};

inline IWaitMainWindow* WaitMainWindow()
{
    return vcl::WindowSlot<IWaitMainWindow>();
}
inline void SetWaitMainWindow(IWaitMainWindow* window)
{
    vcl::WindowSlot<IWaitMainWindow>() = window;
}

// The progress window as the progress decision drives it.
class IWaitWindow
{
public:
    virtual ~IWaitWindow() = default;
    virtual bool WindowVisible() const = 0;
    // Makes the window visible; when it was hidden its show handler runs,
    // which calls TWaitProgress::WindowShown.
    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // Lets the GUI thread handle what waits (a click on Cancel, Escape).
    virtual void ProcessMessages() = 0;
    virtual void SetPercentText(const std::string& text) = 0;
    // 0 .. 1000, tenths of a percent.
    virtual void SetGaugePosition(int32_t position) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
};

// When the progress window of long image operations shows, what it shows and
// whether the operation goes on: the image-progress hook's handler behind
// the wait window. Operations report (total, done, step, steps): done of
// total units are complete in part step (from 0) of steps parts (steps of 0
// or less: one part), with done = 0 at their start and done = total at the
// end. The window appears only for operations that will still take more
// than about 70 ms, and shows an estimate of the remaining time once an
// operation has run 2 s with less than 10 % done.
//
// Progress may be called from any thread; off the GUI thread it only answers
// whether to go on. A cancel by the user holds until the GUI thread starts
// the next operation (done = 0), so a worker that starts its next part with
// done = 0 does not wipe it.
class TWaitProgress
{
public:
    explicit TWaitProgress(IWaitWindow& window) : window_(window) {}

    // The hook's handler: false once the user has cancelled.
    bool Progress(int32_t total, int32_t done, int32_t step, int32_t steps);

    // The window's show handler: a fresh display, timed from now.
    void WindowShown();
    // Escape or Cancel in the window.
    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }

    int32_t GaugePosition() const { return gauge_; }
    bool Estimating() const { return estimating_; }
    // The window's caption without an estimate, in the language in use.
    const std::string& BaseCaption() const { return baseCaption_; }

private:
    void Display(uint32_t now, int64_t total, int64_t done);
    void Estimate(uint32_t now);

    IWaitWindow& window_;
    std::atomic<bool> cancelled_{false};
    bool estimating_ = false;
    int32_t gauge_ = 0;
    uint32_t startTime_ = 0;
    uint32_t lastDisplayTime_ = 0;
    uint32_t lastEstimateTime_ = 0;
    // Seconds; 0 when there is no earlier estimate.
    int64_t lastRemaining_ = 0;
    std::string baseCaption_;
    std::string secondsWord_;
    std::string minutesWord_;
};

// The handler of operations that show their own progress: always goes on.
bool ProgressNone(int32_t total, int32_t done, int32_t step, int32_t steps);

} // namespace ov
