// The formula dialog on the frame: the stored slots, the preview with its
// error boxes, and OK recording the formula or closing after a failure.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/ImageProgressHook.h"
#include "base/LineCodings.h"
#include "base/options/TOVOptions.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/FormulaEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace formula_dialog_test {

// Tests the formula dialog's engine inside a fake window that stands in for the real form. A test
// builds a ramp document, launches the dialog on it, replaces the shown text and clicks Preview or
// OK. The outcome is read from the document's pixels and history, from the recorded message boxes
// and from the global options that hold the stored formulas. The launch has to come before any use
// of the engine, because the window is made by it.
class FormulaDialog : public LiveDialogTest
{
protected:
    // The base set-up goes first because it resets the state the live dialogs share. Install then
    // registers the factory that the launcher calls, and the base TearDown takes it out again.
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TFormulaEngine>(TLiveDialog::Formula);
    }
    // Looks up the newest window on each call, so it throws when no dialog was made yet or when
    // that window holds another engine.
    TFormulaEngine& Engine() { return Dialog().As<TFormulaEngine>(); }

    // A document of 6 x 4 whose pixel i holds 10 i, its range known.
    TAstroDocument* Ramp(bool color = false)
    {
        auto made = MakeDocument(6, 4, color);
        made->FilePath = "/data/M31.fit";
        EXPECT_TRUE(made->CreateView(2, false));
        TAstroDocument* document = made.release();
        // A grey image has no Red or Blue plane, hence the null test.
        for (TBWImage* plane :
             {document->Image->Main.get(), document->Image->Red.get(), document->Image->Blue.get()})
            if (plane != nullptr)
                for (int32_t i = 0; i < plane->Count; ++i)
                    plane->Data[i] = 10.0F * static_cast<float>(i);
        // The loop writes straight into the planes, so the range is measured afterwards. With 24
        // pixels vmax is 10 x 23 = 230, which the inverting formula below needs.
        document->Image->UpdateMinMax();
        return document;
    }
    // The formula dialog open on Document, showing Text.
    TFormulaEngine& OpenWith(TAstroDocument* document, const std::string& text)
    {
        // The dialog opens with the stored slot's text, so the replacement has to follow the
        // launch.
        OVMasterLiveFilter->Formula(document);
        Engine().TextChanged(text);
        return Engine();
    }
};

TEST_F(FormulaDialog, FreshOptionsShowTheFirstSlotAndTheArrowsStopAtTheEnds)
{
    OVMasterLiveFilter->Formula(Ramp());
    TFormulaEngine& engine = Engine();
    engine.SlotStep(0);
    EXPECT_EQ(engine.Caption(), "Formula [1]");
    EXPECT_EQ(engine.Text(), "v + (x + y)/5\r\n\r\n; gradient");
    // A preview clears Changed, so the flag then shows whether the next step really moved to
    // another slot.
    engine.ButPreviewClick();
    ASSERT_FALSE(engine.Changed);
    engine.SlotStep(-1);
    EXPECT_FALSE(engine.Changed);
    EXPECT_EQ(GlobalOptions.Formula.ID, 0);
    engine.SlotStep(1);
    EXPECT_TRUE(engine.Changed);
    EXPECT_EQ(engine.Caption(), "Formula [2]");
    EXPECT_EQ(engine.Text(), TFormulaEngine::SlotText(1));
    // ID counts from 0 and the caption from 1. Starting at ID 1, six steps reach 7 and the other
    // two must have no effect.
    for (int32_t i = 0; i < 8; ++i)
        engine.SlotStep(1);
    EXPECT_EQ(GlobalOptions.Formula.ID, 7);
    EXPECT_EQ(engine.Caption(), "Formula [8]");
    engine.ButPreviewClick();
    engine.SlotStep(1);
    EXPECT_FALSE(engine.Changed);
    Dialog().PressCloseBox();
}

TEST_F(FormulaDialog, PreviewEvaluatesTheFirstLineOnEveryPlane)
{
    struct TCase
    {
        const char* Text;
        bool Color;
        float Main, Red, Blue; // pixel 5
    };
    // Pixel 5 holds 50, so the first case gives 230 - 50 = 180 and ignores the lines below the
    // formula. In the second, the parts between colons go to Red, Main and Blue in that order:
    // 115, 50 and 75.
    for (const TCase& c : {TCase{"vmax - v\r\n; invert\r\n; more words", false, 230.0F - 50.0F, 0, 0},
                           TCase{"v*2.3 : v : v*1.5", true, 50.0F, 115.0F, 75.0F}}) {
        SCOPED_TRACE(c.Text);
        TAstroDocument* document = Ramp(c.Color);
        TFormulaEngine& engine = OpenWith(document, c.Text);
        engine.ButPreviewClick();
        EXPECT_TRUE(engine.Previewed);
        EXPECT_FLOAT_EQ(document->Image->Main->Data[5], c.Main);
        if (c.Color) {
            EXPECT_FLOAT_EQ(document->Image->Red->Data[5], c.Red);
            EXPECT_FLOAT_EQ(document->Image->Blue->Data[5], c.Blue);
        }
        Dialog().PressCloseBox();
        // Cancel gives the image back.
        EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 50.0F);
        EXPECT_TRUE(Ui.Boxes.empty());
    }
}

TEST_F(FormulaDialog, DisplayLevelsShownNowReachTheFormula)
{
    TAstroDocument* document = Ramp();
    document->SetDisplayRange(17.0F, 200.0F, 0);
    TFormulaEngine& engine = OpenWith(document, "vismin + vismax");
    engine.ButPreviewClick();
    // Pixel 3 held 30, but the formula does not use v, so the result is 17 + 200.
    EXPECT_FLOAT_EQ(document->Image->Main->Data[3], 217.0F);
    Dialog().PressCloseBox();
}

TEST_F(FormulaDialog, SecondImageIsTheOtherDocumentOrNone)
{
    TAstroDocument* document = Ramp();
    // With no other document open v2 counts as 0, giving 50 + 0 + 1.
    TFormulaEngine& alone = OpenWith(document, "v + v2 + 1");
    alone.ButPreviewClick();
    EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 51.0F);
    Dialog().PressCloseBox();

    // The second document has the ramp's size and adds its 7: 50 + 7 + 1 = 58.
    Open(6, 4, 7.0F);
    TFormulaEngine& paired = OpenWith(document, "v + v2 + 1");
    paired.ButPreviewClick();
    EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 58.0F);
    Dialog().PressCloseBox();
}

TEST_F(FormulaDialog, ErrorsRestoreTheImageAndSayWhyUnlessTheUserStopped)
{
    struct TCase
    {
        const char* Text;
        bool Stop;
        const char* Box; // empty: none
    };
    // The first text lacks an operand. In the second the base is negative at every pixel, from -1
    // at pixel 0 down, so the root has no real value. The third is valid and fails only because
    // the progress hook answers false.
    for (const TCase& c : {TCase{"v +", false, "Syntax error"}, TCase{"(0-v-1)^0.5", false, "Math error"},
                           TCase{"v + 1", true, ""}}) {
        SCOPED_TRACE(c.Text);
        // The box count below is exact, so boxes from the previous case must go.
        Ui.Boxes.clear();
        TAstroDocument* document = Ramp();
        TFormulaEngine& engine = OpenWith(document, c.Text);
        int32_t focused = 0;
        engine.FocusEditor = [&focused] { ++focused; };
        if (c.Stop) SetImageProgressHook([](int32_t, int32_t, int32_t, int32_t) { return false; });
        engine.ButPreviewClick();
        ClearImageProgressHook();
        EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 50.0F);
        // A failed preview leaves Changed set, so the text still counts as not computed.
        EXPECT_TRUE(engine.Changed);
        if (*c.Box == '\0') {
            EXPECT_TRUE(Ui.Boxes.empty());
            EXPECT_EQ(focused, 0);
        } else {
            ASSERT_EQ(Ui.Boxes.size(), 1U);
            EXPECT_EQ(Ui.Boxes[0].Caption, "Formula");
            EXPECT_EQ(Ui.Boxes[0].Text, c.Box);
            EXPECT_EQ(focused, 1);
        }
        Dialog().PressCloseBox();
    }
}

TEST_F(FormulaDialog, OkAfterAGoodPreviewComputesTheEditedTextAndClosesWhenItFails)
{
    TAstroDocument* document = Ramp();
    const int32_t history = document->History().Count();
    const std::string slot = GlobalOptions.Formula.F0;
    TFormulaEngine& engine = OpenWith(document, "v * 2");
    engine.ButPreviewClick();
    EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 100.0F);
    // The edit makes the previewed 100 stale, so OK has to evaluate the new text instead of
    // keeping those pixels.
    engine.TextChanged("v *");
    engine.ButOKClick();
    EXPECT_FALSE(Dialog().Open);
    ASSERT_EQ(Ui.Boxes.size(), 1U);
    EXPECT_EQ(Ui.Boxes[0].Text, "Syntax error");
    // The image returns to the ramp's 50, not to the good preview's 100, and the slot keeps its
    // earlier text.
    EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 50.0F);
    EXPECT_EQ(document->History().Count(), history);
    EXPECT_EQ(GlobalOptions.Formula.F0, slot);
    EXPECT_FALSE(document->CanUndo());
}

TEST_F(FormulaDialog, OkStoresTheSlotEncodedAndRecordsTheWholeText)
{
    TAstroDocument* document = Ramp();
    // ID 2 selects the field F2, the third slot. It is set before the launch so that the dialog
    // opens on that slot.
    GlobalOptions.Formula.ID = 2;
    const std::string text = "v + 1\r\n; plus `one` | two";
    TFormulaEngine& engine = OpenWith(document, text);
    // No preview came before, so OK runs the formula itself: 50 + 1 = 51.
    engine.ButOKClick();
    ASSERT_FALSE(Dialog().Open);
    EXPECT_FLOAT_EQ(document->Image->Main->Data[5], 51.0F);
    EXPECT_EQ(GlobalOptions.Formula.F2, EncodeLineBreaks(text));
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.FilterKind, 58);
    // History takes the text as typed, line breaks and comment included, while the slot holds the
    // encoded form.
    EXPECT_EQ(item.Text, text);
    EXPECT_FALSE(item.Masked);
    EXPECT_TRUE(document->Image->Modified);
    EXPECT_EQ(GlobalOptions.Formula.F2.find_first_of("\r\n"), std::string::npos);
}

} // namespace formula_dialog_test
} // namespace ov::test
