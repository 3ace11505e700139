/*
 * Drives the autoguide window through its buttons and checks both the engine behind it and the
 * global options it writes. A test creates the window through its maker or, for the full guiding
 * run, through the camera window, and then deletes it. Time stands still unless a test advances
 * the manual clock through the timers, so a run moves in known steps. Options, clock, timers and
 * the recorder for message boxes are global and are set before each test and put back after it,
 * which keeps the tests independent of their order.
 */
#include "gui/support/GuiTestMain.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/fGUIAutoguide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <vector>

using namespace ov;

namespace {

class TestFormGUIAutoguide : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{200000};

    // The window as the camera window makes it.
    TFormGUIAutoguide* MakeWindow()
    {
        // Cleanup empties the maker, so it has to be installed again before Create can make a
        // window.
        InstallFormGUIAutoguide();
        IFormGUIAutoguide* made = ToolWindowMaker<IFormGUIAutoguide>().Create();
        // Create returns the engine's interface, while the tests need the form around it, so the
        // form is fetched separately.
        return made ? FormGUIAutoguideWindow() : nullptr;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // A constant in place of the random source makes the simulated mount behave the same in
        // every run.
        TelSimuRandom() = [] { return 0.5; };
        GlobalOptions.Telescope.ShowSimulator = false;
        // Without worker threads the exposures are made on the test's own thread, in step with the
        // manual timers.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        ui_.Boxes.clear();
    }
    void cleanup()
    {
        // A test must have deleted its window by now: the window and the engine are both looked up
        // through globals that have to be empty again.
        QVERIFY(FormGUIAutoguideWindow() == nullptr);
        QVERIFY(FormGUIAutoguide() == nullptr);
        ToolWindowMaker<IFormGUIAutoguide>() = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        // Timers, clock and services were given pointers to members of this object, so the globals
        // are cleared here.
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theWindowIsTheAutoguiderWhileShown()
    {
        TFormGUIAutoguide* form = MakeWindow();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("FullFrame autoguide"));
        QVERIFY(FormGUIAutoguide() == &form->Engine());
        QVERIFY(!AutoguideWindowOpen());
        // Hidden: the generic message is answered, nothing dithers.
        std::vector<int32_t> answers = platform::BroadcastMessage("OV_GENERIC", 1, 0x0404);
        // The answer 170 comes back whether the window is hidden or shown, so the log has to tell
        // whether the engine acted on the message.
        QVERIFY(std::find(answers.begin(), answers.end(), 170) != answers.end());
        QVERIFY(form->Engine().Log.empty());
        form->Show();
        QVERIFY(AutoguideWindowOpen());
        answers = platform::BroadcastMessage("OV_GENERIC", 1, 0x0404);
        QVERIFY(std::find(answers.begin(), answers.end(), 170) != answers.end());
        QCOMPARE(form->Engine().Log.back(), std::string("Dithering"));
        QCOMPARE(form->LabStatus.Text(), QStringLiteral("Dithering"));
        form->Close();
        QVERIFY(!AutoguideWindowOpen());
        delete form;
    }

    // Like the other device windows, a button of its own in the task bar when
    // the user asked for one, and none otherwise.
    void aTaskBarButtonOfItsOwnWhenAskedFor()
    {
        // The option is set before each window is made, and a new window is made for each value.
        for (const bool own : {false, true}) {
            GlobalOptions.Misc.MinimizeOnTaskbar = own;
            TFormGUIAutoguide* form = MakeWindow();
            QVERIFY(form != nullptr);
            form->Show();
            QCOMPARE(form->ExStyle() & vcl::WS_EX_APPWINDOW, own ? vcl::WS_EX_APPWINDOW : 0u);
            QCOMPARE(form->windowType(), own ? Qt::Window : Qt::Dialog);
            form->Close();
            delete form;
        }
    }

    void theWheelStretchesAndTheMenuZooms()
    {
        TFormGUIAutoguide* form = MakeWindow();
        form->Show();
        QCOMPARE(form->Engine().Stretch, 2.5);
        // An angle delta of 120 is one notch on a usual wheel in Qt.
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form, &up);
        // The options decide what a plain wheel does. If it zooms, the stretch stays at 2.5;
        // otherwise one notch takes it to 2.625.
        if (GlobalOptions.WheelZooms(vcl::TShiftState{}))
            QCOMPARE(form->Engine().Stretch, 2.5);
        else
            QCOMPARE(form->Engine().Stretch, 2.625);
        for (int32_t k = 0; k < 100; ++k)
            form->Engine().ChangeStretch(1);
        // A hundred steps up are more than the range holds, so the stretch has to stop at its
        // upper limit of 10.
        QCOMPARE(form->Engine().Stretch, 10.0);
        form->ZoomPercentClick(200);
        QCOMPARE(form->LabStatus.Text(), QStringLiteral("Zoom = 200 %"));
        form->Close();
        delete form;
    }

    void startWithoutATelescopeSaysSo()
    {
        TFormGUIAutoguide* form = MakeWindow();
        form->Show();
        form->ButStart.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Telescope"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Telescope is not connected"));
        // State is an int32_t, and QCOMPARE wants both sides of one type, hence the conversion of
        // the enum value.
        QCOMPARE(form->Engine().State, int32_t{IFormGUIAutoguide::RunStopped});
        delete form;
    }

    void settingsAreStoredOnlyWhileShown()
    {
        TFormGUIAutoguide* form = MakeWindow();
        QCOMPARE(form->EdExpo.GetValue(), 2.0);
        form->EdExpo.SetValue(3.5);
        // The window is still hidden, so the 3.5 in the field must not reach the option, which
        // keeps its 2.0.
        QCOMPARE(GlobalOptions.GuideFF.ExpoInit, 2.0);
        form->Show();
        // The same 3.5 is entered once more; now that the window is shown, it is stored.
        form->EdExpo.SetValue(3.5);
        form->EdSNMin.SetValue(45.0);
        QCOMPARE(GlobalOptions.GuideFF.ExpoInit, 3.5);
        QCOMPARE(GlobalOptions.GuideFF.PSNRMin, 45.0);
        form->ButSNDefault.Click();
        QCOMPARE(GlobalOptions.GuideFF.PSNRMin, 36.0);
        form->CBFlipX.SetChecked(true);
        QVERIFY(GlobalOptions.Guide.FlipH);
        form->RGUsage.SetItemIndex(2);
        QCOMPARE(GlobalOptions.GuideFF.DarkMethodIndex, 2);
        delete form;
    }

    void saveImagesWantsAnExistingFolder()
    {
        QTemporaryDir folder;
        TFormGUIAutoguide* form = MakeWindow();
        form->Show();
        // Ticking the box only opens the folder panel. Saving stays off until OK accepts a folder.
        form->CBSaveImages.SetChecked(true);
        QVERIFY(form->PanSave.isVisible());
        QVERIFY(!form->Engine().SaveImages);
        // The temporary folder exists but this subfolder does not, so OK must refuse it and leave
        // the panel open for another try.
        form->EdSaveFolder.SetText(folder.path() + "/missing");
        form->ButSaveOK.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Save images"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Folder not found"));
        QVERIFY(form->PanSave.isVisible());
        form->EdSaveFolder.SetText(folder.path());
        form->ButSaveOK.Click();
        QVERIFY(!form->PanSave.isVisible());
        QVERIFY(form->Engine().SaveImages);
        // The folder is stored with a slash at its end, though it was typed without one.
        QCOMPARE(GlobalOptions.Guide.SaveFolder, folder.path().toStdString() + "/");
        form->CBSaveImages.SetChecked(false);
        QVERIFY(!form->Engine().SaveImages);
        delete form;
    }

    void guidesTheSimulatedMountFromTheCameraWindow()
    {
        // Both makers are installed before the camera window exists, because ShowAutoguide below
        // needs the one for the autoguide window.
        InstallFormGUIMain();
        InstallFormGUIAutoguide();
        FormGUIMainMaker()();
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr);
        camera->ButSetupCCD.Click();
        camera->ButSetupGUD.Click();
        QVERIFY(camera->GuideCamera().CameraOK());
        auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope != nullptr);
        // Entry 2 of the protocol list is the mount simulator.
        telescope->CBProtocolA.SetItemIndex(2);
        telescope->ButConnect.Click();
        QVERIFY(telescope->IsConnected());

        camera->ShowAutoguide();
        TFormGUIAutoguide* form = FormGUIAutoguideWindow();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        form->ButStart.Click();
        // The click only begins the run. The rest happens in the ticks of TimerExpo, which the
        // loop below supplies.
        QCOMPARE(form->Engine().State, int32_t{IFormGUIAutoguide::RunStarting});
        QVERIFY(form->TimerExpo.Enabled());
        // Each pass moves the clock by one timer period and then delivers the queued events. The
        // limit of 400 passes turns a run that gets stuck into a failed check of State instead of
        // an endless loop.
        for (int32_t tick = 0; tick < 400 && form->Engine().GuideRun.Step < 1004; ++tick) {
            vcl::AdvanceTimers(TAutoguideEngine::kTimerMs);
            QCoreApplication::processEvents();
        }
        QCOMPARE(form->Engine().State, int32_t{IFormGUIAutoguide::RunGuiding});
        QVERIFY(form->Engine().Frame->HasSize(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight));
        QVERIFY(form->LabRA.Text().startsWith("RA "));
        // The placeholder also begins with "RA ", so this second check is what proves that an
        // error was measured.
        QVERIFY(form->LabRA.Text() != QStringLiteral("RA ---"));
        QVERIFY(form->LabAvg.Text().startsWith("AVG= "));
        form->ButStop.Click();
        QCOMPARE(form->Engine().Log.back(), std::string("Stopped"));
        form->Close();
        // The telescope window is not deleted here; the test deletes only the autoguide and camera
        // windows it opened.
        delete form;
        delete camera;
        // The maker is global, so it is cleared to keep the camera window's maker out of the next
        // test.
        FormGUIMainMaker() = nullptr;
    }
};

} // namespace

// The Q_OBJECT class is defined in this source file, so the moc output has to be included here,
// after the class.
ORVETICA_GUI_TEST_MAIN(TestFormGUIAutoguide)
#include "tst_FormGUIAutoguide.moc"
