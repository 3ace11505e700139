#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISubGuide.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace ov;

namespace tst_form_gui_sub_guide_start {

// The camera window's start of the guide window, with the program's main
// window to show the guide frame in.
class TestFormGUISubGuideStart : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{300000};
    QTemporaryDir config_;
    std::unique_ptr<TMainForm> main_;
    TFormGUIMain* camera_ = nullptr;

private slots:
    void init()
    {
        qputenv("ORVETICA_CONFIG_DIR", config_.path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        InitializeCommands();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
    }
    void cleanup()
    {
        if (TFormGUISubGuide* form = FormGUISubGuideWindow()) {
            form->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        main_.reset();
        delete camera_;
        camera_ = nullptr;
        QVERIFY(FormGUISubGuideWindow() == nullptr);
        FormGUIMainMaker() = nullptr;
        ToolWindowMaker<IFormGUISubGuide>() = {};
        TFormGUITelescope::CalibrateBumpsSlot() = {};
        FinalizeCommands();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // A script's guide request: the camera window takes a full guide frame,
    // picks its brightest star and opens the guide window on it; its own
    // timer then drives the window, which marks the star by itself.
    void aScriptRequestOpensTheWindowThatMarksItsStar()
    {
        InstallFormGUIMain();
        InstallFormGUISubGuide();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        main_.reset(vcl::CreateForm<TMainForm>());
        main_->Show();
        main_->ShowCameraControl();
        camera_->ButSetupCCD.Click();
        camera_->ButSetupGUD.Click();
        QVERIFY(camera_->GuideCamera().CameraOK());
        TFocusStarRecord star;
        star.HalfSize = 20;
        camera_->StartFocusGuide(true, true, true, &star);
        QVERIFY(star.Found);
        QPointer<TFormGUISubGuide> form = FormGUISubGuideWindow();
        QVERIFY(form != nullptr);
        QVERIFY(GuideWindowOpen());
        QCOMPARE(form->Engine().GuideState(), 2);
        QVERIFY(form->Engine().AutoMark);
        for (int32_t i = 0; i < 100 && !form->Engine().StarMarked(); ++i)
            vcl::AdvanceTimers(200);
        QVERIFY(form->Engine().StarMarked());
        QVERIFY(!form->Engine().AutoMark);
        // The star lies inside the subframe, near its middle.
        QVERIFY(std::fabs(form->Engine().LockX - form->Engine().Frame.Width() / 2.0) < 4.0);
        QVERIFY(std::fabs(form->Engine().LockY - form->Engine().Frame.Height() / 2.0) < 4.0);
        // A second guide request while it is shown opens nothing.
        camera_->StartFocusGuide(true, true, true, &star);
        QCOMPARE(FormGUISubGuideWindow(), form.data());
    }
};

} // namespace tst_form_gui_sub_guide_start

using tst_form_gui_sub_guide_start::TestFormGUISubGuideStart;
ORVETICA_GUI_TEST_MAIN(TestFormGUISubGuideStart)
#include "tst_FormGUISubGuideStart.moc"
