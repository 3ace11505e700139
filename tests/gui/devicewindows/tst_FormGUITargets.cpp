#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITargets.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <string>

using namespace ov;

namespace {

class TestFormGUITargets : public QObject
{
    Q_OBJECT

    TFormGUIMain* camera_ = nullptr;
    TFormGUITelescope* telescope_ = nullptr;
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{1000};

    TATargetList& Targets() { return telescope_->Engine().TargetList; }

    TFormGUITargets* OpenFromTelescope()
    {
        telescope_->Show();
        telescope_->ButGotoSeq.Click();
        return FormGUITargetsWindow();
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_.Boxes.clear();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        GlobalOptions.Telescope.ShowSimulator = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        camera_->Show();
        telescope_ = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope_ != nullptr);
    }
    void cleanup()
    {
        delete FormGUITargetsWindow();
        delete camera_;
        camera_ = nullptr;
        telescope_ = nullptr;
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theTelescopeWindowOpensTheListAndStartRefusesWithoutDevices()
    {
        Targets().AddTarget("M 31", "", 0.712, 41.27, false);
        TFormGUITargets* form = OpenFromTelescope();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Target list"));
        QVERIFY(form->isVisible());
        QCOMPARE(FormGUITargets(), static_cast<IFormGUITargets*>(form));
        QCOMPARE(form->LBTargets.ItemCount(), 1);
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->ButStopAsk.isEnabled());
        QVERIFY(!form->ButPause.isEnabled());
        QVERIFY(form->PanelStop.isHidden());

        form->ButStart.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        QVERIFY(ui_.Boxes[0].Text.find("Camera not connected.\r") != std::string::npos);
        QVERIFY(ui_.Boxes[0].Text.find("Telescope not connected.\r") != std::string::npos);
        QVERIFY(!form->Runner().Running());
        QVERIFY(!form->TimerTargets.Enabled());
        QVERIFY(form->ButStart.isEnabled());

        // A second press of the telescope's control raises the same window.
        QCOMPARE(OpenFromTelescope(), form);
    }

    void anEmptyListIsReportedInTheBox()
    {
        TFormGUITargets* form = OpenFromTelescope();
        form->ButStart.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        QVERIFY2(ui_.Boxes[0].Text.find("Target list is empty.\r") != std::string::npos,
                 ui_.Boxes[0].Text.c_str());
        QVERIFY(ui_.Boxes[0].Text.find("sequence is empty") == std::string::npos);
    }

    void aClickInTheFirstColumnTogglesDoneBelowTheCurrentTargetOnly()
    {
        for (const char* name : {"NGC 7000", "NGC 6960", "M 27"})
            Targets().AddTarget(name, "", 20.9, 44.3, false);
        TFormGUITargets* form = OpenFromTelescope();
        form->resize(600, 420);
        QWidget* viewport = form->LBTargets.viewport();
        auto clickAt = [&](int32_t row, int32_t x) {
            const QRect rect = form->LBTargets.visualItemRect(form->LBTargets.item(row));
            form->LBTargets.SetItemIndex(row);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, rect.center().y()));
        };
        const int32_t width = viewport->width();
        const int32_t inFirst = width * 3 / 100;

        clickAt(1, inFirst);
        QVERIFY(Targets().GetItem(1)->IsDone());
        clickAt(1, inFirst);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        // Outside the first column and at the very edge nothing changes.
        clickAt(1, width / 2);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        clickAt(1, 1);
        QVERIFY(!Targets().GetItem(1)->IsDone());

        Targets().SetCurrent(Targets().GetItem(1));
        clickAt(0, inFirst);
        QVERIFY(!Targets().GetItem(0)->IsDone());
        clickAt(1, inFirst);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        clickAt(2, inFirst);
        QVERIFY(Targets().GetItem(2)->IsDone());
        Targets().SetCurrent(nullptr);
    }

    void theOptionsPageLoadsAndSavesTheSequencerOptions()
    {
        TSequencerOptions& o = GlobalOptions.Sequencer;
        o.TargetAutoCenter = true;
        o.TargetAutoguideIndex = 2;
        o.TargetSkipAltitude = 25;
        o.TargetSkipBelow = false;
        o.GuidePHDPixel = 1.5;
        TFormGUITargets* form = OpenFromTelescope();
        QVERIFY(form->CBAutoCenter.Checked());
        QCOMPARE(form->CBAutoguide.ItemIndex(), 2);
        QCOMPARE(form->EdAltitude.GetIntValue(), 25);
        QVERIFY(!form->EdAltitude.isEnabled());
        QVERIFY(!form->CBQueueAscending.isEnabled());
        QVERIFY(form->CBGuideSkipOnFail.isEnabled());
        QVERIFY(!form->EdGuidePHDPixel.isHidden());
        QCOMPARE(form->Runner().Settings.AutoguideIndex, 2);
        QCOMPARE(form->Runner().Settings.GuidePHDPixel, 1.5);

        // As the user's pick in the list: the index, then its change handler.
        form->CBAutoguide.SetItemIndex(0);
        form->CBAutoguideChange();
        QVERIFY(form->EdGuidePHDPixel.isHidden());
        QVERIFY(form->LabGuidePHD.isHidden());
        QVERIFY(!form->CBGuideSkipOnFail.isEnabled());
        QTest::mouseClick(&form->CBSkipBelow, Qt::LeftButton);
        QVERIFY(form->EdAltitude.isEnabled());
        QVERIFY(form->CBQueueAscending.isEnabled());
        form->EdAltitude.SetValue(35);
        form->PageTargets.setCurrentWidget(&form->TSOptions);
        form->PageTargets.setCurrentWidget(&form->TSMain);
        QCOMPARE(o.TargetAutoguideIndex, 0);
        QVERIFY(o.TargetSkipBelow);
        QCOMPARE(o.TargetSkipAltitude, 35);
        QCOMPARE(form->Runner().Settings.SkipAltitude, 35);
        QVERIFY(form->Runner().Settings.SkipBelow);
    }

    void theStopPanelAsksFirstAndStopAllLogsStopped()
    {
        TFormGUITargets* form = OpenFromTelescope();
        form->ButStopAskClick();
        QVERIFY(!form->PanelStop.isHidden());
        form->ButStopCancel.Click();
        QVERIFY(form->PanelStop.isHidden());
        form->ButStopAskClick();
        form->ButStopOK.Click();
        QVERIFY(form->PanelStop.isHidden());
        QCOMPARE(form->STLog.Text(), QStringLiteral("Stopped"));
        QVERIFY(form->MemoLog.toPlainText().endsWith("  Stopped"));
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->ButStopAsk.isEnabled());
    }

    void theCameraWindowsLinesReachTheLogOnlyWhileASequenceRuns()
    {
        TFormGUITargets* form = OpenFromTelescope();
        form->Log("Exposure 1 of 3", true);
        QCOMPARE(form->MemoLog.LineCount(), 0);
        form->Runner().LogStatus("Paused");
        QCOMPARE(form->STLog.Text(), QStringLiteral("Ready"));
        form->TimerTargetsTimer();
        QCOMPARE(form->STLog.Text(), QStringLiteral("Paused"));
        QVERIFY(form->MemoLog.toPlainText().endsWith("  Paused"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUITargets)
#include "tst_FormGUITargets.moc"
