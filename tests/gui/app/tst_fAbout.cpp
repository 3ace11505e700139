/*
 * Covers the About box and the diagnostics window behind it. The first test opens diagnostics
 * through the hidden gesture on the About icon; the later ones call ShowDiagnostics directly and
 * then fetch the form with FindForm. What they check is mostly the effect on GlobalOptions, which
 * init resets before each test. The diagnostics form is not owned by a test, so cleanup deletes
 * it, or the next test would find it still open.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/dialogs/fAbout.h"
#include "app/dialogs/fDebugOpt.h"
#include "base/options/TOVOptions.h"
#include "vcl/FormRegistry.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;
using namespace ov::vcl;

class TestAboutAndDiagnostics : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    // A plain widget is enough as main window, because the gesture is judged by its position
    // alone.
    std::unique_ptr<QWidget> main_;

    // Deleting null does nothing, so this also serves tests that never opened the window.
    static void CloseDiagnostics() { delete FindForm<TFormDebugOpt>(); }

    // The About box at Offset from the main window's corner; a Ctrl+Shift
    // press on its icon. True when the box closed for the diagnostics.
    bool Gesture(QPoint offset, TShiftState shift)
    {
        std::unique_ptr<TFormAbout> about(CreateForm<TFormAbout>(nullptr));
        about->MainWindow = [this] { return main_.get(); };
        const TModalResult result = ov::test::RunModal(*about, [&] {
            // Moved only once the box is up, so that showing it cannot undo the position. Both
            // move() and frameGeometry() include the window frame, which keeps the offset exact.
            about->move(main_->frameGeometry().topLeft() + offset);
            about->ProgramIconMouseDown(mbLeft, shift);
            // A refused gesture leaves the box open with mrNone; it is then cancelled here so that
            // RunModal can return.
            if (about->ModalResult() == mrNone) about->SetModalResult(mrCancel);
        });
        return result == mrOk;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        main_ = std::make_unique<QWidget>();
        main_->setGeometry(100, 100, 600, 400);
        main_->show();
    }
    void cleanup()
    {
        CloseDiagnostics();
        main_.reset();
        SetUiServices(nullptr);
    }

    void TheIconGestureNeedsKeysSwitchAndCorner()
    {
        const TShiftState both{ssCtrl, ssShift};
        GlobalOptions.TestSwitch2 = true;
        // Each refused case breaks a single condition: 9 pixels off in x, 9 pixels off in y, then
        // Shift missing. The accepted case below is 8 pixels off in both directions, so 8 is still
        // within the limit.
        QVERIFY(!Gesture({9, 0}, both));
        QVERIFY(!Gesture({0, -9}, both));
        QVERIFY(!Gesture({0, 0}, TShiftState{ssCtrl}));
        QVERIFY(FindForm<TFormDebugOpt>() == nullptr);
        GlobalOptions.TestSwitch2 = false;
        QVERIFY(!Gesture({0, 0}, both));
        QVERIFY(FindForm<TFormDebugOpt>() == nullptr);
        // The first switch alone is enough, with the second still off.
        GlobalOptions.TestSwitch1 = true;
        QVERIFY(Gesture({8, -8}, both));
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        QVERIFY(debug != nullptr);
        QVERIFY(debug->isVisible());
        // The About box was modal, but the window it opens must not be.
        QVERIFY(!debug->isModal());
    }

    void EscapeClicksOkAndLinksOpenTheirAddress()
    {
        std::unique_ptr<TFormAbout> about(CreateForm<TFormAbout>(nullptr));
        const TModalResult result = ov::test::RunModal(*about, [&] {
            // Following a link leaves the box open, so Escape can still be sent afterwards.
            about->LabWeb3.Click();
            QTest::keyClick(ov::test::KeyTarget(*about), Qt::Key_Escape);
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(ui_->OpenedUrls.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_->OpenedUrls[0]), about->LabWeb3.URL());
    }

    void OptionsApplyAtOnceOtherFieldsWaitForSet()
    {
        ShowDiagnostics();
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        QVERIFY(debug != nullptr);
        // This field is stored as it changes, without the Set button.
        debug->EdOpt1.SetValue(7);
        QCOMPARE(GlobalOptions.Debug.Option1, 7);
        debug->CBTelInvY.SetChecked(true);
        debug->EdTelSpeedX.SetValue(2.5);
        QVERIFY(!GlobalOptions.Debug.TelescopeInvY);
        // Still 4.5, the value from the reset, though the field already shows 2.5.
        QCOMPARE(GlobalOptions.Debug.TelescopeSpeedX, 4.5);
        debug->ButSet.Click();
        QCOMPARE(ui_->Beeps, 1);
        QVERIFY(GlobalOptions.Debug.TelescopeInvY);
        QCOMPARE(GlobalOptions.Debug.TelescopeSpeedX, 2.5);
    }

    void PatternBoxesStoreWhenTheUserClicksThem()
    {
        ShowDiagnostics();
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        // The box stores a change only when it has the focus, and a control can have that only in
        // an active window.
        debug->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(debug));
        debug->CBTriPattern.SetChecked(true); // no focus: not the user
        QVERIFY(!GlobalOptions.Debug.ForceTriPattern);
        // Brings up the page with the box to be clicked, since a control on a hidden page has no
        // place on screen.
        debug->PageControl1.SetActivePageIndex(1);
        // Aimed near the left edge, because without a position QTest clicks the middle of the
        // widget.
        QTest::mouseClick(&debug->CBSegPattern, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(debug->CBSegPattern.Checked());
        QVERIFY(GlobalOptions.Debug.ForceSegPattern);
    }

    void FactButtons()
    {
        ShowDiagnostics();
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        // The handlers are called directly, so the buttons' pages need not be showing.
        debug->But8087Click();
        QCOMPARE(debug->But8087.Text().size(), 4);
        debug->ButMemoryClick();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QVERIFY(ui_->Boxes[0].Text.starts_with("ullAvailPhys = "));
        // The lines of the message are separated by a carriage return alone.
        QVERIFY(ui_->Boxes[0].Text.find("\rullAvailVirtual = ") != std::string::npos);
        debug->ButDisplayClick();
        QVERIFY(debug->windowTitle().contains("  Virtual "));
        QVERIFY(debug->windowTitle().contains("   Ratio: "));
        debug->ButMenuFontClick();
        QVERIFY(debug->windowTitle().contains("  Windows: 0  YCaption: "));
    }

    void SetFirstExecAsksForAFirstStart()
    {
        // Both flags start false, so that the checks below prove the button set them.
        GlobalOptions.Misc.FirstExecution = false;
        GlobalOptions.Camera.IsFirstConnection = false;
        ShowDiagnostics();
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        int32_t tag = 0;
        // Catches the tag in a local, as there is no real main window here to receive it.
        debug->SetMainTag = [&](int32_t t) { tag = t; };
        debug->ButFirstExec.Click();
        QVERIFY(GlobalOptions.Misc.FirstExecution);
        QVERIFY(GlobalOptions.Camera.IsFirstConnection);
        QCOMPARE(tag, 98765);
    }
};

ORVETICA_GUI_TEST_MAIN(TestAboutAndDiagnostics)
#include "tst_fAbout.moc"
