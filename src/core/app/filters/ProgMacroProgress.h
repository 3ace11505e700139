#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace ov {

// The batch progress window's gauges and labels as its decisions drive them.
class IProgMacroView
{
public:
    virtual ~IProgMacroView() = default;
    // The overall gauge.
    virtual void SetTotalRange(int32_t range) = 0;
    virtual void SetTotalProgress(int32_t progress) = 0;
    virtual void SetTotalText(const std::string& text) = 0;
    // The per-image gauge (0..100) and its label.
    virtual int32_t ImageGauge() const = 0;
    virtual void SetImageGauge(int32_t progress) = 0;
    virtual void SetImageText(const std::string& text) = 0;
    // Shows or hides the per-image row; hidden, the rows below move up.
    virtual void ShowImageRow(bool show) = 0;
    // Makes the window visible and lets waiting messages through (Cancel).
    virtual void MakeVisibleAndPump() = 0;
};

// What the batch progress window decides: the overall gauge counts one unit
// per macro step and one per finished image, the per-image gauge follows the
// image-progress hook at most every 40 ms. Cancelled may be read from any
// thread; only Setup clears it.
class TProgMacroProgress
{
public:
    // The per-image gauge is redrawn at most this often.
    static constexpr uint32_t kRedrawMs = 40;

    explicit TProgMacroProgress(IProgMacroView& view) : view_(view) {}

    // Images of Units each (at least one); ShowImageGauge shows the per-image
    // row.
    void Setup(int32_t images, int32_t units, bool showImageGauge);
    void Step();
    void SetImageProgress(int32_t percent);
    // The hook's handler: off the GUI thread it only answers.
    bool Progress(int32_t total, int32_t done, int32_t step, int32_t steps);

    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }
    int32_t TotalRange() const { return range_; }
    int32_t TotalProgress() const { return progress_; }

private:
    IProgMacroView& view_;
    std::atomic<bool> cancelled_{false};
    int32_t range_ = 1;
    int32_t progress_ = 0;
    uint32_t lastDisplay_ = 0;
};

// "N %".
std::string PercentText(int64_t percent);

} // namespace ov
