/*
 * Runs the modal colour dialogs from their Show functions, with a hook that plays the user before
 * the call returns. What the hook sees is mostly copied into locals and checked afterwards, next
 * to the dialog's result and the document's pixels. OK must keep the change with its undo level
 * and history item, while Cancel, or a document closed meanwhile, must end without one. The forms
 * live in factories between showings, so cleanup releases them before the fixture is taken down.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "base/history/THistoryList.h"
#include "dialogs/BalanceEngine.h"
#include "dialogs/CurvesEngine.h"
#include "dialogs/WhiteBalanceEngine.h"
#include "dialogs/fBalance.h"
#include "dialogs/fCurves.h"
#include "dialogs/fWhiteBalance.h"
#include "vcl/FormFactory.h"

#include <QtTest>

#include <array>

using namespace ov;

class TestColourModalDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // The user clicks a control that takes the focus.
    static void UserClick(QWidget& control)
    {
        // A simulated click is preceded by an explicit focus change, so the dialog sees the
        // control as the one in use. The point lies near the left edge, where a radio button has
        // its mark.
        control.setFocus();
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(4, control.height() / 2));
    }

private slots:
    void init() { Init(); }
    void cleanup()
    {
        vcl::TFormFactory<IFormWhiteBalance>::Release();
        vcl::TFormFactory<IFormBalance>::Release();
        vcl::TFormFactory<IFormCurves>::Release();
        Cleanup();
    }

    // "None" for both groups leaves the undo image; without a document the
    // dialog only gives the choices.
    void whiteBalanceComputesOnClicksAndAsksParameters()
    {
        TAstroDocument* document = OpenColour();
        document->SetDisplayRange(100.0F, 1000.0F, 0);
        QVERIFY(document != nullptr);
        document->PrepareUndo();
        // Changed after PrepareUndo, so that the image and its undo copy differ in this one pixel.
        // Finding the undo value there afterwards proves that the dialog worked from the undo
        // image and not from the current one.
        document->Image->Main->Data[5] = 12345.0F;
        std::array<double, 3> shown{};
        bool compare = false;
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormWhiteBalance&>(f);
            QVERIFY(Activate(form));
            compare = form.ButCompare.isVisibleTo(&form);
            // One choice in each group: the first decides the multipliers, the second the bias.
            // With both at "None" the edits must show 1 and 0, which change nothing.
            UserClick(form.RBA5);
            UserClick(form.RBB5);
            shown = {form.EdR.Value(), form.EdG.Value(), form.EdBiasB.Value()};
            form.ButOK.Click();
        });
        QCOMPARE(ShowWhiteBalance(document), vcl::mrOk);
        QVERIFY(compare);
        QCOMPARE(shown, (std::array<double, 3>{1.0, 1.0, 0.0}));
        QCOMPARE(document->Image->Main->Data[5], document->GetUndoImage()->Main->Data[5]);

        // Replaces the first hook. This one clicks nothing but OK, so the parameters are those the
        // dialog opened with.
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormWhiteBalance&>(f);
            compare = form.ButCompare.isVisibleTo(&form);
            form.ButOK.Click();
        });
        std::array<double, 8> parameters{};
        QVERIFY(AskWhiteBalanceParameters(parameters));
        QVERIFY(!compare);
        // Two groups of four numbers, each a choice followed by three values. The choice is 5 in
        // both, and the values stay at -1.
        QCOMPARE(parameters, (std::array<double, 8>{5.0, -1, -1, -1, 5.0, -1, -1, -1}));
    }

    // A typed contrast moves its bar and changes the image; OK keeps it with
    // the original as the new undo level.
    void balanceTypedValueAndOk()
    {
        TAstroDocument* document = OpenColour();
        document->SetDisplayRange(100.0F, 1000.0F, 0);
        // A full copy, because the dialog changes the document's own image while it is open.
        TAImage original;
        document->Image->CopyTo(original);
        const int32_t levels = document->UndoLevelCount();
        int32_t bar = 0;
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormBalance&>(f);
            QVERIFY(Activate(form));
            QCOMPARE(form.TBVisuMin.Value(), -300);
            QCOMPARE(form.EdG1.text(), QString("+0"));
            form.EdG1.setFocus();
            form.EdG1.selectAll();
            // Typed as keys so that the edit's change handling runs for each character. The bar
            // counts in tenths, so the final 12.5 puts it at 125.
            QTest::keyClicks(&form.EdG1, "12.5");
            bar = form.TBMaxG.Value();
            QVERIFY(form.ButCompare.isVisibleTo(&form));
            form.ButOK.Click();
        });
        QCOMPARE(ShowColorBalance(document), vcl::mrOk);
        QCOMPARE(bar, 125);
        // Exactly one level is added, however many previews the typing caused, and it holds the
        // original pixels.
        QCOMPARE(document->UndoLevelCount(), levels + 1);
        QCOMPARE(document->GetUndoImage()->Main->Data[77], original.Main->Data[77]);
        QVERIFY(document->Image->Main->Data[77] != original.Main->Data[77]);
        const THistoryList& history = document->History();
        QCOMPARE(history.GetItem(history.Count() - 1)->FilterKind, uint8_t{99});
        QCOMPARE(history.GetItem(history.Count() - 1)->Params[4], 12.5);
    }

    // The document closing while the dialog is up: OK ends it as Cancel
    // and nothing reaches the gone document.
    void balanceEndsAsCancelWhenItsDocumentCloses()
    {
        TAstroDocument* document = OpenColour();
        document->SetDisplayRange(100.0F, 1000.0F, 0);
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormBalance&>(f);
            QVERIFY(Activate(form));
            form.EdR2.setFocus();
            QTest::keyClicks(&form.EdR2, "30");
            document->Close();
            // Close leaves the deletion pending; flushing it here makes the document really go
            // while the dialog is still up. From then on the dialog must not touch it, and this
            // test does not use its pointer either.
            FlushDeletes();
            form.ButOK.Click();
        });
        // The click was on OK, yet the answer is mrCancel, since there is no image left to keep a
        // result in.
        QCOMPARE(ShowColorBalance(document), vcl::mrCancel);
    }

    // The panels share the width; a wheel step moves every white bar, and
    // Cancel leaves the image as it was.
    void curvesLayoutWheelAndCancel()
    {
        TAstroDocument* document = OpenColour();
        document->SetDisplayRange(100.0F, 1000.0F, 0);
        TAImage original;
        document->Image->CopyTo(original);
        std::array<int32_t, 3> whites{};
        int32_t panelWidth = 0;
        int32_t expectedWidth = 0;
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormCurves&>(f);
            QVERIFY(Activate(form));
            panelWidth = form.PBGre.width();
            // The three panels share what is left after 42 pixels, with the remainder dropped: a
            // width of 650 gives 608 / 3 = 202 each.
            expectedWidth = (form.PanHist.width() - 42) / 3;
            // An angle delta of -120 is one notch of a common wheel, turned towards the user. The
            // event goes to the form itself and not to a bar, so the form has to pass the step on
            // to all three.
            QWheelEvent wheel(QPointF(10, 10), form.mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&form, &wheel);
            // Read before Cancel, while the bars still show the effect of the wheel.
            whites = {form.TBMaxR.Value(), form.TBMaxG.Value(), form.TBMaxB.Value()};
            form.ButCa.Click();
        });
        QCOMPARE(ShowColorCurves(document), vcl::mrCancel);
        QCOMPARE(panelWidth, expectedWidth);
        QCOMPARE(whites, (std::array<int32_t, 3>{855, 855, 855}));
        // The wheel step may have changed the preview, so this checks that Cancel put the original
        // pixel back.
        QCOMPARE(document->Image->Main->Data[77], original.Main->Data[77]);
    }
};

ORVETICA_GUI_TEST_MAIN(TestColourModalDialogs)
#include "tst_ColourModalDialogs.moc"
