#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>

namespace ov {

// The edge repair dialog ("Remove edge") without its window: a brightness
// step levelled inside a rectangle selection, or along the line through two
// points (a dead column, a satellite trail). Repairs accumulate in the image
// ("Apply and continue"); Undo exchanges the last repaired area with what it
// held, so a second Undo redoes it; the launcher's undo level keeps the
// image as it was for Cancel. History event 27 without text.
class TRemoveEdgeEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kWidth
    };
    // The radio buttons: "Horizontal", "Vertical", "Free".
    static constexpr int32_t kModeList = 0;
    static constexpr int32_t kHorizontal = 0;
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kFree = 2;
    static constexpr int32_t kHelpTopic = 424;
    static const std::array<TLiveParameter, 1> kParameters;

    TRemoveEdgeEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t) const override;
    static int32_t ShownMode();
    // The width edit looks enabled only in "Free" mode.
    bool WidthEnabled() const { return Mode() == kFree; }
    // A radio button clicked; it counts as a change when it has the focus.
    void ModeClicked(bool focused);

    // "Apply and continue": one more repair, or a beep when neither an
    // allowed rectangle nor exactly two points say where.
    void ApplyClick();
    // The undo button: the last repaired area back (again: redone).
    void UndoClick();
    // Whether something was applied (the undo button is enabled).
    bool UndoEnabled() const { return applied_; }
    // OK; a beep and the dialog stays open while nothing says where and
    // nothing was applied.
    void OkClick();

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 27; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;
    void Closing() override;

private:
    int32_t Mode() const;
    // A rectangle or two points say where to repair.
    bool HasPlace() const;
    // "Free" refuses a rectangle.
    bool PlaceAllowed() const;

    bool applied_ = false;
};

} // namespace ov
