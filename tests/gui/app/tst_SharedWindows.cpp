/*
 * Runs five shared windows through their outcomes: the progress window, the save question, the
 * print confirmation and the shutdown countdown, along with the effect of a running operation on
 * other windows. Time comes from a manual clock, so the tests choose when a delay has passed.
 * Modal windows are driven by a callback that runs while the window is up, either through RunModal
 * or through the modal hook, and the result is checked after it closes. The progress tests call
 * either the global hook or the window's own Progress, where a call with done at 0 begins an
 * operation and one with done equal to total ends it.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/dialogs/fWait.h"
#include "base/Colors.h"
#include "base/ImageProgressHook.h"
#include "documents/view/fSave.h"
#include "platform/Clock.h"
#include "script/fShutdown.h"
#include "tools/fPrinter.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QPrintDialog>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;
using ov::test::KeyTarget;
using ov::test::RunModal;

namespace {

// Keeps the calls in one list, so a test can check their order as well as their number.
class TFakeMainWindow : public IWaitMainWindow
{
public:
    void SetEnabled(bool enabled) override { Calls.push_back(enabled ? "enable" : "disable"); }
    void SafeSetFocus() override { Calls.push_back("focus"); }
    std::vector<std::string> Calls;
};

class TestSharedWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    platform::TManualClock clock_{100000};

private slots:
    // Manual timers are not set here; the two countdown tests install them themselves, and cleanup
    // removes them for all.
    void init()
    {
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        ResetSystemColors();
    }
    void cleanup()
    {
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
        // Runs even when a test stops early. The main window pointer and the progress hook both
        // refer to objects local to a test, so neither may outlive it.
        SetWaitMainWindow(nullptr);
        ClearImageProgressHook();
    }

    void theProgressWindowShowsForLongOperationsAndDisablesTheMainWindow()
    {
        std::unique_ptr<TFormWait> wait(CreateForm<TFormWait>(nullptr));
        TFakeMainWindow main;
        SetWaitMainWindow(&main);
        SetImageProgressHook([w = wait.get()](int32_t total, int32_t done, int32_t step, int32_t steps) {
            return w->Progress(total, done, step, steps);
        });
        // The arguments are total, done, step and steps. This call starts the operation at 0 ms;
        // the window is still hidden at 50 ms and shows at 100 ms.
        QVERIFY(ImageProgress(1000, 0, 0, 0));
        clock_.AdvanceMs(50);
        QVERIFY(ImageProgress(1000, 10, 0, 0));
        QVERIFY(!wait->isVisible());
        clock_.AdvanceMs(50);
        QVERIFY(ImageProgress(1000, 100, 0, 0));
        QVERIFY(wait->isVisible());
        QCOMPARE(main.Calls, (std::vector<std::string>{"disable"}));
        QCOMPARE(wait->GaProg.Progress(), 100);
        QCOMPARE(wait->GaProg.MaxValue(), 1000);
        QCOMPARE(wait->GaProg.ForeColor(), TColor{0x28D008});
        QCOMPARE(wait->GaProg.BackColor(), ColorSub(SysColor(clBtnFace), 0x242424));
        QCOMPARE(wait->Caption(), QStringLiteral("Press ESC to cancel"));
        clock_.AdvanceMs(10);
        QVERIFY(ImageProgress(1000, 300, 0, 0));
        // The label still shows 100 of 1000, which is 10 %, though 300 are now done: only 10 ms
        // have passed since the last update, so the text does not follow every call.
        QCOMPARE(wait->LabPerc.Text(), QStringLiteral("10 %"));

        // Escape anywhere in the window stops the operation at its next call.
        wait->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wait.get()));
        QTest::keyClick(KeyTarget(*wait), Qt::Key_Escape);
        QVERIFY(wait->Cancelled());
        QVERIFY(!ImageProgress(1000, 400, 0, 0));
        // The closing call also answers false after a cancel, yet it still hides the window and
        // gives the main window back its input and focus.
        QVERIFY(!ImageProgress(1000, 1000, 0, 0));
        QVERIFY(!wait->isVisible());
        QCOMPARE(main.Calls, (std::vector<std::string>{"disable", "enable", "focus"}));
        // The next operation starts afresh.
        QVERIFY(ImageProgress(1000, 0, 0, 0));
    }

    void theCancelButtonCancelsToo()
    {
        // No hook and no main window are set here: the window is called directly and has to work
        // without them.
        std::unique_ptr<TFormWait> wait(CreateForm<TFormWait>(nullptr));
        QVERIFY(wait->Progress(100, 0, 0, 0));
        clock_.AdvanceMs(200);
        QVERIFY(wait->Progress(100, 5, 0, 0));
        QVERIFY(wait->isVisible());
        QTest::mouseClick(&wait->ButCa, Qt::LeftButton);
        QVERIFY(!wait->Progress(100, 6, 0, 0));
        QVERIFY(!wait->Progress(100, 100, 0, 0));
        QVERIFY(!wait->isVisible());
    }

    void otherWindowsTakeNoInputWhileAnOperationRuns()
    {
        std::unique_ptr<TFormWait> wait(CreateForm<TFormWait>(nullptr));
        // A live dialog whose OK would start a second operation.
        std::unique_ptr<TForm> dialog(CreateForm<TForm>(nullptr));
        TButton ok(dialog.get());
        ok.setGeometry(10, 10, 80, 26);
        int32_t clicks = 0;
        ok.OnClick = [&](TComponent*) { ++clicks; };
        dialog->Show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Through the window system, as a person's click comes.
        const auto clickOk = [&] {
            // The button is a direct child of the dialog, so its geometry is already in the
            // dialog's coordinates, as the window handle expects.
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, ok.geometry().center());
        };
        clickOk();
        QCOMPARE(clicks, 1);

        // The click waits in the queue and arrives while the operation's
        // progress call pumps messages.
        QVERIFY(wait->Progress(1000, 0, 0, 0));
        clock_.AdvanceMs(200);
        // Queued, so that it runs inside the next Progress call and not here.
        QMetaObject::invokeMethod(qApp, clickOk, Qt::QueuedConnection);
        QVERIFY(wait->Progress(1000, 100, 0, 0));
        QVERIFY(wait->isVisible());
        // The click came while the window was up and was not counted.
        QCOMPARE(clicks, 1);
        QVERIFY(wait->Progress(1000, 1000, 0, 0));
        QVERIFY(!wait->isVisible());
        clickOk();
        // The count is 2 and not 3, so the earlier click was dropped, not held back until the
        // operation ended.
        QCOMPARE(clicks, 2);

        // An operation that raised an error never reports its end: once the
        // event loop runs again the program takes input again.
        QVERIFY(wait->Progress(1000, 0, 0, 0));
        clock_.AdvanceMs(200);
        QVERIFY(wait->Progress(1000, 100, 0, 0));
        QVERIFY(wait->isVisible());
        // QTRY_VERIFY runs the event loop while it waits, and that is what lets the window close
        // without a final Progress call.
        QTRY_VERIFY(!wait->isVisible());
        clickOk();
        QCOMPARE(clicks, 3);
    }

    void theSaveQuestionAnswersByKey()
    {
        std::unique_ptr<TFormSave> save(CreateForm<TFormSave>(nullptr));
        struct TCase
        {
            Qt::Key Key;
            bool SaveEnabled;
            TModalResult Result;
            bool InPlace;
        };
        // With Save disabled, S still answers mrOk but leaves SaveInPlace false, which is the same
        // outcome as the Save As button below.
        const std::vector<TCase> cases = {
            {Qt::Key_S, true, mrOk, true},
            {Qt::Key_S, false, mrOk, false},
            {Qt::Key_N, true, mrNo, false},
            {Qt::Key_Escape, true, mrCancel, false},
        };
        for (const TCase& c : cases) {
            save->ButSave.SetEnabled(c.SaveEnabled);
            // Set to the wrong value on purpose: the N and Escape rows would not notice a missing
            // reset if it were already false.
            save->SaveInPlace = true; // each showing starts without
            const TModalResult result = RunModal(*save, [&] { QTest::keyClick(KeyTarget(*save), c.Key); });
            // QTest::toString returns an array the caller must delete[]. It names the failing key,
            // since all rows share the same two checks.
            const std::unique_ptr<char[]> key(QTest::toString(c.Key));
            QVERIFY2(result == c.Result, key.get());
            QVERIFY2(save->SaveInPlace == c.InPlace, key.get());
        }
        // The lower-case letters too, and the buttons.
        save->ButSave.SetEnabled(true);
        QCOMPARE(RunModal(*save, [&] { QTest::keyClicks(KeyTarget(*save), "s"); }), mrOk);
        QVERIFY(save->SaveInPlace);
        QCOMPARE(RunModal(*save, [&] { QTest::keyClicks(KeyTarget(*save), "n"); }), mrNo);
        QCOMPARE(RunModal(*save, [&] { QTest::mouseClick(&save->ButSaveAs, Qt::LeftButton); }), mrOk);
        QVERIFY(!save->SaveInPlace);
        QCOMPARE(save->LabMsg.Text(), QStringLiteral("Save changes to disk ?"));
        // The accessor finds the form this test made, so no second one is created.
        QCOMPARE(FormSave(), save.get());
    }

    void thePrintConfirmationOpensThePrinterSetup()
    {
        TFormPrinter& printer = EnsureFormPrinter();
        // Takes over the form that EnsureFormPrinter made, so it is deleted at the end of the
        // test. The next call has to return that same form.
        std::unique_ptr<TFormPrinter> owned(&printer);
        QCOMPARE(&EnsureFormPrinter(), &printer);
        QCOMPARE(printer.Caption(), QStringLiteral("Print"));
        int setups = 0;
        // Stands in for running the dialog, which would otherwise wait for a person. It accepts a
        // QPrintDialog only, so another kind of dialog would make Execute fail below.
        printer.PRDlg.Runner = [&](QDialog& dialog) {
            ++setups;
            return qobject_cast<QPrintDialog*>(&dialog) ? QDialog::Accepted : QDialog::Rejected;
        };
        bool okFocused = false;
        const TModalResult result = RunModal(printer, [&] {
            // Focus can only be read while the window is up, so it is stored here and checked
            // after RunModal returns.
            okFocused = printer.ButOk.hasFocus();
            printer.ButPrn.Click();
            QTest::keyClick(&printer.ButOk, Qt::Key_Return);
        });
        QCOMPARE(result, mrOk);
        QVERIFY(okFocused);
        // Checked before the direct Execute below, which goes through the same runner and would
        // raise the count to 2.
        QCOMPARE(setups, 1);
        QVERIFY(printer.PRDlg.Execute());
        QCOMPARE(RunModal(printer, [&] { QTest::keyClick(KeyTarget(printer), Qt::Key_Escape); }), mrCancel);
    }

    void theShutdownCountdownRunsOutAfterTwelveTicks()
    {
        SetManualTimers(&clock_);
        std::vector<QString> texts;
        std::vector<TColor> colours;
        // The hook plays the user while ConfirmSystemShutdown has its form open. Each pass
        // advances one second, which is one tick.
        SetModalHook([&](TForm& form) {
            auto& shutdown = dynamic_cast<TFormShutdown&>(form);
            for (int tick = 0; tick < 12; ++tick) {
                AdvanceTimers(1000);
                // Tick 1 shows 10 and tick 11 shows 0; tick 12 takes the counter below zero and
                // ends the countdown. That leaves 11 texts from the 12 passes.
                if (shutdown.Counter() < 0) break;
                texts.push_back(shutdown.LabShut.Text());
                colours.push_back(shutdown.Color);
            }
        });
        QVERIFY(ConfirmSystemShutdown());
        SetModalHook(nullptr);
        QCOMPARE(texts.size(), size_t{11});
        QCOMPARE(texts.front(), QStringLiteral("System shutdown : 10"));
        QCOMPARE(texts.back(), QStringLiteral("System shutdown : 0"));
        QCOMPARE(colours[0], TColor{0x2020FF});
        QCOMPARE(colours[1], TColor{0x1010A0});
        // One beep for each number shown, none for the tick that ends the countdown.
        QCOMPARE(ui_->Beeps, 11);
        QVERIFY(ShutdownConfirmed);
    }

    void aCancelledCountdownAnswersNo()
    {
        SetManualTimers(&clock_);
        // Cancels before the first tick, midway, and at 11 ticks, when the text already reads 0
        // but the counter has not yet run out.
        for (const int ticks : {0, 5, 11}) {
            SetModalHook([&](TForm& form) {
                auto& shutdown = dynamic_cast<TFormShutdown&>(form);
                AdvanceTimers(static_cast<uint32_t>(1000 * ticks));
                shutdown.ButCancel.Click();
            });
            QVERIFY(!ConfirmSystemShutdown());
            SetModalHook(nullptr);
        }
        // Esc too; and the timer stops with the window.
        std::unique_ptr<TFormShutdown> form(CreateForm<TFormShutdown>(nullptr));
        // The timer is running as soon as the form is created, before it is shown.
        QVERIFY(form->Timer1.Enabled());
        QCOMPARE(RunModal(*form, [&] { QTest::keyClick(KeyTarget(*form), Qt::Key_Escape); }), mrCancel);
        QVERIFY(!form->Timer1.Enabled());
        // The countdown test before this one leaves the flag true, so a cancelled run has to clear
        // it.
        QVERIFY(!ShutdownConfirmed);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestSharedWindows)
#include "tst_SharedWindows.moc"
