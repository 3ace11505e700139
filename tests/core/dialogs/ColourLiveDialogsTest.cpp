// The colour live dialogs on the frame: no Preview or Realtime, every change
// previews while the form is visible, Compare shown means previewed, and the
// close keeps, restores or leaves the launcher's undo level accordingly.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Sentinels.h"
#include "base/image/PlaneStatistics.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/CorrectChannelEngine.h"
#include "dialogs/SatuAdaptEngine.h"
#include "dialogs/SaturationEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/CorrectChannelFilter.h"
#include "imaging/HueSaturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace colour_live_dialogs_test {

// A colour live dialog's controls as plain values; the handlers run as the
// form runs them (edits move unfocused bars, focused bars write the edits).
class TFakeColourWindow : public ILiveDialog, public ILiveFilterWindow, public IColourLiveControls
{
public:
    TFakeColourWindow() = default;
    // The engine is built with this window's own address, so a copy would hold an engine that
    // talks to another window.
    TFakeColourWindow(const TFakeColourWindow&) = delete;
    TFakeColourWindow& operator=(const TFakeColourWindow&) = delete;
    ~TFakeColourWindow() override
    {
        // Null when Make has not run. The engine gets its destroy event here, while the window it
        // refers to still exists.
        if (engine_) engine_->FormDestroy();
    }

    // Builds the engine and replays the form's creation: size the controls, run FormCreate, then
    // fill the controls with the values kept from the last OK.
    template <class Engine> void Make()
    {
        auto engine = std::make_unique<Engine>(this, *this, *this);
        const size_t n = engine->Parameters().size();
        // Sized before FormCreate, because EditValue and EditHandler index these vectors without a
        // check of their own.
        Edits.assign(n, 0.0);
        Tracks.assign(n, 0);
        // Stored before the events run, since the handlers reach the engine through this member.
        engine_ = std::move(engine);
        engine_->FormCreate();
        // The box and the list are set directly, without ControlClicked, and before the edits,
        // whose handlers may make the engine read them.
        if (dynamic_cast<TSaturationEngine*>(engine_.get()) != nullptr)
            Box = TSaturationEngine::ShownProtect();
        if (dynamic_cast<TCorrectChannelEngine*>(engine_.get()) != nullptr)
            List = TCorrectChannelEngine::ShownColourIndex();
        // Written as the program and not as the user, so the bars follow and the background edges
        // do not count as typed.
        for (size_t i = 0; i < n; ++i)
            Write(static_cast<int32_t>(i), engine_->ShownValue(static_cast<int32_t>(i)));
    }

    TColourLiveEngine& Engine() const { return *engine_; }
    // A reference cast: asking for the wrong engine throws std::bad_cast, which fails the test at
    // once.
    template <class E> E& As() const { return dynamic_cast<E&>(*engine_); }

    // Holds the raw typed values; the limits are applied when EditValue reads them.
    std::vector<double> Edits;
    std::vector<int32_t> Tracks;
    // These dialogs have one box and one list as far as the fake goes, so the index the engine
    // passes is ignored.
    bool Box = false;
    int32_t List = 0;
    bool CompareVisible = false;
    bool Open = true;

    // The user types V into edit I.
    void Type(int32_t i, double v)
    {
        // Stored before the handler, which reads it back through EditValue.
        Edits[static_cast<size_t>(i)] = v;
        EditHandler(i, true);
    }
    // The user drags bar I to Position.
    void Drag(int32_t i, int32_t position)
    {
        Tracks[static_cast<size_t>(i)] = position;
        // The engine answers with the edit's new value, or with nothing when the edit stays. A
        // value then takes the same path as typing, so one drag ends in ParameterChanged.
        if (auto v = engine_->TrackChanged(i, position, true)) Type(i, *v);
    }
    // The user clicks the box or picks a list item.
    void ClickBox(bool on)
    {
        Box = on;
        engine_->ControlClicked(true);
    }
    void Pick(int32_t item)
    {
        List = item;
        engine_->ControlClicked(true);
    }
    // Hue and saturation: the "Range" bar dragged to Position.
    void DragRange(int32_t position)
    {
        auto& hue = As<TSaturationEngine>();
        // The engine turns the bar position into both edges, offset from its base values.
        const auto [low, high] = hue.BackgroundRange(position);
        // Both edges go in unfocused, so they do not become the new base, and RangeMoved follows
        // once when the pair is complete.
        Write(TSaturationEngine::kBackgroundMin, low);
        Write(TSaturationEngine::kBackgroundMax, high);
        hue.RangeMoved();
    }
    // Does nothing on a closed dialog, so a test may cancel after an OK without running FormClose
    // twice.
    void PressCancel()
    {
        if (!Open) return;
        engine_->FormClose();
        Open = false;
    }

    // ILiveDialog
    void SetDocument(const TLiveLaunch& launch) override
    {
        // Bound first, since the base edges read below are derived from the document.
        engine_->Bind(launch.Document);
        if (auto* hue = dynamic_cast<TSaturationEngine*>(engine_.get())) {
            Write(TSaturationEngine::kBackgroundMin, hue->BaseLow());
            Write(TSaturationEngine::kBackgroundMax, hue->BaseHigh());
        }
    }
    void Show() override { engine_->FormShow(); }
    void DocumentClosing(TAstroDocument* document) override { engine_->DocumentClosed(document); }

    // ILiveFilterWindow
    double EditValue(int32_t index) override
    {
        const TLiveParameter& p = engine_->Parameters()[static_cast<size_t>(index)];
        const double value = Edits[static_cast<size_t>(index)];
        // Limits apply when the minimum is below the maximum; equal limits mean the edit has none,
        // and the value passes as typed.
        return p.EditMin < p.EditMax ? std::clamp(value, p.EditMin, p.EditMax) : value;
    }
    bool BoxChecked(int32_t) override { return Box; }
    int32_t ListIndex(int32_t) override { return List; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowRealtimeDown(bool) override {}
    void FocusFirstTrack() override {}
    // The engine's own way of closing, as after OkClick; PressCancel instead runs FormClose
    // itself.
    void CloseWindow() override { Open = false; }
    void ShowComputing(bool) override {}

    // IColourLiveControls
    void SetBoxChecked(int32_t, bool checked) override { Box = checked; }

private:
    // The program writes edit I (nobody's focus).
    void Write(int32_t i, double v)
    {
        Edits[static_cast<size_t>(i)] = v;
        EditHandler(i, false);
    }
    // Edits take one of two paths. The background edges of hue and saturation go to EdgeChanged,
    // which needs to know whether the user typed; other edits move their bar and then report a
    // changed parameter.
    void EditHandler(int32_t i, bool focused)
    {
        if (auto* hue = dynamic_cast<TSaturationEngine*>(engine_.get());
            hue != nullptr && i >= TSaturationEngine::kBackgroundMin) {
            hue->EdgeChanged(i, focused);
            return;
        }
        // A returned position moves the bar, and that happens before ParameterChanged, which can
        // start a preview.
        if (auto p = engine_->EditChanged(i, EditValue(i), false, true)) Tracks[static_cast<size_t>(i)] = *p;
        engine_->ParameterChanged(i);
    }

    std::unique_ptr<TColourLiveEngine> engine_;
};

// Runs the three colour dialogs against fake windows. The dialogs' last values outlive a test, so
// they are reset on both sides of it.
class ColourLiveDialogs : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResetSaturationLastValues();
        ResetSatuAdaptLastValues();
        ResetCorrectChannelLastValues();
        InstallFake<TSaturationEngine>(TLiveDialog::Saturation);
        InstallFake<TSatuAdaptEngine>(TLiveDialog::SatuAdapt);
        InstallFake<TCorrectChannelEngine>(TLiveDialog::CorrectChannel);
    }
    void TearDown() override
    {
        // The factories capture this fixture, so they are removed before it goes away.
        for (TLiveDialog kind : AllLiveDialogs())
            SetLiveDialogFactory(kind, nullptr);
        // Destroys the windows, and with them the engines, while the base fixture still stands.
        dialogs.clear();
        ResetSaturationLastValues();
        ResetSatuAdaptLastValues();
        ResetCorrectChannelLastValues();
        CommandTest::TearDown();
    }

    template <class E> void InstallFake(TLiveDialog kind)
    {
        SetLiveDialogFactory(kind, [this]() -> ILiveDialog* {
            // The list owns the window and the caller gets a plain pointer. A new launch that
            // needs a dialog appends another one, and closed windows stay readable.
            TFakeColourWindow& window = dialogs.emplace_back();
            window.Make<E>();
            return &window;
        });
    }

    // A small colour document: a ramp in green, red and blue apart.
    TAstroDocument* OpenColour(bool real = false)
    {
        TAstroDocument* document = Open(24, 20);
        TAImage& image = *document->Image;
        EXPECT_TRUE(image.SetColor(true));
        image.FloatData = real;
        for (int32_t i = 0; i < image.Main->Count; ++i) {
            // Runs from 100 to 499 with a stride of 37, so neighbours differ: pixel 1 gets 137,
            // pixel 11 gets 107.
            const float v = static_cast<float>((i * 37) % 400) + 100.0F;
            // Real data are divided by 7 to get fractions; integer data stay whole, so pixel 1 has
            // green 137, red 178 and blue 82.
            image.Main->Data[i] = real ? v / 7.0F : v;
            image.Red->Data[i] = real ? v * 1.3F / 7.0F : std::nearbyint(v * 1.3F);
            image.Blue->Data[i] = real ? v * 0.6F / 7.0F : std::nearbyint(v * 0.6F);
        }
        return document;
    }
    TAstroDocument* OpenAstronaut()
    {
        TAstroDocument* document = Open(4, 4);
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/png/astronaut.png", *document->Image),
                  "");
        return document;
    }

    void Launch(TLiveDialog kind, TAstroDocument* document)
    {
        if (kind == TLiveDialog::Saturation) OVMasterLiveFilter->Saturation(document);
        if (kind == TLiveDialog::SatuAdapt) OVMasterLiveFilter->SaturationAdaptive(document);
        if (kind == TLiveDialog::CorrectChannel) OVMasterLiveFilter->CorrectChannel(document);
    }
    // The newest window. It needs a launch before it, since back() on an empty list is undefined.
    TFakeColourWindow& Dialog() { return dialogs.back(); }

    // A list, because its elements keep their addresses as it grows, and because the window can be
    // neither copied nor moved.
    std::list<TFakeColourWindow> dialogs;
};

// At zero nothing is previewed, yet OK still adds a history item. With protection off the item
// holds hue and saturation, and the third parameter stays unset.
TEST_F(ColourLiveDialogs, HueAndSaturationAtZeroOpensWithoutPreviewAndStillRecordsOk)
{
    TAstroDocument* document = OpenColour();
    TAImage original;
    document->Image->CopyTo(original);
    Launch(TLiveDialog::Saturation, document);
    // Counted after the launch, so it includes the level the launcher pushed.
    const int32_t levels = document->UndoLevelCount();
    EXPECT_FALSE(Dialog().CompareVisible);
    EXPECT_FALSE(Dialog().Engine().Previewed);
    const int32_t items = document->History().Count();
    Dialog().Engine().OkClick();
    EXPECT_FALSE(Dialog().Open);
    EXPECT_EQ(document->History().Count(), items + 1);
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 93);
    EXPECT_EQ(LastHistoryValues(*document, 2), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(LastHistoryItem(*document).Params[2], kUnsetParam);
    EXPECT_TRUE(SamePixels(*document->Image, original));
    EXPECT_EQ(document->UndoLevelCount(), levels);
}

TEST_F(ColourLiveDialogs, BackgroundBasesComeFromTheGreenPercentiles)
{
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "real data" : "integer data");
        TAstroDocument* document = OpenColour(real);
        const TValueRange p = SamplePercentileRange(*document->Image->Main, 0.1, 0.6);
        Launch(TLiveDialog::Saturation, document);
        auto& hue = Dialog().As<TSaturationEngine>();
        const double spread = static_cast<double>(p.Hi) - p.Lo;
        // The lower edge lies two thirds of the way from Lo to Hi, the upper one 1.5 spreads above
        // it. With Lo 130 and Hi 160 that gives 150 and 195. Integer data round each edge, the
        // upper one from the already rounded lower one.
        double low = (p.Lo + 2.0 * p.Hi) / 3.0;
        if (!real) low = std::nearbyint(low);
        double high = low + 1.5 * spread;
        if (!real) high = std::nearbyint(high);
        EXPECT_DOUBLE_EQ(hue.BaseLow(), low);
        EXPECT_DOUBLE_EQ(hue.BaseHigh(), high);
        EXPECT_EQ(Dialog().Edits[TSaturationEngine::kBackgroundMin], low);
        EXPECT_EQ(Dialog().Edits[TSaturationEngine::kBackgroundMax], high);
        if (!real) {
            EXPECT_EQ(high, std::nearbyint(high));
        }
        // With no spread the bar would move nothing and the checks below would prove nothing.
        ASSERT_GT(spread, 0.0);

        // The bar at -100 puts both edges one spread lower; a typed edge
        // becomes the base the bar then offsets from.
        Dialog().DragRange(-100);
        const double below = real ? low - spread : std::nearbyint(low - spread);
        EXPECT_DOUBLE_EQ(Dialog().Edits[TSaturationEngine::kBackgroundMin], below);
        // Typing counts as focused, so 150 replaces the base, and the bar at 100 then gives 150
        // plus one spread.
        Dialog().Type(TSaturationEngine::kBackgroundMin, 150.0);
        EXPECT_EQ(hue.BaseLow(), 150.0);
        Dialog().DragRange(100);
        const double above = real ? 150.0 + spread : std::nearbyint(150.0 + spread);
        EXPECT_DOUBLE_EQ(Dialog().Edits[TSaturationEngine::kBackgroundMin], above);
        // Without protection the range moves preview nothing.
        EXPECT_FALSE(Dialog().Engine().Previewed);
        Dialog().PressCancel();
    }
}

// With saturation at 0 the other two edits do not start a preview, so Cancel has nothing to
// restore and leaves the undo level in place.
TEST_F(ColourLiveDialogs, AdaptiveSaturationAtZeroNeverPreviewsAndKeepsTheLaunchersLevel)
{
    TAstroDocument* document = OpenColour();
    TAImage original;
    document->Image->CopyTo(original);
    Launch(TLiveDialog::SatuAdapt, document);
    const int32_t levels = document->UndoLevelCount();
    Dialog().Type(TSatuAdaptEngine::kHighlights, 40.0);
    Dialog().Drag(TSatuAdaptEngine::kBackground, 30);
    EXPECT_EQ(Dialog().Edits[TSatuAdaptEngine::kBackground], 30.0);
    EXPECT_FALSE(Dialog().Engine().Previewed);
    EXPECT_FALSE(Dialog().CompareVisible);
    Dialog().PressCancel();
    EXPECT_EQ(document->UndoLevelCount(), levels);
    EXPECT_TRUE(SamePixels(*document->Image, original));
    EXPECT_EQ(LiveDialog(TLiveDialog::SatuAdapt), nullptr);
}

TEST_F(ColourLiveDialogs, CancelAfterPreviewsRestoresTheImageBitForBit)
{
    // The changes mix typing, dragging, list and box, so several previews pile up before Cancel.
    // In the first row protection is ticked before the range moves, so that the range takes part
    // in the preview.
    const std::vector<std::pair<TLiveDialog, std::function<void(TFakeColourWindow&)>>> cases = {
        {TLiveDialog::Saturation,
         [](TFakeColourWindow& d) {
             d.Type(TSaturationEngine::kSaturation, 60.0);
             d.Drag(TSaturationEngine::kHue, 40);
             d.ClickBox(true);
             d.DragRange(50);
         }},
        {TLiveDialog::SatuAdapt,
         [](TFakeColourWindow& d) {
             d.Type(TSatuAdaptEngine::kSaturation, 70.0);
             d.Type(TSatuAdaptEngine::kHighlights, 20.0);
         }},
        {TLiveDialog::CorrectChannel,
         [](TFakeColourWindow& d) {
             d.Drag(TCorrectChannelEngine::kCoarse, 800);
             d.Pick(1);
             d.ClickBox(true);
         }},
    };
    for (const auto& [kind, change] : cases) {
        SCOPED_TRACE(LiveDialogClassName(kind));
        TAstroDocument* document = OpenColour();
        TAImage original;
        document->Image->CopyTo(original);
        Launch(kind, document);
        const int32_t levels = document->UndoLevelCount();
        change(Dialog());
        EXPECT_TRUE(Dialog().Engine().Previewed);
        EXPECT_TRUE(Dialog().CompareVisible);
        EXPECT_FALSE(SamePixels(*document->Image, original));
        Dialog().PressCancel();
        EXPECT_TRUE(SamePixels(*document->Image, original));
        // One less than after the launch: restoring the image uses up the launcher's level, unlike
        // a cancel without a preview.
        EXPECT_EQ(document->UndoLevelCount(), levels - 1);
        EXPECT_FALSE(document->Image->Modified);
    }
}

// The first dialog is previewed and its OK adds one item. The second is accepted untouched, which
// records nothing and leaves the level the launcher made.
TEST_F(ColourLiveDialogs, AttenuateAcceptedWithoutPreviewRecordsNothingAndKeepsTheLevel)
{
    TAstroDocument* document = OpenColour();
    Launch(TLiveDialog::CorrectChannel, document);
    const int32_t levels = document->UndoLevelCount();
    const int32_t items = document->History().Count();
    Dialog().Type(TCorrectChannelEngine::kFine, 30.0);
    EXPECT_TRUE(Dialog().Engine().Previewed);
    // Opened afresh with coarse 0 and no change: nothing previewed.
    Dialog().Engine().OkClick();
    EXPECT_EQ(document->History().Count(), items + 1);
    TAstroDocument* second = OpenColour();
    Launch(TLiveDialog::CorrectChannel, second);
    const int32_t secondLevels = second->UndoLevelCount();
    EXPECT_FALSE(Dialog().Engine().Previewed);
    Dialog().Engine().OkClick();
    EXPECT_EQ(second->History().Count(), 0);
    EXPECT_EQ(second->UndoLevelCount(), secondLevels);
    EXPECT_EQ(levels, secondLevels);
}

// Each dialog's result on a real photograph equals its operation called on
// the undo image with the dialog's values, and the history item holds them.
TEST_F(ColourLiveDialogs, ResultsEqualTheOperationsOnAPhotograph)
{
    struct TCase
    {
        TLiveDialog Kind;
        std::function<void(TFakeColourWindow&)> Change;
        std::function<void(TAImage&, TAImage&)> Direct;
        uint8_t Code;
        std::vector<double> Recorded;
    };
    const std::vector<TCase> cases = {
        {TLiveDialog::Saturation,
         [](TFakeColourWindow& d) {
             d.Type(TSaturationEngine::kSaturation, 40.0);
             d.Type(TSaturationEngine::kHue, -30.0);
             d.ClickBox(true);
             d.Type(TSaturationEngine::kBackgroundMin, 20.0);
             d.Type(TSaturationEngine::kBackgroundMax, 90.0);
         },
         [](TAImage& dest, TAImage& source) {
             // The typed hue of -30 degrees enters as a fraction of a full turn and the 40 percent
             // as 0.4, while the history keeps the typed numbers, hue first, with the ticked box
             // as 1.0.
             HueSaturateFilter(dest, source, -30.0F / 360.0F, 0.4F, 20, 90, true);
         },
         93,
         {-30.0, 40.0, 20.0, 90.0, 1.0}},
        {TLiveDialog::SatuAdapt,
         [](TFakeColourWindow& d) { d.Drag(TSatuAdaptEngine::kSaturation, 55); },
         [](TAImage& dest, TAImage& source) { SaturateFilterAdaptive(dest, source, 0.55F, 0.8F, 0.8F); },
         92,
         {55.0, 80.0, 80.0}},
        // OK with "Show processed area" ticked keeps the processed image.
        {TLiveDialog::CorrectChannel,
         [](TFakeColourWindow& d) {
             d.Pick(2);
             d.Type(TCorrectChannelEngine::kCoarse, 62.5);
             d.Type(TCorrectChannelEngine::kBackground, 5.0);
             d.ClickBox(true);
         },
         [](TAImage& dest, TAImage& source) {
             // The picked index 2 is passed as it is but recorded as 3, one higher. The
             // percentages become fractions: 62.5 gives 0.625, and the untouched 10 gives 0.1.
             CorrectChannelFilter(dest, &source, 2, 0.625F, 0.0F, 0.05F, 0.1F, false);
         },
         77,
         {62.5, 0.0, 5.0, 10.0, 3.0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(LiveDialogClassName(c.Kind));
        TAstroDocument* document = OpenAstronaut();
        ASSERT_TRUE(document->Image->IsColor());
        Launch(c.Kind, document);
        TAImage source, expected;
        // Copied before the dialog is changed, so the direct call works on the same pixels as the
        // dialog.
        document->GetUndoImage()->CopyTo(source);
        source.CopyTo(expected);
        c.Direct(expected, source);
        // Integer data come out of the accepted dialog in whole numbers.
        expected.UpdateMinMaxRounded();
        c.Change(Dialog());
        Dialog().Engine().OkClick();
        EXPECT_FALSE(Dialog().Open);
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, c.Code);
        EXPECT_EQ(LastHistoryValues(*document, c.Recorded.size()), c.Recorded);
        EXPECT_TRUE(document->Image->Modified);
        EXPECT_TRUE(SamePixels(*document->GetUndoImage(), source));
    }
    // The kept value is the list index, 2, and not the 3 written to the history.
    EXPECT_EQ(CorrectChannelLastValues().ColourIndex, 2);
    EXPECT_EQ(SatuAdaptLastValues().Saturation, 55.0);
    EXPECT_TRUE(SaturationLastValues().ProtectBackground);
}

} // namespace colour_live_dialogs_test
} // namespace ov::test
