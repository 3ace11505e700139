/*
 * Exercises the autofocus window alone and together with the camera window on simulated devices.
 * Options fill the controls, the controls feed the engine, and the engine's log, curve and star
 * thumbnails come back to the form. Time is manual: one clock serves the platform code and the
 * timers, and a full run advances because its ProcessMessages pump moves that clock. Closing only
 * hides the form, so each test deletes what it made before cleanup checks that no window is left.
 */
#include "gui/support/GuiTestMain.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUIAutofocus.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "tools/TAsk1f.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

#include <QWheelEvent>
#include <QtTest>

#include <vector>

using namespace ov;

namespace {

// A script window that waits for the autofocus and records its events.
class TAutofocusScript : public IFormScript
{
public:
    void RunScriptByName(const std::string&) override {}
    void SetClosing() override {}
    void PostEvent(uint8_t code) override { Events.push_back(code); }
    // Constant, so the window finds a script waiting for it whenever it asks; PostEvent then
    // records what it is sent.
    uint8_t ExecutorState() const override { return kScriptStateWaitsAutofocus; }

    std::vector<int32_t> Events;
};

class TestFormGUIAutofocus : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{300000};

    // The window as the camera window makes it.
    TFormGUIAutofocus* MakeWindow()
    {
        // The maker returns the interface, while FormGUIAutofocusWindow gives the concrete form
        // whose controls the tests reach. The caller owns the form and must delete it.
        InstallFormGUIAutofocus();
        IFormGUIAutofocus* made = ToolWindowMaker<IFormGUIAutofocus>().Create();
        return made ? FormGUIAutofocusWindow() : nullptr;
    }
    // The camera window with the camera simulator connected (direct mode)
    // and focuser 1 on its simulator.
    TFormGUIMain* MakeCameraWindow()
    {
        InstallFormGUIMain();
        InstallFormGUIAutofocus();
        // The first call fetches the maker, the second runs it. Tests that use this window delete
        // it, clear the maker and reset the facades at their end.
        FormGUIMainMaker()();
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        if (camera == nullptr) return nullptr;
        camera->ButSetupCCD.Click();
        GlobalFocuser(1)->Connect(0, true, true);
        return camera;
    }
    // The run's pump as the event loop gives it, with the manual timers.
    static void PumpWithTimers(TFormGUIAutofocus& form)
    {
        // The run waits inside its own loop, and a manual clock stands still there unless the pump
        // moves it: each pass gives 10 ms and then lets Qt handle its events.
        form.Engine().ProcessMessages = [] {
            vcl::AdvanceTimers(10);
            QCoreApplication::processEvents();
        };
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(17);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        // Timers and platform code share one clock, so a timer tick and a time read by a device
        // agree.
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        ui_.Boxes.clear();
    }
    void cleanup()
    {
        // Deleting the form must clear both the concrete pointer and the interface pointer; a test
        // that forgets the delete fails here.
        QVERIFY(FormGUIAutofocusWindow() == nullptr);
        QVERIFY(FormGUIAutofocus() == nullptr);
        ToolWindowMaker<IFormGUIAutofocus>() = {};
        SetFormScript(nullptr);
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theWindowIsTheAutofocusWhileShown()
    {
        TFormGUIAutofocus* form = MakeWindow();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Fullframe Autofocus"));
        QVERIFY(FormGUIAutofocus() == &form->Engine());
        QVERIFY(!AutofocusWindowOpen());
        form->Show();
        QVERIFY(AutofocusWindowOpen());
        // A start asked for but not yet due dies with the close.
        form->RequestAutoStart();
        QVERIFY(form->TimerAutoStart.Enabled());
        // Closing leaves the object usable, which is why its timer and engine can still be queried
        // below and a separate delete follows.
        form->Close();
        QVERIFY(!AutofocusWindowOpen());
        QVERIFY(!form->TimerAutoStart.Enabled());
        QVERIFY(!form->Engine().AutoStartEnabled());
        delete form;
    }

    void theControlsComeFromTheOptionsAndGoBackOnSave()
    {
        TAutofocusOptions& options = GlobalOptions.Autofocus;
        options.Exposure = 4.5;
        options.DarkFrames = 2;
        options.Step = 150;
        options.Positions = 9;
        options.SubframeIndex = 3;
        options.MethodIndex = 1;
        // An older file knew software binning only by its flag.
        options.ExtraBinning = true;
        // Flag set with index 0 is the old form of the setting; the window has to turn it into
        // index 1, as checked on CBBinningSoftware.
        options.ExtraBinningIndex = 0;
        TFormGUIAutofocus* form = MakeWindow();
        QCOMPARE(form->EdTime.GetValue(), 4.5);
        QCOMPARE(form->EdDarks.GetIntValue(), 2);
        QCOMPARE(form->EdStep.GetIntValue(), 150);
        QCOMPARE(form->EdCount.GetIntValue(), 9);
        QCOMPARE(form->CBSubframe.ItemIndex(), 3);
        QCOMPARE(form->CBBinningSoftware.ItemIndex(), 1);
        QCOMPARE(form->ButMethod.Text(), QStringLiteral("HFD"));
        QVERIFY(form->miMethod[1]->isChecked());

        form->MethodItemClick(2);
        QCOMPARE(form->ButMethod.Text(), QStringLiteral("LaD"));
        QVERIFY(form->miMethod[2]->isChecked() && !form->miMethod[1]->isChecked());
        form->EdStep.SetValue(250);
        form->CBBinningSoftware.SetItemIndex(3);
        // Not yet in the options: only "Save options" writes them.
        QCOMPARE(options.Step, 150);
        form->ButSaveOptions.Click();
        QCOMPARE(options.Step, 250);
        QCOMPARE(options.MethodIndex, 2);
        QCOMPARE(options.ExtraBinningIndex, 3);
        QCOMPARE(form->Engine().Log.back(), std::string("Options saved"));
        // "Pause PHD guide" is stored at once.
        form->MenuPausePHD->trigger();
        QVERIFY(options.PauseAutoguidePHD);
        QVERIFY(form->Engine().Settings.PausePHD);
        delete form;
    }

    void theButtonsAndTheFocuserMenuFollowTheFocuser()
    {
        CreateObservatoryFacades();
        TFormGUIAutofocus* form = MakeWindow();
        form->Show();
        QVERIFY(!form->ButStart.isEnabled());
        QVERIFY(!form->ButStop.isEnabled());
        QVERIFY(form->ButClose.isEnabled());
        QVERIFY(form->MenuConnectSimulator->isEnabled());
        QVERIFY(!form->MenuFocuserGoto->isEnabled());
        form->MenuConnectSimulator->trigger();
        QVERIFY(GlobalFocuser(1)->IsConnected());
        // Nothing refreshes the form between the menu action and this check, so connecting must
        // update the buttons and menu entries by itself.
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->MenuConnectSimulator->isEnabled());
        QVERIFY(!form->MenuConnectAscom->isEnabled());
        QVERIFY(form->MenuDisconnectSimulator->isEnabled());
        QVERIFY(!form->MenuDisconnectAscom->isEnabled());
        QVERIFY(form->MenuFocuserGoto->isEnabled());
        form->MenuDisconnectSimulator->trigger();
        QVERIFY(!GlobalFocuser(1)->IsConnected());
        QVERIFY(!form->ButStart.isEnabled());
        form->Close();
        delete form;
        ResetObservatoryFacades();
    }

    void theFocuserGotoAsksThePosition()
    {
        CreateObservatoryFacades();
        GlobalFocuser(1)->Connect(0, true, true);
        std::unique_ptr<TAsk1f> ask(vcl::CreateForm<TAsk1f>(nullptr));
        TFormGUIAutofocus* form = MakeWindow();
        form->Show();
        QString caption;
        double start = 0.0;
        // Takes the user's place in the modal dialog, so it has to be set before the menu entry is
        // triggered. It captures locals by reference and is removed straight afterwards.
        vcl::SetModalHook([&](vcl::TForm& dialog) {
            caption = dialog.windowTitle();
            auto* value = dynamic_cast<TAsk1f*>(&dialog);
            if (value == nullptr) return;
            start = value->Ed1.GetValue();
            value->Ed1.SetValue(12340);
            value->ButOK.Click();
        });
        form->MenuFocuserGoto->trigger();
        vcl::SetModalHook(nullptr);
        QVERIFY(caption.startsWith("Position ?"));
        QCOMPARE(start, 10000.0);
        // The focuser needs time for the 2340 steps from 10000 to 12340. Moving the clock is
        // enough, since its position is worked out without any timer tick.
        clock_.AdvanceMs(10000);
        QCOMPARE(GlobalFocuser(1)->GetPosition(), 12340);
        form->Close();
        delete form;
        ResetObservatoryFacades();
    }

    void theKeysZoomAndTheWheelStretches()
    {
        TFormGUIAutofocus* form = MakeWindow();
        form->Show();
        QApplication::setActiveWindow(form);
        form->ImgPanel.PBox->setFocus();
        // R switches autozoom off and sets zoom 0, F switches it on again, and PageUp then raises
        // the stretch from 0 to 0.125.
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_R);
        QVERIFY(!form->Autozoom());
        QCOMPARE(form->ImgPanel.GetZoom(), 0);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_F);
        QVERIFY(form->Autozoom());
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageUp);
        QCOMPARE(form->Engine().Stretch, 0.125);
        // An angle delta of -120 is one wheel notch towards the user, which takes the stretch back
        // from 0.125 to 0. If the options let the plain wheel zoom, the stretch stays.
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form, &down);
        QCOMPARE(form->Engine().Stretch, GlobalOptions.WheelZooms(vcl::TShiftState{}) ? 0.125 : 0.0);
        // Where the wheel zooms, so do the page keys.
        GlobalOptions.WheelZoomMode = true;
        const double stretch = form->Engine().Stretch;
        // R first brings the zoom to 0, so a value above 0 after PageUp can only come from that
        // key.
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_R);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageUp);
        QVERIFY(form->ImgPanel.GetZoom() > 0);
        QCOMPARE(form->Engine().Stretch, stretch);
        form->Close();
        delete form;
    }

    void startWithoutACameraLogsIt()
    {
        CreateObservatoryFacades();
        GlobalFocuser(1)->Connect(0, true, true);
        TFormGUIAutofocus* form = MakeWindow();
        form->Show();
        form->ButStart.Click();
        QCOMPARE(form->MemoLog.toPlainText(), QStringLiteral("Camera not connected\n"));
        QVERIFY(form->isVisible());
        QVERIFY(!form->Engine().Running);
        form->Close();
        delete form;
        ResetObservatoryFacades();
    }

    void theCameraWindowRunsItOnTheSimulators()
    {
        TFormGUIMain* camera = MakeCameraWindow();
        QVERIFY(camera != nullptr);
        QVERIFY(camera->MainCamera().CameraOK());
        // Set before ShowAutofocus, because the window reads its controls from the options when it
        // is made.
        GlobalOptions.Autofocus.Exposure = 3.0;
        camera->ShowAutofocus();
        TFormGUIAutofocus* form = FormGUIAutofocusWindow();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        PumpWithTimers(*form);
        // While the run lasts the window stays, and only STOP is enabled.
        bool checked = false;
        // Progress is reported many times; the flag limits the checks to the first report during
        // the run. It is set before them, and the test later uses it to prove that this block was
        // reached.
        form->Engine().OnProgress = [&] {
            if (!form->Engine().Running || checked) return;
            checked = true;
            QVERIFY(!form->ButStart.isEnabled());
            QVERIFY(form->ButStop.isEnabled());
            QVERIFY(!form->ButClose.isEnabled());
            form->Close();
            QVERIFY(form->isVisible());
        };
        // Returns only when the run is over, so the results can be read directly below.
        camera->RunAutofocus(true);
        QVERIFY(checked);
        TAutofocusEngine& engine = form->Engine();
        QCOMPARE(engine.Log.back(), std::string("Autofocus complete"));
        // Best focus of the simulator lies at 10000; the fit may miss it by 75 steps, but the
        // focuser must end exactly on the position found.
        QVERIFY(std::abs(engine.BestPosition - 10000) <= 75);
        QCOMPARE(GlobalFocuser(1)->GetPosition(), engine.BestPosition);
        QCOMPARE(form->MemoFocus.Lines().size(), 9);
        QVERIFY(form->MemoFocus.Lines()[7].endsWith("<- Best focus"));
        QVERIFY(form->ButStart.isEnabled());
        // The frame is shown, its stars cut out into the strip.
        QVERIFY(engine.Stars.Count() >= 3);
        const vcl::TBitmap& strip = form->Thumbnails();
        // One corner pixel serves as background. The scan keeps 4 pixels away from the edges and
        // uses the height as its width too, so it covers just the leftmost square of the strip.
        const uint32_t background = strip.Pixels32FromBottom(0)[0];
        int32_t cut = 0;
        for (int32_t y = 4; y < strip.Height() - 4; ++y)
            for (int32_t x = 4; x < strip.Height() - 4; ++x)
                cut += strip.Pixels32FromBottom(y)[x] != background;
        QVERIFY(cut > 0);
        // The bars' orange over the grey stripes.
        const TImg32& graph = form->Graph();
        int32_t barPixels = 0;
        for (int32_t y = 0; y < graph.Height; ++y)
            for (int32_t x = 0; x < graph.Width; ++x) {
                const uint32_t p = graph.GetPixel(x, y);
                // Counts pixels whose red exceeds green by more than 30. Grey has equal channels
                // and never counts: 128 is not above 158, whereas an orange with red 255 and green
                // 128 is.
                barPixels += ((p >> 16) & 0xFFu) > ((p >> 8) & 0xFFu) + 30;
            }
        QVERIFY(barPixels > 0);
        form->Close();
        QVERIFY(!form->isVisible());
        delete form;
        delete camera;
        FormGUIMainMaker() = nullptr;
        ResetObservatoryFacades();
    }

    void anAutomaticRunClosesTheWindowAndReleasesTheScript()
    {
        TAutofocusScript script;
        SetFormScript(&script);
        TFormGUIMain* camera = MakeCameraWindow();
        QVERIFY(camera != nullptr);
        camera->ShowAutofocus();
        TFormGUIAutofocus* form = FormGUIAutofocusWindow();
        QVERIFY(form != nullptr);
        PumpWithTimers(*form);
        form->EdTime.SetValue(2.5);
        // Replaces the 2.5 s exposure typed above with 1.0 for this run only; the last check
        // expects 2.5 again.
        form->SetParameters(1.0, 0, 5, 300, 1, true);
        QCOMPARE(form->EdTime.GetValue(), 1.0);
        QCOMPARE(form->EdCount.GetIntValue(), 5);
        form->SetStartPosition(10300);
        form->RequestAutoStart();
        QVERIFY(form->TimerAutoStart.Enabled());
        // The start is not yet due after 200 ms. The next 200 ms fire the timer, and the whole run
        // takes place inside that call, its pump advancing the timers from within.
        vcl::AdvanceTimers(200);
        QVERIFY(form->Engine().Log.empty());
        vcl::AdvanceTimers(200);
        QVERIFY(!form->TimerAutoStart.Enabled());
        QCOMPARE(form->Engine().Log.back(), std::string("Autofocus complete"));
        // Centred on the position handed in: five positions, no test exposure.
        QCOMPARE(form->Engine().Curve.Count, 5);
        // Five positions 300 apart lie evenly around 10300, so the first is two steps below it:
        // 10300 - 600 = 9700, and the last is 10900.
        QCOMPARE(form->Engine().Curve.Positions[0], 10300.0 - 600.0);
        QCOMPARE(form->MemoFocus.Lines().size(), 6);
        QVERIFY(!form->isVisible());
        QVERIFY(!AutofocusWindowOpen());
        // Exactly one event may arrive, since the comparison covers the whole list; a second one
        // would fail it.
        QCOMPARE(script.Events, (std::vector<int32_t>{seAutofocusDone}));
        // The exposure the sequence replaced is back.
        QCOMPARE(form->EdTime.GetValue(), 2.5);
        delete form;
        delete camera;
        FormGUIMainMaker() = nullptr;
        ResetObservatoryFacades();
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIAutofocus)
#include "tst_FormGUIAutofocus.moc"
