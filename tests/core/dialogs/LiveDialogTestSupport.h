#pragma once

// What the tests of the live dialogs share: a window that stands in for the
// dialog's form (its edits, track bars, boxes and buttons as plain values,
// the user's actions as calls), a stand-in operation that records its runs,
// and a fixture whose launchers make these windows.

#include "base/ImageProgressHook.h"
#include "base/ParallelFor.h"
#include "core/app/CommandTestSupport.h"
#include "dialogs/BloomEngine.h"
#include "dialogs/CometEngine.h"
#include "dialogs/CompressEngine.h"
#include "dialogs/DdpEngine.h"
#include "dialogs/DenoiseEngine.h"
#include "dialogs/EdgeDetectionEngine.h"
#include "dialogs/GradientEngine.h"
#include "dialogs/HotEngine.h"
#include "dialogs/IsophEngine.h"
#include "dialogs/LHPassEngine.h"
#include "dialogs/LarSekEngine.h"
#include "dialogs/LiveFilterFrame.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/LocalHistoEngine.h"
#include "dialogs/MergeEngine.h"
#include "dialogs/PasteIntoEngine.h"
#include "dialogs/RemGradAdaptEngine.h"
#include "dialogs/RemGradientEngine.h"
#include "dialogs/RemoveEdgeEngine.h"
#include "dialogs/RemoveStarsEngine.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ov::test {

// The controls of a live dialog without widgets. Each parameter has an edit
// (its value), a track bar (its position) and a focus flag; the frame's
// handlers run as the form would run them.
class TFakeLiveWindow : public ILiveDialog, public ILiveFilterWindow
{
public:
    TFakeLiveWindow() = default;
    TFakeLiveWindow(const TFakeLiveWindow&) = delete;
    TFakeLiveWindow& operator=(const TFakeLiveWindow&) = delete;
    // A window still open at the end of a test lets its slot go.
    ~TFakeLiveWindow() override
    {
        if (frame_) frame_->FormDestroy();
    }

    template <class Engine, class... Args> Engine& Make(Args&&... args)
    {
        auto engine = std::make_unique<Engine>(this, *this, std::forward<Args>(args)...);
        Engine& made = *engine;
        frame_ = std::move(engine);
        const size_t n = frame_->Parameters().size();
        Edits.assign(n, 0.0);
        Tracks.assign(n, 0);
        Focus.assign(n, false);
        frame_->FormCreate();
        return made;
    }

    TLiveFilterFrame& Frame() const { return *frame_; }
    template <class Engine> Engine& As() const { return dynamic_cast<Engine&>(*frame_); }

    std::vector<double> Edits;
    std::vector<int32_t> Tracks;
    std::vector<bool> Focus;
    std::array<bool, 4> Boxes{true, true, true, true};
    // The items chosen in the drop-down lists.
    std::array<int32_t, 5> Lists{};
    bool OkFocus = false;
    bool PreviewFocus = false;
    bool CompareVisible = false;
    bool RealtimeLook = false;
    bool Open = true;
    int32_t ComputingCalls = 0;
    TLiveLaunch Launch;

    // The user types V into edit I (the focus goes to the edit).
    void Type(int32_t i, double v)
    {
        std::fill(Focus.begin(), Focus.end(), false);
        Edits[static_cast<size_t>(i)] = v;
        EditHandler(i, true);
    }
    // The user drags track bar I to Position (the bar keeps the focus).
    void Drag(int32_t i, int32_t position)
    {
        std::fill(Focus.begin(), Focus.end(), false);
        Focus[static_cast<size_t>(i)] = true;
        const TTrackScale& scale = frame_->Parameters()[static_cast<size_t>(i)].Scale;
        Tracks[static_cast<size_t>(i)] = std::clamp(position, scale.PosMin, scale.PosMax);
        if (auto v = frame_->TrackChanged(i, Tracks[static_cast<size_t>(i)], true)) {
            Edits[static_cast<size_t>(i)] = *v;
            EditHandler(i, true);
        }
    }
    // Box I is clicked; the frame hears of it as a change.
    void Tick(int32_t i, bool on)
    {
        Boxes[static_cast<size_t>(i)] = on;
        frame_->OtherChanged();
        frame_->PreviewIfRealtime();
    }
    // Item Item is chosen in list I; the frame hears of it as a change.
    void Choose(int32_t i, int32_t item)
    {
        Lists[static_cast<size_t>(i)] = item;
        frame_->OtherChanged();
        frame_->PreviewIfRealtime();
    }
    // The window's close box: the close query, then the close.
    void PressCloseBox()
    {
        if (!Open || !frame_->FormCloseQuery()) return;
        frame_->FormClose();
        if (!frame_->Closed()) return;
        Open = false;
        frame_->FormDestroy();
    }

    // ILiveDialog
    void SetDocument(const TLiveLaunch& launch) override
    {
        Launch = launch;
        if (auto* lowPass = dynamic_cast<TLowPassEngine*>(frame_.get())) {
            lowPass->SetMode(launch.HighPass);
            Boxes[TLowPassEngine::kAdaptiveBox] = lowPass->ShownAdaptiveOn();
        }
        if (dynamic_cast<TDenoiseEngine*>(frame_.get()) != nullptr)
            Lists[TDenoiseEngine::kKernelList] = TDenoiseEngine::ShownKernelIndex();
        if (dynamic_cast<TLocalHistoEngine*>(frame_.get()) != nullptr)
            Boxes[TLocalHistoEngine::kApproxBox] = TLocalHistoEngine::ShownApprox();
        if (dynamic_cast<TDdpEngine*>(frame_.get()) != nullptr)
            Boxes[TDdpEngine::kHighPassBox] = TDdpEngine::ShownHighPass();
        if (dynamic_cast<TRemGradientEngine*>(frame_.get()) != nullptr) {
            Boxes[TRemGradientEngine::kDivideBox] = TRemGradientEngine::ShownDivide();
            Boxes[TRemGradientEngine::kFlatBox] = false;
        }
        if (dynamic_cast<TRemGradAdaptEngine*>(frame_.get()) != nullptr)
            Boxes[TRemGradAdaptEngine::kDivideBox] = TRemGradAdaptEngine::ShownDivide();
        if (dynamic_cast<TEdgeDetectionEngine*>(frame_.get()) != nullptr)
            Lists[TEdgeDetectionEngine::kOperatorList] = TEdgeDetectionEngine::ShownOperator();
        if (dynamic_cast<TGradientEngine*>(frame_.get()) != nullptr) {
            Boxes[TGradientEngine::kLaplacianBox] = TGradientEngine::ShownLaplacian();
            Boxes[TGradientEngine::kVisualizeBox] = TGradientEngine::ShownVisualize();
        }
        if (dynamic_cast<TIsophEngine*>(frame_.get()) != nullptr)
            Boxes[TIsophEngine::kMonoBox] = TIsophEngine::ShownMono();
        if (dynamic_cast<TMergeEngine*>(frame_.get()) != nullptr) {
            const TLiveLastValues::TMerge& last = LiveLastValues().Merge;
            std::copy(last.Ops.begin(), last.Ops.end(), Lists.begin());
            Lists[TMergeEngine::kOperationList] = last.Mode;
        }
        if (dynamic_cast<TPasteIntoEngine*>(frame_.get()) != nullptr)
            Lists[TPasteIntoEngine::kModeList] = TPasteIntoEngine::ShownMode();
        if (auto* larSek = dynamic_cast<TLarSekEngine*>(frame_.get())) {
            if (launch.Document != nullptr) larSek->DetectCentre(*launch.Document);
            Boxes[TLarSekEngine::kBlackBorderBox] = TLarSekEngine::ShownBlackBorder();
        }
        if (auto* comet = dynamic_cast<TCometEngine*>(frame_.get())) {
            if (launch.Document != nullptr) comet->DetectCentre(*launch.Document);
            Boxes[TCometEngine::kFadeBox] = TCometEngine::ShownFade();
            Boxes[TCometEngine::kVisualizeBox] = TCometEngine::ShownVisualize();
            Lists[TCometEngine::kTypeList] = TCometEngine::ShownType();
        }
        if (auto* compress = dynamic_cast<TCompressEngine*>(frame_.get())) {
            for (int32_t box = 0; box < 3; ++box)
                Boxes[static_cast<size_t>(box)] = TCompressEngine::ShownBox(box);
            compress->SetRecord(launch);
        }
        if (auto* remove = dynamic_cast<TRemoveStarsEngine*>(frame_.get())) {
            for (int32_t box = 0; box < 3; ++box)
                Boxes[static_cast<size_t>(box)] = TRemoveStarsEngine::ShownBox(box);
            remove->SetRecord(launch);
        }
        if (dynamic_cast<TBloomEngine*>(frame_.get()) != nullptr)
            for (int32_t box = 0; box < 3; ++box)
                Boxes[static_cast<size_t>(box)] = TBloomEngine::ShownBox(box);
        if (dynamic_cast<THotEngine*>(frame_.get()) != nullptr)
            Lists[THotEngine::kModeList] = THotEngine::ShownMode() - 1;
        if (dynamic_cast<TRemoveEdgeEngine*>(frame_.get()) != nullptr)
            Lists[TRemoveEdgeEngine::kModeList] = TRemoveEdgeEngine::ShownMode();
        for (size_t i = 0; i < Edits.size(); ++i) {
            Edits[i] = frame_->ShownValue(static_cast<int32_t>(i));
            EditHandler(static_cast<int32_t>(i), true);
        }
        if (auto* two = dynamic_cast<TTwoImageEngine*>(frame_.get())) {
            two->Bind(launch.Document, launch.Second);
        } else if (auto* paste = dynamic_cast<TPasteIntoEngine*>(frame_.get())) {
            const TPastePlacement at = paste->Place(launch.Document, launch.X, launch.Y);
            Edits[TPasteIntoEngine::kX] = at.X;
            Edits[TPasteIntoEngine::kY] = at.Y;
        } else {
            frame_->Bind(launch.Document);
        }
    }
    void Show() override {}
    void DocumentClosing(TAstroDocument* document) override { frame_->DocumentClosed(document); }

    // ILiveFilterWindow
    double EditValue(int32_t index) override
    {
        // Edits whose limits agree have none, as the number edit has.
        const TLiveParameter& p = frame_->Parameters()[static_cast<size_t>(index)];
        const double value = Edits[static_cast<size_t>(index)];
        return p.EditMin < p.EditMax ? std::clamp(value, p.EditMin, p.EditMax) : value;
    }
    bool BoxChecked(int32_t index) override { return Boxes[static_cast<size_t>(index)]; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowRealtimeDown(bool down) override { RealtimeLook = down; }
    void FocusFirstTrack() override
    {
        std::fill(Focus.begin(), Focus.end(), false);
        if (!Focus.empty()) Focus[0] = true;
    }
    void CloseWindow() override { PressCloseBox(); }
    void ShowComputing(bool) override { ++ComputingCalls; }
    int32_t ListIndex(int32_t index) override { return Lists[static_cast<size_t>(index)]; }
    bool OkFocused() override { return OkFocus; }
    bool PreviewFocused() override { return PreviewFocus; }
    bool TrackFocused(int32_t index) override { return Focus[static_cast<size_t>(index)]; }

private:
    void EditHandler(int32_t i, bool hasSender)
    {
        if (auto p = frame_->EditChanged(i, EditValue(i), Focus[static_cast<size_t>(i)], hasSender))
            Tracks[static_cast<size_t>(i)] = *p;
        frame_->EditPreviewIfRealtime(i);
    }

    std::unique_ptr<TLiveFilterFrame> frame_;
};

// A stand-in operation in the Gauss dialog's place: every pixel of each plane
// becomes the source's plus the first edit's value, rows spread over the
// parallel-for. It records each run; a cancellable one reports to the
// progress hook after each plane and stops when the hook says so.
class TRecordingEngine : public TLiveFilterFrame
{
public:
    static inline const std::array<TLiveParameter, 2> kParameters{{
        {.EditMin = 0.0, .EditMax = 1000.0, .Scale = TTrackScale::OneToOne(0, 1000)},
        {.EditMin = 0.0, .EditMax = 100.0, .Scale = TTrackScale::Times(0, 1000, 10)},
    }};
    // The last-used values.
    static inline double LastOffset = 10.0;
    static inline double LastOther = 50.0;

    TRecordingEngine(const ILiveDialog* owner, ILiveFilterWindow& window,
                     const TLiveVariations& variations = {})
        : TLiveFilterFrame(TLiveDialog::Gauss, owner, window, variations, kParameters)
    {
    }

    // The offsets of the runs, in order.
    std::vector<double> Runs;
    int32_t MaxDepth = 0;
    // The next run raises "Out of memory" before writing anything.
    bool FailNext = false;

    double ShownValue(int32_t index) const override { return index == 0 ? LastOffset : LastOther; }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override
    {
        struct TDepth
        {
            int32_t& Depth;
            ~TDepth() { --Depth; }
        } depth{++depth_};
        MaxDepth = std::max(MaxDepth, depth_);
        Runs.push_back(EditValue(0));
        if (FailNext) {
            FailNext = false;
            throw EOrvetica("Out of memory");
        }
        const float offset = static_cast<float>(EditValue(0));
        const std::array<TBWImage*, 3> to{dest.Main.get(), dest.Red.get(), dest.Blue.get()};
        const std::array<const TBWImage*, 3> from{source.Main.get(), source.Red.get(), source.Blue.get()};
        const int32_t planes = dest.IsColor() ? 3 : 1;
        for (int32_t k = 0; k < planes; ++k) {
            TBWImage& d = *to[static_cast<size_t>(k)];
            const TBWImage& s = *from[static_cast<size_t>(k)];
            TSyncCounter counter(ThreadCount());
            TSyncCounter::ParCall(counter, [&] {
                for (int32_t y = counter.NextIndex(); y < d.Height; y = counter.NextIndex())
                    for (int32_t x = 0; x < d.Width; ++x)
                        *d.PixelPtr(x, y) = *s.PixelPtr(x, y) + offset;
            });
            if (Variations().Cancellable && !ImageProgress(planes, k + 1, k, planes)) return false;
        }
        return true;
    }
    void StoreLastUsed() override
    {
        LastOffset = EditValue(0);
        LastOther = EditValue(1);
    }
    uint8_t HistoryCode() const override { return 18; }
    std::vector<double> HistoryValues() const override { return {EditValue(0), EditValue(1)}; }

private:
    int32_t depth_ = 0;
};

// Fresh commands, documents in windows of a fake frame, last-used values at
// their start, and launchers whose dialogs are fake windows around the engine
// a test installs.
class LiveDialogTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResetLiveLastValues();
        TRecordingEngine::LastOffset = 10.0;
        TRecordingEngine::LastOther = 50.0;
    }
    void TearDown() override
    {
        ClearImageProgressHook();
        for (TLiveDialog kind : AllLiveDialogs())
            SetLiveDialogFactory(kind, nullptr);
        dialogs.clear();
        ResetLiveLastValues();
        CommandTest::TearDown();
    }

    // The launchers of Kind make a fake window around Engine (made with Args).
    template <class Engine, class... Args> void Install(TLiveDialog kind, Args... args)
    {
        SetLiveDialogFactory(kind, [this, args...]() -> ILiveDialog* {
            TFakeLiveWindow& window = dialogs.emplace_back();
            window.Make<Engine>(args...);
            return &window;
        });
    }

    TFakeLiveWindow& Dialog()
    {
        if (dialogs.empty()) throw std::runtime_error("no live dialog was made");
        return dialogs.back();
    }
    TRecordingEngine& Recorder() { return Dialog().As<TRecordingEngine>(); }

    std::list<TFakeLiveWindow> dialogs;
};

// The first N parameters of the document's newest history item.
inline std::vector<double> LastHistoryValues(const TAstroDocument& document, size_t n)
{
    const THistoryList& history = document.History();
    const THistoryItem* item = history.GetItem(history.Count() - 1);
    if (item == nullptr) return {};
    return {item->Params.begin(), item->Params.begin() + static_cast<ptrdiff_t>(n)};
}

inline const THistoryItem& LastHistoryItem(const TAstroDocument& document)
{
    const THistoryList& history = document.History();
    return *history.GetItem(history.Count() - 1);
}

// Every plane's pixels of A and B are the same bits.
inline bool SamePixels(const TAImage& a, const TAImage& b)
{
    if (!a.SameSize(b, true)) return false;
    const std::array<const TBWImage*, 3> pa{a.Main.get(), a.Red.get(), a.Blue.get()};
    const std::array<const TBWImage*, 3> pb{b.Main.get(), b.Red.get(), b.Blue.get()};
    for (size_t k = 0; k < 3; ++k) {
        if (pa[k] == nullptr) continue;
        if (!std::equal(pa[k]->Data, pa[k]->Data + pa[k]->Count, pb[k]->Data, [](float x, float y) {
                return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
            }))
            return false;
    }
    return true;
}

// Clicks Preview and tells whether the run showed the hourglass; the normal
// cursor must come back after it.
inline bool PreviewShowsHourglass(TFakeLiveWindow& dialog, vcl::TRecordingUiServices& ui)
{
    ui.Cursors.clear();
    dialog.Frame().ButPreviewClick();
    const bool waited =
        std::find(ui.Cursors.begin(), ui.Cursors.end(), vcl::TCursorKind::Wait) != ui.Cursors.end();
    if (waited) {
        EXPECT_EQ(ui.Cursors.back(), vcl::TCursorKind::Default);
    }
    return waited;
}

} // namespace ov::test
