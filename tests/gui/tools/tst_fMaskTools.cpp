/*
 * Drives the mask palette and the two dialogs it opens, for smoothing and for a formula, by
 * setting their controls and then reading the outcome from GlobalOptions, from widget visibility
 * or from the mask's pixels. The palette comes either straight from CreateMaskTools() or through
 * edit mode 3. Both dialogs run modally, so a hook has to be set before the click that opens them,
 * and the checks inside the dialog run in that hook. Mask tests mostly compare full copies of the
 * values, so a stray change at any pixel fails them.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "tools/fMaskFormula.h"
#include "tools/fMaskSmooth.h"
#include "tools/fMaskTools.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;

class TestMaskTools : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;

    // A 40 x 30 image window whose mask selects the block (10, 10)..(14, 14).
    TAstroDocument* OpenMasked()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(40, 30, false, true);
        TAMask& mask = document->Image->Mask;
        mask.Allocate();
        mask.FillEllipse(10, 10, 14, 14, TAMask::kFull, false);
        mask.UpdateBounds();
        // Until the view exists the unique_ptr owns the document, so a failure here frees it and
        // returns null. After release() below the tests hold a plain pointer and do not delete it.
        if (!document->CreateView(0, false)) return nullptr;
        fixture_.Frame->Add(document->View);
        return document.release();
    }
    // Copies Count() values out of the mask, so later edits leave the copy alone and a
    // before/after comparison covers every pixel.
    static std::vector<uint16_t> Values(const TAMask& mask)
    {
        return {mask.Data(), mask.Data() + mask.Count()};
    }
    static TFormMask* Palette()
    {
        IFormMask* palette = CreateMaskTools();
        return dynamic_cast<TFormMask*>(palette);
    }

private slots:
    void init()
    {
        // Undo state outlives a single test. Without this, ClickUndoRedo could swap in a mask left
        // by the test before.
        ClearMaskUndo();
        fixture_.Init();
        InstallFormMask();
    }
    void cleanup()
    {
        // Deleting null does nothing, so this also serves a test that made no palette. It runs
        // before the factory and the frame are taken away.
        delete dynamic_cast<TFormMask*>(FormMask());
        SetMaskToolsFactory(nullptr);
        fixture_.Cleanup();
    }

    void toolsShowTheirPanelsAndModesStay()
    {
        TFormMask* palette = Palette();
        QVERIFY(palette != nullptr);
        // Tool buttons and combine buttons form separate groups: picking a tool later releases
        // ButRectangle, and picking a combine mode releases ButReplace.
        QVERIFY(palette->ButRectangle.Down());
        QVERIFY(palette->ButReplace.Down());
        palette->ButFill.Click();
        QCOMPARE(GlobalOptions.MaskTool, uint8_t{3});
        QVERIFY(palette->ButFill.Down() && !palette->ButRectangle.Down());
        QVERIFY(!palette->PanelFill.isHidden() && palette->PanelMove.isHidden() &&
                palette->PanelBrush.isHidden());
        // Fill and pick share one panel, so it has to stay visible when the tool changes between
        // them.
        palette->ButPick.Click();
        QVERIFY(!palette->PanelFill.isHidden());
        palette->ButMove.Click();
        QVERIFY(palette->PanelFill.isHidden() && !palette->PanelMove.isHidden() &&
                palette->PanelBrush.isHidden());
        palette->ButBrush.Click();
        QVERIFY(!palette->PanelBrush.isHidden() && palette->PanelMove.isHidden());
        palette->ButIntersect.Click();
        QCOMPARE(GlobalOptions.MaskCombine, uint8_t{3});
        QVERIFY(palette->ButIntersect.Down() && !palette->ButReplace.Down());

        // Setting the value is enough to reach the option here, while the figure box below needs
        // BrushChange() called by hand after its index is set.
        palette->EdBrushSize.SetValue(60);
        QCOMPARE(GlobalOptions.BrushSize, 60);
        QCOMPARE(palette->EdBrushSize.Increment, 2.0);
        palette->CBBrushFigure.SetItemIndex(1);
        palette->BrushChange();
        QCOMPARE(GlobalOptions.BrushFigure, uint8_t{1});
        palette->EdTolerance.SetValue(125);
        QCOMPARE(GlobalOptions.Filters.MaskTolerance, 125.0);
    }

    void editModeShowsAndClosingLeavesIt()
    {
        TAstroDocument* doc = OpenMasked();
        QVERIFY(doc != nullptr);
        SetEditMode(3);
        TFormMask* palette = dynamic_cast<TFormMask*>(FormMask());
        QVERIFY(palette != nullptr && palette->isVisible());
        QVERIFY(palette->ButSmooth.isEnabled());
        SetEditMode(0);
        QVERIFY(!palette->isVisible());
        // The same pointer is used again, so leaving the mode must hide the palette and not
        // destroy it.
        SetEditMode(3);
        QVERIFY(palette->isVisible());
        // The link works the other way too: closing the window puts the edit mode back to 0, or
        // the mode would stay on with no palette showing.
        palette->close();
        QCOMPARE(GlobalOptions.EditMode, uint8_t{0});
        QVERIFY(!palette->isVisible());
        EnableMaskToolsButtons(false);
        QVERIFY(!palette->ButUndo.isEnabled() && !palette->ButInvert.isEnabled());
    }

    void shiftAndUndoRedoActOnTheActiveMask()
    {
        TAstroDocument* doc = OpenMasked();
        TAMask& mask = doc->Image->Mask;
        const std::vector<uint16_t> before = Values(mask);
        TFormMask* palette = Palette();
        palette->EdMove.SetValue(5);
        // Up means towards larger y. With a step of 5 the rows 10..14 become 15..19, so row 19 is
        // now selected and row 14 is empty.
        palette->ButU.Click();
        QCOMPARE(mask.GetValue(12, 19), TAMask::kFull);
        QCOMPARE(mask.GetValue(12, 14), uint16_t{0});
        // The block stayed inside the 30 rows, so nothing was cut off and moving back restores
        // each value exactly.
        palette->ButD.Click();
        QCOMPARE(Values(mask), before);

        palette->ButInvert.Click();
        QCOMPARE(mask.GetValue(12, 12), uint16_t{0});
        // One call swaps the current mask with the stored one: the first brings back the mask
        // before the inversion, the second brings the inversion back.
        palette->ClickUndoRedo();
        QCOMPARE(Values(mask), before);
        palette->ClickUndoRedo();
        QCOMPARE(mask.GetValue(12, 12), uint16_t{0});
    }

    void smoothTrackAndCancel()
    {
        TAstroDocument* doc = OpenMasked();
        TAMask& mask = doc->Image->Mask;
        const std::vector<uint16_t> before = Values(mask);
        // Shows that the hook got to its end. A failing QVERIFY or QCOMPARE leaves just the
        // lambda, and the final comparison would also pass if the dialog had never opened.
        bool ran = false;
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& smooth = dynamic_cast<TFormMaskSmooth&>(form);
            // The track bars write their edits only while they have the focus.
            smooth.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&smooth));
            QCOMPARE(smooth.EdTrunc.GetValue(), 0.001);
            smooth.TbSigma.setFocus();
            smooth.TbSigma.SetValue(1000);
            // Position 1000 of the bar stands for a sigma of 100.0. The mask differs at once, so
            // the dialog previews on the live mask, which is why Cancel has something to restore.
            smooth.TbSigmaChange();
            QCOMPARE(smooth.EdSigma.GetValue(), 100.0);
            QVERIFY(Values(mask) != before);
            smooth.TbTrunc.setFocus();
            smooth.TbTrunc.SetValue(0);
            smooth.TbTruncChange();
            QCOMPARE(smooth.EdTrunc.GetValue(), 0.0);
            smooth.ButCaClick();
            ran = true;
        });
        Palette()->ClickSmooth();
        QVERIFY(ran);
        QCOMPARE(Values(mask), before);
    }

    void formulaSyntaxErrorThenOkEvaluates()
    {
        TAstroDocument* doc = OpenMasked();
        TAMask& mask = doc->Image->Mask;
        const std::vector<uint16_t> before = Values(mask);
        // The ID counts from 0: 2 appears as [3] in the title, and its text is kept in the field
        // F2.
        GlobalOptions.MaskFormula.ID = 2;
        int32_t shows = 0;
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& formula = dynamic_cast<TFormMaskFormula&>(form);
            ++shows;
            if (shows == 1) {
                QCOMPARE(formula.windowTitle(), QStringLiteral("Mask - Formula [3]"));
                QCOMPARE(formula.Memo1.Text(), QStringLiteral("1.0 - m\n\n; invert"));
                // An unfinished expression must give one message box and leave the mask as it was,
                // with the dialog still open for another try.
                formula.Memo1.SetText(QStringLiteral("m +"));
                formula.ButPreviewClick();
                QCOMPARE(fixture_.Ui->Boxes.size(), size_t{1});
                QCOMPARE(QString::fromStdString(fixture_.Ui->Boxes[0].Text), QStringLiteral("Syntax error"));
                QCOMPARE(Values(mask), before);
                formula.Memo1.SetText(QStringLiteral("1.0 - m"));
                formula.ButOKClick();
            } else {
                // The same dialog again, keeping its text; Cancel after a
                // preview restores the mask and leaves nothing to swap back.
                QCOMPARE(formula.Memo1.Text(), QStringLiteral("1.0 - m"));
                formula.Memo1.SetText(QStringLiteral("0"));
                formula.ButPreviewClick();
                formula.ButCaClick();
            }
        });
        Palette()->ClickFormula();
        // For 1.0 - m, a selected pixel goes from full to 0, as at (12, 12), and an unselected one
        // from 0 to full, as at (30, 20).
        QCOMPARE(mask.GetValue(12, 12), uint16_t{0});
        QCOMPARE(mask.GetValue(30, 20), TAMask::kFull);
        QCOMPARE(GlobalOptions.MaskFormula.F2, std::string("1.0 - m"));
        const std::vector<uint16_t> inverted = Values(mask);
        Palette()->ClickFormula();
        QCOMPARE(shows, 2);
        QCOMPARE(Values(mask), inverted);
        // Had the cancelled preview left its mask in the undo store, this call would bring it in
        // and the comparison would fail.
        Palette()->ClickUndoRedo();
        QCOMPARE(Values(mask), inverted);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it for the
// test to link.
ORVETICA_GUI_TEST_MAIN(TestMaskTools)
#include "tst_fMaskTools.moc"
