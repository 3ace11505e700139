/*
 * Exercises the mask tools on small documents: panel choice, shifting, undo, smoothing and
 * formulas. The smoothing and formula runs follow one order: the mask is saved to the undo buffer,
 * the run is started with Begin or Setup, previews change the mask in place, and Ok or Cancel
 * settles the result. That buffer is shared through MaskUndo(), and UndoRedo swaps it with the
 * mask. The runs also change GlobalOptions, so the tests check that a cancelled run puts the layer
 * view back.
 */
#include "tools/MaskFormulaRun.h"
#include "tools/MaskSmoothRun.h"
#include "tools/MaskToolsPalette.h"

#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "core/documents/DocumentTestSupport.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ov::test::mask_tools {

class MaskToolsTest : public ShownDocumentTest
{
protected:
    // A 40 x 30 document whose mask selects the 5 x 5 block at (10, 10).
    TAstroDocument* MaskedDocument()
    {
        TAstroDocument* doc = Shown(40, 30);
        TAMask& mask = doc->Image->Mask;
        mask.Allocate();
        mask.FillEllipse(10, 10, 14, 14, TAMask::kFull, false);
        // The bounds are brought up to date by hand after drawing, before the tools get the mask.
        mask.UpdateBounds();
        return doc;
    }
    // Returns a copy, so a snapshot taken before an operation stays valid while the mask changes
    // or is freed.
    static std::vector<uint16_t> Values(const TAMask& mask)
    {
        return {mask.Data(), mask.Data() + mask.Count()};
    }
    // The cast to a reference throws if the view is of another type, so a wrong fixture fails here
    // and not later through a bad pointer.
    static TFakeMainChild& Child(TAstroDocument& doc) { return dynamic_cast<TFakeMainChild&>(*doc.View); }
};

TEST_F(MaskToolsTest, EachToolShowsItsPanel)
{
    // Tools 0 to 2 show none of the three panels, 3 and 4 share the fill panel, 5 shows the move
    // panel and 6 the brush panel.
    struct TCase
    {
        int32_t Tool;
        bool Fill, Brush, Move;
    };
    for (const TCase& c :
         {TCase{0, false, false, false}, TCase{1, false, false, false}, TCase{2, false, false, false},
          TCase{3, true, false, false}, TCase{4, true, false, false}, TCase{5, false, false, true},
          TCase{6, false, true, false}}) {
        const masktools::TPanels panels = masktools::PanelsFor(c.Tool);
        EXPECT_EQ(panels.Fill, c.Fill) << c.Tool;
        EXPECT_EQ(panels.Brush, c.Brush) << c.Tool;
        EXPECT_EQ(panels.Move, c.Move) << c.Tool;
    }
    // The step doubles exactly at 50: 49 still moves by 1, 50 moves by 2.
    EXPECT_EQ(masktools::BrushSizeIncrement(49), 1.0);
    EXPECT_EQ(masktools::BrushSizeIncrement(50), 2.0);
    EXPECT_EQ(masktools::BrushSizeIncrement(60), 2.0);
}

TEST_F(MaskToolsTest, SmoothingScalesFollowEachOther)
{
    EXPECT_DOUBLE_EQ(masksmooth::SigmaEditFromTrack(1000), 100.0);
    EXPECT_DOUBLE_EQ(masksmooth::SigmaEditFromTrack(0), 0.0);
    // The sigma scale is not linear: half the track gives 37.5, not 50, which leaves finer control
    // over small blurs.
    EXPECT_DOUBLE_EQ(masksmooth::SigmaEditFromTrack(500), 37.5);
    EXPECT_DOUBLE_EQ(masksmooth::SigmaPixels(100.0), 60.0);
    EXPECT_EQ(masksmooth::SigmaTrackFromEdit(100.0), 1000);
    EXPECT_EQ(masksmooth::SigmaTrackFromEdit(0.0), 0);
    // Going to the edit value and back may shift the track a little, so up to 3 positions of 1000
    // are tolerated.
    for (int32_t t : {0, 100, 250, 700, 1000})
        EXPECT_NEAR(masksmooth::SigmaTrackFromEdit(masksmooth::SigmaEditFromTrack(t)), t, 3) << t;

    EXPECT_DOUBLE_EQ(masksmooth::TruncEditFromTrack(0), 0.0);
    EXPECT_DOUBLE_EQ(masksmooth::TruncEditFromTrack(5000), 1.0);
    // The values fit 10^(track / 1000 - 5): 2000 gives 10^-3. At 3500 the exact result 0.03162 is
    // expected as 0.0316, so the edit value is rounded.
    EXPECT_NEAR(masksmooth::TruncEditFromTrack(2000), 0.001, 1e-12);
    EXPECT_NEAR(masksmooth::TruncEditFromTrack(3500), 0.0316, 1e-12);
    // Zero has no logarithm and must be handled apart; it maps to the start of the track.
    EXPECT_EQ(masksmooth::TruncTrackFromEdit(0.0), 0);
    EXPECT_EQ(masksmooth::TruncTrackFromEdit(1.0), 5000);
    EXPECT_EQ(masksmooth::TruncTrackFromEdit(0.001), 2000);
    // log10(0.9999) puts this at about 4999.96, which rounds to the end of the track instead of
    // being cut to 4999.
    EXPECT_EQ(masksmooth::TruncTrackFromEdit(0.9999), 5000);
}

TEST_F(MaskToolsTest, ShiftMovesTheMaskWithoutUndoCopy)
{
    TAstroDocument* doc = MaskedDocument();
    const TAMask& mask = doc->Image->Mask;
    // The serial is read before and after the moves. It must not change, since a shift takes no
    // copy into the undo buffer.
    EXPECT_EQ(MaskUndo().Serial(), 0);
    ASSERT_TRUE(masktools::ShiftMask(doc, masktools::TShiftArrow::Up, 5));
    // Rows count upwards: the block now covers rows 15..19.
    EXPECT_EQ(mask.GetValue(12, 15), TAMask::kFull);
    EXPECT_EQ(mask.GetValue(12, 19), TAMask::kFull);
    EXPECT_EQ(mask.GetValue(12, 14), 0);
    // Columns 10..14 become 7..11, so column 12, which was selected until now, must be empty.
    ASSERT_TRUE(masktools::ShiftMask(doc, masktools::TShiftArrow::Left, 3));
    EXPECT_EQ(mask.GetValue(7, 15), TAMask::kFull);
    EXPECT_EQ(mask.GetValue(12, 15), 0);
    EXPECT_EQ(MaskUndo().Serial(), 0);
    EXPECT_TRUE(mask.Modified);

    TAstroDocument* bare = Shown(10, 10);
    // A document without an allocated mask and a null document are both refused with false.
    EXPECT_FALSE(masktools::ShiftMask(bare, masktools::TShiftArrow::Down, 1));
    EXPECT_FALSE(masktools::ShiftMask(nullptr, masktools::TShiftArrow::Down, 1));
}

TEST_F(MaskToolsTest, UndoRedoSwapsBackAndForth)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    const std::vector<uint16_t> before = Values(mask);
    EXPECT_FALSE(masktools::UndoRedo(doc)); // the buffer holds nothing of it
    // From here the buffer belongs to this mask, which is what UndoRedo needs before it will act.
    mask.SaveToUndo();
    mask.Invert();
    const std::vector<uint16_t> inverted = Values(mask);
    ASSERT_TRUE(masktools::UndoRedo(doc));
    EXPECT_EQ(Values(mask), before);
    // The first call left the inverted values in the buffer, so a second call works as redo.
    ASSERT_TRUE(masktools::UndoRedo(doc));
    EXPECT_EQ(Values(mask), inverted);

    // A mask cleared meanwhile takes the buffer's values back first.
    mask.FreeData();
    // The last swap left the values from before the inversion in the buffer, so those return, in
    // newly allocated storage.
    ASSERT_TRUE(masktools::UndoRedo(doc));
    ASSERT_TRUE(mask.IsAllocated());
    EXPECT_EQ(Values(mask), before);
}

TEST_F(MaskToolsTest, PreviewBitmapKeepsTheBrightnessOnTop)
{
    vcl::TBitmap bitmap(2, 1, vcl::TPixelFormat::pf32bit);
    auto* p = reinterpret_cast<uint32_t*>(bitmap.ScanLine(0));
    p[0] = 0x00FFFFFFu;
    p[1] = 0x00102030u; // R 16, G 32, B 48
    PrepareMaskPreviewBitmap(bitmap);
    // Brightness is R + 2G + B, at most 255 + 510 + 255 = 1020. That fits in 10 bits, so shifted
    // by 22 it fills the top of the 32-bit pixel and leaves the lower 22 bits free.
    EXPECT_EQ(p[0], 1020u << 22);
    EXPECT_EQ(p[1], (16u + 64u + 48u) << 22);
}

TEST_F(MaskToolsTest, PreviewPassEqualsThresholdThenGreyPainting)
{
    TAMask saved;
    saved.SetSize(70, 45);
    saved.Allocate();
    // The soft edge gives values between empty and full, so blur and threshold have something to
    // act on.
    saved.FillCircleSoft(30.0, 20.0, 18.0, 12.0);
    vcl::TBitmap painted(70, 45, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < 45; ++y) {
        auto* p = reinterpret_cast<uint32_t*>(painted.ScanLine(y));
        for (int32_t x = 0; x < 70; ++x)
            p[x] = static_cast<uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFFu;
    }
    PrepareMaskPreviewBitmap(painted);
    // Copied after the preparation, so both bitmaps start with the same stored brightness. The
    // loop paints over them again for each truncation, which works because painting keeps that
    // brightness.
    vcl::TBitmap expected = painted;
    for (const double truncation : {0.0, 0.3, 0.9999, 1.0}) {
        TAMask mask, reference;
        for (TAMask* m : {&mask, &reference}) {
            m->SetSize(70, 45);
            m->Allocate();
        }
        SmoothMaskPreview(saved, mask, 5.0, truncation, &painted);
        // The preview takes sigma on the edit scale, GaussSmooth takes it in pixels, hence the
        // conversion.
        saved.GaussSmooth(reference, masksmooth::SigmaPixels(5.0));
        reference.Threshold(truncation);
        reference.DrawGreyToBitmap(expected);
        EXPECT_EQ(Values(mask), Values(reference)) << truncation;
        // Compared row by row through ScanLine, so the test does not depend on how the rows are
        // laid out in memory.
        for (int32_t y = 0; y < 45; ++y)
            ASSERT_EQ(std::memcmp(painted.ScanLine(y), expected.ScanLine(y), 70 * 4), 0)
                << truncation << " " << y;
    }
}

TEST_F(MaskToolsTest, SmoothingPreviewsFromTheSavedMaskAndCancelRestoresIt)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    const std::vector<uint16_t> before = Values(mask);
    // Gives the fake window a bitmap of the document's size for the preview to paint on.
    Child(*doc).Display = vcl::TBitmap(40, 30, vcl::TPixelFormat::pf32bit);
    GlobalOptions.MaskLayerView = 1;
    // The saved copy is the source of the previews: the reference below is blurred from
    // MaskUndo(), not from the current mask.
    mask.SaveToUndo();
    TMaskSmoothRun run(*doc);
    run.Begin();
    EXPECT_EQ(GlobalOptions.MaskLayerView, 0);

    // Sigma 100 is a 60-pixel blur of the mask as it was, whatever came before.
    run.Preview(50.0, 0.0);
    run.Preview(100.0, 0.0);
    TAMask reference;
    reference.SetSize(40, 30);
    reference.Allocate();
    MaskUndo().GaussSmooth(reference, 60.0);
    EXPECT_EQ(Values(mask), Values(reference));
    // The truncation zeroes what lies at or below it.
    run.Preview(10.0, 0.5);
    // Half of the 16-bit range is about 32768, so a value that survives truncation 0.5 has to lie
    // above it.
    for (uint16_t v : Values(mask))
        EXPECT_TRUE(v == 0 || v > 32768);
    // Sigma 0 blurs nothing.
    run.Preview(0.0, 0.0);
    // The preview just before had zeroed part of the mask. Getting the original back shows that
    // previews do not build on one another.
    EXPECT_EQ(Values(mask), before);

    run.Preview(30.0, 0.01);
    run.Cancel();
    run.Close();
    EXPECT_EQ(Values(mask), before);
    EXPECT_EQ(GlobalOptions.MaskLayerView, 1);
    // Cancelling a smoothing run keeps the buffer tied to this mask.
    EXPECT_TRUE(mask.InUndoBuffer());
}

TEST_F(MaskToolsTest, SmoothingOkKeepsTheResultAndItsSettings)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    const std::vector<uint16_t> before = Values(mask);
    mask.SaveToUndo();
    TMaskSmoothRun run(*doc);
    run.Begin();
    run.Preview(20.0, 0.001);
    const std::vector<uint16_t> smoothed = Values(mask);
    EXPECT_NE(smoothed, before);
    // Ok gets the settings of the last preview and must not blur a second time: the mask still
    // equals the previewed result afterwards.
    run.Ok(20.0, 0.001);
    run.Close();
    EXPECT_EQ(Values(mask), smoothed);
    EXPECT_DOUBLE_EQ(TMaskSmoothRun::LastSigma(), 20.0);
    EXPECT_DOUBLE_EQ(TMaskSmoothRun::LastTruncation(), 0.001);
    // The buffer still holds the mask before smoothing: Undo/Redo goes back.
    ASSERT_TRUE(masktools::UndoRedo(doc));
    EXPECT_EQ(Values(mask), before);
    // The last settings are static and outlive the run, so they are set back here for the tests
    // that follow.
    TMaskSmoothRun::LastSigma() = 0.0;
    TMaskSmoothRun::LastTruncation() = 0.001;
}

TEST_F(MaskToolsTest, FormulaSlotsAndCaption)
{
    GlobalOptions.MaskFormula.ID = 7;
    TMaskFormulaRun::SlotStep(1);
    // Slot() counts from 0 and the caption from 1: slot 7 reads "[8]", and one step back reads
    // "[7]".
    EXPECT_EQ(TMaskFormulaRun::Slot(), 7);
    EXPECT_EQ(TMaskFormulaRun::Caption(), "Mask - Formula [8]");
    TMaskFormulaRun::SlotStep(-1);
    EXPECT_EQ(TMaskFormulaRun::Caption(), "Mask - Formula [7]");
    EXPECT_EQ(TMaskFormulaRun::SlotText(), "if(m<0.005, 0, m)\r\n\r\n; delete values near zero");
    GlobalOptions.MaskFormula.ID = 42; // a damaged options file
    // A number out of range is brought to slot 7 instead of being used as it stands.
    EXPECT_EQ(TMaskFormulaRun::Slot(), 7);
}

TEST_F(MaskToolsTest, FormulaErrorsKeepTheMask)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    const std::vector<uint16_t> before = Values(mask);
    mask.SaveToUndo();
    TMaskFormulaRun run;
    run.Setup(*doc);
    bool focusMemo = false;
    // A failed formula returns a short word for the panel, shows the full message in a box, and
    // asks through focusMemo for the cursor to go back to the text.
    EXPECT_EQ(run.Preview("m +", focusMemo), "Syntax");
    EXPECT_TRUE(focusMemo);
    EXPECT_EQ(Values(mask), before);
    ASSERT_EQ(Ui.Boxes.size(), 1U);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Formula");
    EXPECT_EQ(Ui.Boxes[0].Text, "Syntax error");
    // The formula was tried but not applied, so it is still pending although a preview has taken
    // place.
    EXPECT_TRUE(run.PreviewPending());
    EXPECT_TRUE(run.Previewed());

    // 1.0 - m inverts: the selected pixel (12, 12) drops to 0 and the empty corner becomes full.
    // An empty result means success.
    EXPECT_EQ(run.Preview("1.0 - m", focusMemo), "");
    EXPECT_FALSE(run.PreviewPending());
    EXPECT_EQ(mask.GetValue(12, 12), 0);
    EXPECT_EQ(mask.GetValue(0, 0), TAMask::kFull);
    // OK after the formula was edited since its preview applies the edit.
    run.Ok("0");
    EXPECT_EQ(mask.GetValue(0, 0), 0);
}

TEST_F(MaskToolsTest, FormulaOkEvaluatesAPendingFormulaAndStoresIt)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    mask.SaveToUndo();
    GlobalOptions.MaskFormula.ID = 2;
    TMaskFormulaRun run;
    run.Setup(*doc);
    // No preview came first, so Ok has to evaluate the formula itself. The line after the
    // semicolon is ignored in the calculation but stored with the slot's text.
    run.Ok("1.0 - m\n; flipped");
    EXPECT_EQ(mask.GetValue(12, 12), 0);
    EXPECT_EQ(mask.GetValue(30, 20), TAMask::kFull);
    EXPECT_EQ(TMaskFormulaRun::SlotText(), "1.0 - m\n; flipped");
}

TEST_F(MaskToolsTest, FormulaCancelAfterPreviewLeavesNothingToUndo)
{
    TAstroDocument* doc = MaskedDocument();
    TAMask& mask = doc->Image->Mask;
    const std::vector<uint16_t> before = Values(mask);
    mask.SaveToUndo();
    GlobalOptions.MaskLayerView = 0;
    TMaskFormulaRun run;
    run.Setup(*doc);
    // Changes the global layer view at once, so closing the run has to put back the 0 set above.
    run.SetDisplay(2);
    EXPECT_EQ(GlobalOptions.MaskLayerView, 2);
    bool focusMemo = false;
    run.Preview("0", focusMemo);
    EXPECT_EQ(mask.GetValue(12, 12), 0);
    run.Cancel();
    run.Close();
    EXPECT_EQ(Values(mask), before);
    EXPECT_EQ(GlobalOptions.MaskLayerView, 0);
    // Unlike a cancelled smoothing run, this one releases the buffer. UndoRedo is refused and the
    // restored mask stays as it is.
    EXPECT_FALSE(masktools::UndoRedo(doc));
    EXPECT_EQ(Values(mask), before);
}

} // namespace ov::test::mask_tools
