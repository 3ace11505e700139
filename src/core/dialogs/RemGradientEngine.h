#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <memory>

namespace ov {

class TAImage;

// The point-based gradient removal dialog ("Remove gradient") without its
// window. The background is modelled from the document's selected points,
// placed by the grid button (AddPoints) or by hand in the image window; while
// Realtime is down a 200 ms timer previews whenever the points changed. The
// model image is made at the first preview and kept until the dialog goes.
// No mask. OK records an event "N Points  smoothing opacity Subtract|Divide"
// (kind 16) rather than a filter item.
class TRemGradientEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kSmooth,
        kOpacity
    };
    // The "Divide" radio button (else "Subtract") and "Create flat field".
    static constexpr int32_t kDivideBox = 0;
    static constexpr int32_t kFlatBox = 1;
    // The model is made from at most this many points.
    static constexpr int32_t kMaxPoints = 2500;
    static constexpr int32_t kTimerMs = 200;
    // The points-per-row edit.
    static constexpr int32_t kMinPointsPerRow = 3;
    static constexpr int32_t kMaxPointsPerRow = 50;
    static constexpr int32_t kPointsPerRowErr = 9;
    static const std::array<TLiveParameter, 2> kParameters;

    TRemGradientEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TRemGradientEngine() override;

    double ShownValue(int32_t index) const override;
    // Point edits made before the dialog opened do not count.
    void Bind(TAstroDocument* document) override;
    static bool ShownDivide();
    static int32_t ShownPointsPerRow();

    // The grid's rows for PerRow points per row on a Width x Height image.
    static int32_t GridRows(int32_t width, int32_t height, int32_t perRow);
    // Replaces the selected points by a grid of PointsPerRow points per row,
    // a quarter spacing from the edges at coordinate 0, and redraws the
    // window.
    void AddPoints();
    // The points-per-row edit holds PerRow (stored by the close).
    int32_t PointsPerRow = kPointsPerRowErr;

    // The timer's tick: previews when the points changed since the last look.
    void TimerPointsTick();
    // "Visible" was clicked: the image window stops or starts drawing the
    // points.
    void SetPointsVisible(bool visible);
    // OK needs points when a document is bound.
    bool OkEnabled() const;
    // The model image, null before the first preview.
    const TAImage* Model() const { return model_.get(); }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 16; }
    std::vector<double> HistoryValues() const override;
    void AddHistoryItem(THistoryList& history, bool masked) const override;
    void Accept() override;
    void FreePreviewData() override;
    void Closing() override;
    void RealtimeSwitched() override;

private:
    std::unique_ptr<TAImage> model_;
};

// Whether the image window leaves out the sample points: while the
// point-based gradient dialog is open with "Visible" cleared; false as soon
// as its close starts.
bool IsGradientPointsHidden();

} // namespace ov
