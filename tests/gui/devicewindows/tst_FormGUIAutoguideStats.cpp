/*
 * Checks the autoguide window's Stats page, which draws the engine's error history, and the
 * settings summary beside it. Unlike a test that opens its own window, each one here starts with
 * the window already shown by init, and cleanup closes and deletes it. No camera or mount is
 * involved: history entries are added directly, and the engine's callbacks are called by hand as a
 * guiding run would do. The engine owns the history, so the page, the menu and the scripts'
 * clearing all work on the same data.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/GuideHistory.h"
#include "devicewindows/GUIFormOptGuide.h"
#include "devicewindows/fGUIAutoguide.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QWheelEvent>
#include <QtTest>

using namespace ov;

namespace {

class TestFormGUIAutoguideStats : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{200000};
    TFormGUIAutoguide* form_ = nullptr;

private slots:
    void init()
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        ui_.Boxes.clear();
        InstallFormGUIAutoguide();
        // The window has to be created before it can be looked up by the next line.
        QVERIFY(ToolWindowMaker<IFormGUIAutoguide>().Create() != nullptr);
        form_ = FormGUIAutoguideWindow();
        QVERIFY(form_ != nullptr);
        form_->Show();
    }
    void cleanup()
    {
        // The hook of the options test refers to that test's local variables, so it must not
        // outlive the test.
        vcl::SetModalHook(nullptr);
        form_->Close();
        delete form_;
        form_ = nullptr;
        ToolWindowMaker<IFormGUIAutoguide>() = {};
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theStatsPageShowsTheEnginesHistory()
    {
        QCOMPARE(form_->PageControl.tabText(form_->PageControl.indexOf(&form_->TSStats)),
                 QStringLiteral("Stats"));
        // Comparing the pointers shows that the page holds the engine's own history and not a
        // copy.
        QVERIFY(form_->TSStats.History == form_->Engine().History.get());
        // A recorded frame redraws the graphs while the page shows.
        form_->PageControl.setCurrentWidget(&form_->TSStats);
        // QImage shares its pixels between copies, so copy() is used to keep the old picture apart
        // from what is painted later.
        const QImage before = form_->TSStats.PBGraphRA.Buffer().copy();
        for (int32_t i = 0; i < 30; ++i)
            AddGuideHistory(*form_->Engine().History, 0.9, 0.4, 200000 + i * 1000);
        // The entries above only fill the history. This callback sets the label and makes the
        // visible page draw them.
        form_->Engine().OnAverages("AVG= 0.90  0.40");
        QCOMPARE(form_->LabAvg.Text(), QStringLiteral("AVG= 0.90  0.40"));
        QVERIFY(form_->TSStats.PBGraphRA.Buffer() != before);
    }

    void theWheelStepsTheGraphScaleOnTheStatsPage()
    {
        // Created, the history's scale is stepped once up.
        QCOMPARE(form_->Engine().History->Scale, 1.05);
        form_->PageControl.setCurrentWidget(&form_->TSStats);
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form_, &up);
        // One notch moves the scale from 1.05 to 1.1. On this page the wheel leaves the image's
        // stretch alone.
        QCOMPARE(form_->Engine().History->Scale, 1.1);
        QCOMPARE(form_->Engine().Stretch, 2.5);
    }

    void clearCopyAndDeadBands()
    {
        AddGuideHistory(*form_->Engine().History, 1.25, -0.5, 201000);
        // The labels get values other than zero first, so that the reset by the menu can be seen.
        form_->Engine().OnErrors(1.25, -0.5, false);
        form_->LabAvg.SetText("AVG= 1.25  0.50");
        form_->TSStats.MenuCopy->trigger();
        QCOMPARE(form_->Engine().Log.back(), std::string("Copied to Clipboard"));
        // The copied numbers have two decimals and room for a sign: -0.5 becomes -0.50.
        QVERIFY(ui_.Clipboard.find(" 1.25 -0.50") != std::string::npos);
        form_->TSStats.MenuClear->trigger();
        QCOMPARE(form_->Engine().History->Count, 0);
        QCOMPARE(form_->LabRA.Text(), QStringLiteral("RA +0.00"));
        QCOMPARE(form_->LabDE.Text(), QStringLiteral("DE +0.00"));
        QCOMPARE(form_->LabAvg.Text(), QStringLiteral("AVG= 0.00  0.00"));
        // The time restarts at 0 with the next entry.
        clock_.AdvanceMs(3000);
        AddGuideHistory(*form_->Engine().History, 0.1, 0.1, static_cast<int32_t>(clock_.TickCount()));
        // The entry is stamped 3000 ms after the clearing and gets the time 3.0, as ticks are
        // milliseconds and Time is in seconds.
        QCOMPARE(form_->Engine().History->Time[0], 3.0f);

        // The scripts' clearing does as the menu does.
        form_->Engine().OnErrors(0.5, 0.5, false);
        form_->LabAvg.SetText("AVG= 0.50  0.50");
        form_->Engine().ClearGraph();
        QCOMPARE(form_->Engine().History->Count, 0);
        QCOMPARE(form_->LabRA.Text(), QStringLiteral("RA +0.00"));
        QCOMPARE(form_->LabAvg.Text(), QStringLiteral("AVG= 0.00  0.00"));

        form_->TSStats.MenuDeadBand->trigger();
        form_->TSStats.ButRAPlus.Click();
        // One click on plus brings the RA limit to 0.31, and the summary is rewritten without a
        // further step.
        QVERIFY(form_->MemoSettings.toPlainText().contains("RA don't guide < 0.31  pixels"));
    }

    void configureOpensTheOptionsDialogAndRewritesTheSummary()
    {
        QVERIFY(form_->MemoSettings.toPlainText().contains("Star lost =  6.5  pixels"));
        bool shown = false;
        // The hook plays the user while the dialog is modal. The cast to a reference throws if
        // some other form was opened.
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormGUIOptGuide&>(form);
            dialog.EDMaxDrift.SetValue(9.5);
            shown = true;
            dialog.ButOK.Click();
        });
        form_->ButConfigure.Click();
        // The click returns once the hook has pressed OK, so the results can be checked straight
        // away.
        QVERIFY(shown);
        QCOMPARE(GlobalOptions.Guide.DontGuideMAX, 9.5);
        QVERIFY(form_->MemoSettings.toPlainText().contains("Star lost =  9.5  pixels"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIAutoguideStats)
#include "tst_FormGUIAutoguideStats.moc"
