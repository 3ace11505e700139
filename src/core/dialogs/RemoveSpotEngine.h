#pragma once

#include "base/TSelRect.h"
#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <memory>

namespace ov {

class TAMask;

// The spot repair dialog ("Remove spot") without its window: a round spot
// flattened, given by a rectangle selection or by the mask. The first
// preview remembers where (the rectangle; the mask turned into a spot mask,
// and the document's mask then cleared), so that later previews with
// another opacity repeat the same repair although selection and mask are
// gone. History event 28: the opacity with "%" below 100, else no text.
class TRemoveSpotEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kOpacity
    };
    static constexpr int32_t kHelpTopic = 424;
    static const std::array<TLiveParameter, 1> kParameters;

    TRemoveSpotEngine(const ILiveDialog* owner, ILiveFilterWindow& window);
    ~TRemoveSpotEngine() override;

    double ShownValue(int32_t) const override;
    // "Preview": a beep when nothing says where.
    void PreviewClick();
    // OK: a beep and the dialog stays open without a preview, a rectangle
    // or a mask.
    void OkClick();
    bool RemembersRect() const { return rectKept_; }
    bool RemembersSpotMask() const { return spotMask_ != nullptr; }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 28; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;

private:
    bool HasPlace() const;

    TSelRect rect_;
    bool rectKept_ = false;
    std::unique_ptr<TAMask> spotMask_;
    int32_t radius_ = 0;
};

} // namespace ov
