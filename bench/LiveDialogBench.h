#pragma once

#include "base/image/TAImage.h"
#include "dialogs/LiveFilterFrame.h"
#include "documents/uAstroDoc.h"

#include "BenchSupport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the benchmarks of the live dialogs' preview round trips share: the
// document a dialog works on and the dialog's window as far as its engine
// asks it.

inline constexpr int32_t kLiveBenchMonoSide = 4096;
inline constexpr int32_t kLiveBenchColorSide = 2048;

// A 4096 x 4096 mono or 3 x 2048 x 2048 colour document of whole numbers
// 0 .. 65535, as a 16-bit camera gives them, with its range and its undo
// level.
inline std::unique_ptr<ov::TAstroDocument> MakeLiveBenchDocument(bool color)
{
    const int32_t side = color ? kLiveBenchColorSide : kLiveBenchMonoSide;
    std::unique_ptr<ov::TAstroDocument> document = ov::TAstroDocument::CreateBlank(side, side, color, true);
    ov::TAImage& image = *document->Image;
    FillRandom(*image.Main, 1);
    if (color) {
        FillRandom(*image.Red, 2);
        FillRandom(*image.Blue, 3);
    }
    image.RoundValues();
    image.UpdateMinMax();
    document->PrepareUndo();
    return document;
}

// The dialog's window: its edits' values, its boxes and nothing shown.
class TLiveBenchWindow : public ov::ILiveDialog, public ov::ILiveFilterWindow
{
public:
    std::vector<double> Edits;
    std::array<bool, 4> Boxes{};

    void SetDocument(const ov::TLiveLaunch&) override {}
    void Show() override {}
    void DocumentClosing(ov::TAstroDocument*) override {}
    double EditValue(int32_t index) override { return Edits[static_cast<size_t>(index)]; }
    bool BoxChecked(int32_t index) override { return Boxes[static_cast<size_t>(index)]; }
    void ShowCompareButton(bool) override {}
    void ShowRealtimeDown(bool) override {}
    void FocusFirstTrack() override {}
    void CloseWindow() override {}
    void ShowComputing(bool) override {}
};
