// The colour balance dialog without its window: changes are computed into
// the image from a backup, the visualization bars only stretch the display,
// and the close keeps (OK, with one undo level) or puts back the pixels.

#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/BalanceEngine.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ov::test {
namespace balance_dialog_test {

// The bars, edits and buttons of the dialog as values. A bar's change
// handler runs when its position changes, as the track bar's does.
class TFakeBalanceWindow : public IBalanceWindow
{
public:
    // Filled in by the fixture, because the engine needs the window for its own construction. It
    // must be set before a bar moves, since the move calls it.
    TBalanceEngine* Engine = nullptr;
    // Two bars per channel in the order red, green, blue: the even index is contrast and the odd
    // one brightness. Positions are tenths of a percent, from -1000 to 1000.
    std::array<int32_t, 6> Bars{};
    std::array<std::string, 6> Texts{};
    int32_t FocusedBar = -1;
    // At these two positions the visualization gives back the levels the dialog opened with. The
    // scale runs from -900 to 0 and is reversed: the lower the position, the higher the level.
    int32_t VisuMax = -600;
    int32_t VisuMin = -300;
    bool CompareVisible = false;
    bool PreviousVisible = false;
    int32_t Paints = 0;
    bool Ended = false;

    // The user drags bar B to P (the bar has the focus).
    void Drag(int32_t b, int32_t p)
    {
        // The focus is set first because the move calls the engine at once, and the engine can ask
        // which bar has the focus.
        FocusedBar = b;
        SetBarPosition(b, p);
    }

    int32_t BarPosition(int32_t bar) override { return Bars[static_cast<size_t>(bar)]; }
    void SetBarPosition(int32_t bar, int32_t position) override
    {
        // An unchanged position raises no event. This also ends the recursion if the engine writes
        // the same position back from within its handler.
        if (Bars[static_cast<size_t>(bar)] == position) return;
        // Stored before the engine is told, since the engine reads positions back through
        // BarPosition.
        Bars[static_cast<size_t>(bar)] = position;
        // Bars 0 and 1 belong to channel 0, 2 and 3 to channel 1, 4 and 5 to channel 2.
        Engine->ChannelChanged(bar / 2, true);
    }
    bool BarFocused(int32_t bar) override { return bar == FocusedBar; }
    void FocusBar(int32_t bar) override { FocusedBar = bar; }
    void SetEditText(int32_t bar, const std::string& text) override
    {
        Texts[static_cast<size_t>(bar)] = text;
    }
    int32_t VisuPosition(bool max) override { return max ? VisuMax : VisuMin; }
    void SetVisuPosition(bool max, int32_t position) override { (max ? VisuMax : VisuMin) = position; }
    bool VisuFocused(bool) override { return false; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowPreviousButton(bool visible) override { PreviousVisible = visible; }
    void PaintHistogram(const vcl::TBitmap&, const std::vector<TAxisLabel>&) override { ++Paints; }
    void EndAsCancel() override { Ended = true; }
};

class BalanceDialog : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Both members exist by now, so the circular link between window and engine can be closed.
        window.Engine = &engine;
    }

    TAstroDocument* OpenColour(int32_t w = 30, int32_t h = 20, bool colour = true)
    {
        TAstroDocument* document = Open(w, h);
        TAImage& image = *document->Image;
        if (colour) {
            EXPECT_TRUE(image.SetColor(true));
        }
        for (int32_t i = 0; i < image.Main->Count; ++i) {
            // The steps spread the values over 300 to 1199 without a repeat in the default 600
            // pixels, so a misplaced or swapped pixel shows up in a comparison. Red and blue use
            // other steps, which makes mixed-up planes visible too.
            image.Main->Data[i] = static_cast<float>(300 + (i * 53) % 900);
            if (!colour) continue;
            image.Red->Data[i] = static_cast<float>(250 + (i * 31) % 600);
            image.Blue->Data[i] = static_cast<float>(220 + (i * 71) % 500);
        }
        // The span of 800 set here is the basis of the axis and level numbers expected below.
        document->SetDisplayRange(300.0F, 1100.0F, 0);
        return document;
    }
    void Show(TAstroDocument* document)
    {
        engine.Bind(document);
        engine.FormShow();
    }

    // Declared before the engine, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    TFakeBalanceWindow window;
    TBalanceEngine engine{window};
};

TEST_F(BalanceDialog, TypedTextsAndBarTexts)
{
    // A typed percentage becomes tenths, limited to 1000 on either side. Reading stops at the
    // first character that does not fit, so -7abc counts as -7, and a text without a number counts
    // as 0.
    const std::array<std::pair<const char*, int32_t>, 6> typed{
        {{"12.5", 125}, {"300", 1000}, {"-300", -1000}, {"x", 0}, {"", 0}, {"-7abc", -70}}};
    for (const auto& [text, position] : typed)
        EXPECT_EQ(TBalanceEngine::TypedPosition(text), position) << text;
    EXPECT_EQ(TBalanceEngine::PositionText(0), "+0");
    // The text shows whole percents, so the half of 12.5 is dropped.
    EXPECT_EQ(TBalanceEngine::PositionText(125), "+12");
    EXPECT_EQ(TBalanceEngine::PositionText(-1000), "-100");
}

TEST_F(BalanceDialog, OpeningViewAndVisualizationReproduceTheOpeningLevels)
{
    TAstroDocument* document = OpenColour();
    Show(document);
    // The axis leaves a sixth of the display span free on either side: 800 / 6 = 133.3, so it runs
    // from 166.7 to 1233.3 around the levels 300 and 1100.
    EXPECT_EQ(engine.AxisSpan(), 8.0 * 800.0 / 6.0);
    EXPECT_EQ(engine.AxisLow(), 300.0 - 800.0 / 6.0);
    EXPECT_EQ(window.Texts[0], "+0");
    EXPECT_GT(window.Paints, 0);
    engine.VisualizationChanged();
    EXPECT_EQ(document->DisplayLow(), 300.0F);
    EXPECT_EQ(document->DisplayHigh(), 1100.0F);
    // The bars' ends stretch to two spans beyond each level.
    EXPECT_DOUBLE_EQ(TBalanceEngine::VisuLevel(-900, 300.0, 1100.0), 1100.0 + 1600.0);
    EXPECT_DOUBLE_EQ(TBalanceEngine::VisuLevel(0, 300.0, 1100.0), 300.0 - 1600.0);

    // No display range: d = 1.
    document->SetDisplayRange(50.0F, 50.0F, 0);
    Show(document);
    EXPECT_DOUBLE_EQ(engine.AxisSpan(), 8.0 / 6.0);
    EXPECT_DOUBLE_EQ(engine.AxisLow(), 50.0 - 1.0 / 6.0);
}

TEST_F(BalanceDialog, TypedContrastRunsTheOperationOnTheBackup)
{
    TAstroDocument* document = OpenColour();
    TAImage original;
    document->Image->CopyTo(original);
    Show(document);
    window.FocusedBar = -1;
    // The fake does not type, so the edit's content is set by hand before its change event is
    // sent.
    window.Texts[2] = "12.5";
    engine.EditChanged(2, "12.5", true);
    EXPECT_EQ(window.Bars[2], 125);
    TAImage expected;
    original.CopyTo(expected);
    // Bar 2 is the contrast of green, hence the middle flag. Position 125 arrives as the factor
    // 0.125 in the last argument, and brightness is the one before it.
    expected.BalanceChannels(original, false, true, false, 0.0, 0.125);
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_TRUE(window.CompareVisible);
    // An unfocused edit's change does nothing.
    engine.EditChanged(0, "50", false);
    EXPECT_EQ(window.Bars[0], 0);
}

TEST_F(BalanceDialog, CancelAfterRepeatedChangesRestoresEveryPlane)
{
    TAstroDocument* document = OpenColour();
    TAImage original;
    document->Image->CopyTo(original);
    const int32_t levels = document->UndoLevelCount();
    Show(document);
    // Moves each bar up and then to the opposite side, from 150 to 900 and from -150 to -900.
    // Repeated changes give many chances to overwrite the backup with altered pixels, which the
    // comparison after Cancel would reveal.
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t bar = 0; bar < 6; ++bar)
            window.Drag(bar, 150 * (bar + 1) * (round == 0 ? 1 : -1));
    EXPECT_EQ(window.Texts[5], "-90");
    EXPECT_FALSE(SamePixels(*document->Image, original));
    engine.FormClose(false);
    EXPECT_TRUE(SamePixels(*document->Image, original));
    EXPECT_EQ(document->UndoLevelCount(), levels);
    EXPECT_FALSE(engine.BackupTaken());
    // Once closed, the engine holds a 13 x 17 placeholder instead of a full copy. An image of just
    // that size cannot be told from it by size, so BackupTaken has to be the deciding state.
    EXPECT_TRUE(engine.Backup().HasSize(13, 17));
}

TEST_F(BalanceDialog, OkKeepsTheResultWithTheOriginalAsUndoAndPercentsInTheHistory)
{
    TAstroDocument* document = OpenColour();
    TAImage original;
    document->Image->CopyTo(original);
    const int32_t levels = document->UndoLevelCount();
    const int32_t items = document->History().Count();

    // Unchanged: neither level nor item.
    Show(document);
    // The OK click comes before the close, in the order a real window would produce.
    engine.ButOKClick();
    engine.FormClose(true);
    EXPECT_EQ(document->UndoLevelCount(), levels);
    EXPECT_EQ(document->History().Count(), items);
    EXPECT_TRUE(window.PreviousVisible);

    Show(document);
    window.Drag(1, 200);  // brightness red
    window.Drag(2, -500); // contrast green
    window.Drag(5, 1000); // brightness blue
    // Copied before the close to prove that closing with OK leaves the displayed result untouched.
    TAImage result;
    document->Image->CopyTo(result);
    engine.ButOKClick();
    engine.FormClose(true);
    // Three bar moves count as one undo step.
    EXPECT_EQ(document->UndoLevelCount(), levels + 1);
    EXPECT_TRUE(SamePixels(*document->GetUndoImage(), original));
    EXPECT_TRUE(SamePixels(*document->Image, result));
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 99);
    // The history groups its values as brightness red, green, blue and then contrast red, green,
    // blue, in percent. The bars alternate the two, so bar 1 at 200 becomes the first value, 20,
    // and bar 2 at -500 the fifth, -50.
    EXPECT_EQ(LastHistoryValues(*document, 6), (std::vector<double>{20.0, 0.0, 100.0, 0.0, -50.0, 0.0}));
    ASSERT_TRUE(engine.Previous().has_value());
    // The remembered values stay in bar order and in tenths of a percent, ready to be put back on
    // the bars.
    EXPECT_EQ(*engine.Previous(), (std::array<int32_t, 6>{0, 200, -500, 0, 0, 1000}));

    // "Previous values" brings the positions and their texts back.
    Show(document);
    engine.ButPreviousClick();
    EXPECT_EQ(window.Bars[2], -500);
    EXPECT_EQ(window.Texts[2], "-50");
    engine.FormClose(false);
}

// An image as small as the placeholder backup, closed without a change,
// never takes the placeholder's pixels.
TEST_F(BalanceDialog, ASmallImageClosedUnchangedKeepsItsPixels)
{
    for (const bool colour : {false, true})
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(colour ? "colour" : "mono") + (ok ? " OK" : " Cancel"));
            TAstroDocument* document = OpenColour(13, 17, colour);
            TAImage original;
            document->Image->CopyTo(original);
            const int32_t levels = document->UndoLevelCount();
            Show(document);
            if (ok) engine.ButOKClick();
            engine.FormClose(ok);
            EXPECT_TRUE(SamePixels(*document->Image, original));
            EXPECT_EQ(document->UndoLevelCount(), levels);
        }
}

// An image as small as the placeholder backup is balanced from its own
// pixels and comes back whole on Cancel, or as the undo level on OK.
TEST_F(BalanceDialog, ASmallImageIsBalancedFromItsOwnBackup)
{
    for (const bool colour : {false, true})
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(colour ? "colour" : "mono") + (ok ? " OK" : " Cancel"));
            TAstroDocument* document = OpenColour(13, 17, colour);
            TAImage original;
            document->Image->CopyTo(original);
            const int32_t levels = document->UndoLevelCount();
            Show(document);
            window.Drag(1, 200);
            // The second move has to start again from the backup. The expected image below
            // therefore applies 0.4 once to the original, and not 0.4 on top of an earlier 0.2.
            window.Drag(1, 400);
            EXPECT_TRUE(engine.BackupTaken());
            EXPECT_TRUE(SamePixels(engine.Backup(), original));
            TAImage expected;
            original.CopyTo(expected);
            expected.BalanceChannels(original, true, false, false, 0.4, 0.0);
            EXPECT_TRUE(SamePixels(*document->Image, expected));
            if (ok) engine.ButOKClick();
            engine.FormClose(ok);
            if (ok) {
                // Stops here on failure, because the next line dereferences the undo image.
                ASSERT_EQ(document->UndoLevelCount(), levels + 1);
                EXPECT_TRUE(SamePixels(*document->GetUndoImage(), original));
                EXPECT_TRUE(SamePixels(*document->Image, expected));
            } else {
                EXPECT_EQ(document->UndoLevelCount(), levels);
                EXPECT_TRUE(SamePixels(*document->Image, original));
            }
        }
}

TEST_F(BalanceDialog, ResultOnAPhotographEqualsTheOperation)
{
    TAstroDocument* document = Open(4, 4);
    // The 4 x 4 document only serves as a holder, and loading replaces its image. An empty text
    // means that no error occurred.
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/png/astronaut.png", *document->Image), "");
    TAImage original;
    document->Image->CopyTo(original);
    Show(document);
    window.Drag(0, 300);
    window.Drag(3, -250);
    TAImage expected;
    original.CopyTo(expected);
    // One call per channel, both reading the untouched original: bar 0 is the contrast of red at
    // 0.3 and bar 3 the brightness of green at -0.25.
    expected.BalanceChannels(original, true, false, false, 0.0, 0.3);
    expected.BalanceChannels(original, false, true, false, -0.25, 0.0);
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    engine.ButOKClick();
    engine.FormClose(true);
    EXPECT_TRUE(SamePixels(*document->GetUndoImage(), original));
}

} // namespace balance_dialog_test
} // namespace ov::test
