#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <memory>

namespace ov {

class TBWImage;

// The edge detection dialog ("Edge detection") without its window: the edge
// width and the operator (Sobel, Prewitt, Freeman or Kirsch). An edge map
// needs another display than its source: the first preview sets automatic
// levels with black at 0 and the stretch mode 7 below the one shown (an
// equalisation or user curve only gets its black level at 0). The blurred
// source goes into a scratch plane kept from the first preview on. History
// item 34 "Sobel", 35 "Prewitt", 36 "Freeman" or 37 "Kirsch": the width.
class TEdgeDetectionEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kWidth
    };
    // The operator's radio buttons, read as one list: Sobel, Prewitt,
    // Freeman, Kirsch.
    static constexpr int32_t kOperatorList = 0;
    enum TOperator : int32_t
    {
        opSobel,
        opPrewitt,
        opFreeman,
        opKirsch
    };
    // Stretch modes from this one on are equalisations or user curves.
    static constexpr int32_t kFirstCurveMode = 999;
    static const std::array<TLiveParameter, 1> kParameters;

    TEdgeDetectionEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TEdgeDetectionEngine() override;

    double ShownValue(int32_t index) const override;
    static int32_t ShownOperator();
    TOperator Operator() const;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override;
    std::vector<double> HistoryValues() const override;
    void FreePreviewData() override;

private:
    std::unique_ptr<TBWImage> scratch_;
    bool displaySet_ = false;
};

} // namespace ov
