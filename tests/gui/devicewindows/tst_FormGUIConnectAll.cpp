/*
 * Drives the connect-all dialog in two settings: alone over a bridge that records the calls it
 * gets, and opened from the camera window, once with the program's own bridge and the simulators
 * behind it. init and cleanup run around each test and swap the process-wide options, clock,
 * timers, UI services and bridge in and out. The choices travel as two bit masks in
 * GlobalOptions.Camera: the tests set them before the dialog opens, press its buttons, and compare
 * the masks, the recorded calls or the state of the devices afterwards.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/startup/TDeviceBridge.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/fGUIConnectAll.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUITelescope.h"
#include "devicewindows/fGUIWheel.h"
#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include "core/support/RecordingDeviceBridge.h"
#include "core/support/ShownGuideWindow.h"

#include <QMenu>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace {

using TCalls = std::vector<std::string>;

// Mask for device number n in ConnectAll and ConnectAllDialog; the tests below show 0 to be the
// main camera, 3 the telescope, 5 the rotator and 12 the second focuser. Bit(3) is 8. Keep n below
// 31 so that the int32_t stays positive.
constexpr int32_t Bit(int32_t n)
{
    return 1 << n;
}

// The connect-all dialog over a recording bridge, and over the program's
// bridge with the camera window and every device's simulator.
class TestFormGUIConnectAll : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    // Time stands still unless a test moves it. The manual timers run on this same clock, and init
    // does not set it back, so a test begins at the time the one before left.
    platform::TManualClock clock_{300000};
    test::TRecordingDeviceBridge bridge_;

    // The options are set before the window is made, so that its construction already sees them.
    // The maker called is the one InstallFormGUIMain put in place, and cleanup deletes the window.
    // The result is null if the registered window is of another type, which the callers check.
    TFormGUIMain* OpenCameraWindow()
    {
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        GlobalOptions.Telescope.ShowSimulator = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        return dynamic_cast<TFormGUIMain*>(FormGUIMain());
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(7);
        ResetObservatoryFacades();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // A constant in place of random numbers makes the telescope simulator behave the same in
        // each run.
        TelSimuRandom() = [] { return 0.5; };
        // Assigned afresh, so that calls recorded in an earlier test are not compared in this one.
        bridge_ = {};
        SetDeviceBridge(&bridge_);
    }
    void cleanup()
    {
        // Goes first because a test's hook may capture that test's local variables by reference,
        // and these are gone by now.
        vcl::SetModalHook(nullptr);
        // The window is destroyed while the bridge, the timers, the clock and the UI services are
        // still installed, as its destruction may use them. Deleting null does nothing, so tests
        // that opened no camera window pass here too.
        delete dynamic_cast<TFormGUIMain*>(FormGUIMain());
        FormGUIMainMaker() = nullptr;
        ReleaseTelescopeSimulatorWindow();
        ResetObservatoryFacades();
        SetDeviceBridge(nullptr);
        TelSimuRandom() = {};
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theChoicesComeFromTheOptions()
    {
        // The first mask is 1 + 8 + 4096 = 4105 and ticks main camera, telescope and second
        // focuser. The second is 8 + 32 = 40 and asks for the windows of the telescope and the
        // rotator.
        GlobalOptions.Camera.ConnectAll = Bit(0) | Bit(3) | Bit(12);
        GlobalOptions.Camera.ConnectAllDialog = Bit(3) | Bit(5);
        std::unique_ptr<TFormGUIConnectAll> form(vcl::CreateForm<TFormGUIConnectAll>());
        QCOMPARE(form->windowTitle(), QStringLiteral("Connect all"));
        QCOMPARE(form->CBFocuser2.text(), QStringLiteral("Focuser 2"));
        QCOMPARE(form->CBCover.text(), QStringLiteral("Flat panel"));
        QVERIFY(form->CBMainCamera.Checked());
        QVERIFY(!form->CBGuideCamera.Checked());
        QVERIFY(form->CBTelescope.Checked());
        QVERIFY(form->CBFocuser2.Checked());
        QVERIFY(!form->CBRotator.Checked());
        QVERIFY(!form->ButTelescope.isHidden());
        QVERIFY(!form->ButFocuser2.isHidden());
        // A button shows only while its device is ticked, but its Tag follows the second mask
        // either way: the rotator has bit 5 there, so its hidden button has Tag 1.
        QVERIFY(form->ButRotator.isHidden());
        QCOMPARE(form->ButTelescope.Tag, 1);
        QCOMPARE(form->ButFocuser2.Tag, 0);
        QCOMPARE(form->ButRotator.Tag, 1);
        QCOMPARE(form->ButTelescope.Hint(), QStringLiteral("Show dialog window"));
        // Tick and untick show and hide the buttons; their states stay.
        form->CBRotator.click();
        QVERIFY(!form->ButRotator.isHidden());
        form->CBTelescope.click();
        QVERIFY(form->ButTelescope.isHidden());
        QCOMPARE(form->ButTelescope.Tag, 1);
        // A click flips the button and its glyph.
        // (The middle of the cross; the tick passes below it.)
        const auto middle = [&] { return form->ButFocuser2.Bitmap().Pixels32FromBottom(7)[7]; };
        // The lambda fetches the bitmap anew on each call, so the same pixel can be compared
        // before and after the click. Only a difference is asked for, not a certain colour.
        const uint32_t no = middle();
        form->ButFocuser2.Click();
        QCOMPARE(form->ButFocuser2.Tag, 1);
        QVERIFY(middle() != no);
        const TConnectAllChoices choices = form->Choices();
        // The clicks added the rotator (5) and took away the telescope (3). ShowWindows still has
        // bit 3, as the choice of a window outlives the tick, and gained bit 12 from the button.
        QCOMPARE(choices.Ticked, Bit(0) | Bit(5) | Bit(12));
        QCOMPARE(choices.ShowWindows, Bit(3) | Bit(5) | Bit(12));
    }

    void withoutACameraConnectTicksItAndStays()
    {
        GlobalOptions.Camera.ConnectAll = Bit(3);
        std::unique_ptr<TFormGUIConnectAll> form(vcl::CreateForm<TFormGUIConnectAll>());
        QVERIFY(!form->CBMainCamera.Checked());
        form->ButConnect.Click();
        // The press was answered by ticking the camera and a beep instead of connecting: no call
        // reached the bridge, and mrNone means that the dialog would have stayed open.
        QVERIFY(form->CBMainCamera.Checked());
        QCOMPARE(ui_.Beeps, 1);
        QVERIFY(bridge_.Calls.empty());
        QCOMPARE(form->ModalResult(), vcl::mrNone);
        // A second press connects the camera, then the telescope.
        const vcl::TModalResult result = test::RunModal(*form, [&] { form->ButConnect.Click(); });
        QCOMPARE(result, vcl::mrOk);
        QCOMPARE(bridge_.DeviceCalls(), (TCalls{"connect Camera ''", "connect Telescope"}));
        // The tick that the first press added is stored as well, so the mask grows from 8 to 9.
        QCOMPARE(GlobalOptions.Camera.ConnectAll, Bit(0) | Bit(3));
    }

    void cancelStoresNothing()
    {
        GlobalOptions.Camera.ConnectAll = Bit(3);
        std::unique_ptr<TFormGUIConnectAll> form(vcl::CreateForm<TFormGUIConnectAll>());
        const vcl::TModalResult result = test::RunModal(*form, [&] {
            // Ticking the dome first gives Cancel a change to throw away; without it an unchanged
            // mask would prove nothing.
            form->CBDome.click();
            form->ButCancel.Click();
        });
        QCOMPARE(result, vcl::mrCancel);
        QCOMPARE(GlobalOptions.Camera.ConnectAll, Bit(3));
        QVERIFY(bridge_.Calls.empty());
    }

    void theOtherMenuAndCtrlSetupOpenTheDialog()
    {
        TFormGUIMain* camera = OpenCameraWindow();
        QVERIFY(camera != nullptr);
        QVERIFY(camera->ButOther.isEnabled());
        const QStringList captions = {"Rotator",   "Switches",   "Switches 2",     "Flat panel",
                                      "Focuser 2", "Dome",       "Safety monitor", "Weather station",
                                      "-",         "Connect all"};
        // The count, 10 with the separator, is compared first, since the loop below indexes the
        // menu by the length of the list.
        QCOMPARE(camera->PMOther.Items().Count(), static_cast<int32_t>(captions.size()));
        for (int32_t i = 0; i < captions.size(); ++i)
            QCOMPARE(camera->PMOther.Items().Items(i)->Caption(), captions[i]);
        // The rotator waits for a camera; the second focuser's window opens
        // at once.
        QVERIFY(!camera->MenuRotator1.Enabled());
        QVERIFY(camera->MenuFocuser21.Enabled());
        int32_t shown = 0;
        // Stands in for the user while the dialog is modal and has to close it. A QVERIFY that
        // fails in here leaves only the lambda: the test is marked as failed but goes on.
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormGUIConnectAll*>(&form);
            QVERIFY(dialog != nullptr);
            ++shown;
            // Halving odd sizes in whole pixels can put the two centres one pixel apart.
            QVERIFY(std::abs(dialog->geometry().center().x() - camera->geometry().center().x()) <= 1);
            dialog->ButCancel.Click();
        });
        camera->MenuConnectall1.Click();
        QCOMPARE(shown, 1);

        // While a guide window is open SETUP does nothing, not even the dialog.
        {
            // Lives to the end of this block, so that the same click can be tried again below
            // without a guide window.
            const test::TShownGuideWindow guide;
            // Ctrl is given both as the key state of the UI services and as the modifier of the
            // mouse event. The key state is taken back after the click, or the plain click at the
            // end would still find it held.
            ui_.SetKeyDown(vcl::VK_CONTROL, true);
            QTest::mouseClick(&camera->ButSetupCCD, Qt::LeftButton, Qt::ControlModifier);
            ui_.SetKeyDown(vcl::VK_CONTROL, false);
            QCOMPARE(shown, 1);
            QVERIFY(!camera->CameraConnected());
        }

        // Ctrl held on the main SETUP: the dialog instead of a connection.
        ui_.SetKeyDown(vcl::VK_CONTROL, true);
        QTest::mouseClick(&camera->ButSetupCCD, Qt::LeftButton, Qt::ControlModifier);
        ui_.SetKeyDown(vcl::VK_CONTROL, false);
        QCOMPARE(shown, 2);
        QVERIFY(!camera->CameraConnected());
        // The next click connects.
        QTest::mouseClick(&camera->ButSetupCCD, Qt::LeftButton);
        QCOMPARE(shown, 2);
        QVERIFY(camera->CameraConnected());
        QVERIFY(camera->MenuRotator1.Enabled());
    }

    // The Other button opens its menu again after the menu closed, a click
    // that closes it aside, across the tick count's wrap at 2^32 ms too.
    void theOtherMenuOpensAgainAcrossTheClocksWrap()
    {
        TFormGUIMain* camera = OpenCameraWindow();
        QVERIFY(camera != nullptr);
        camera->show();
        QVERIFY(QTest::qWaitForWindowExposed(camera));
        // Returns the menu the click opened, or null if no popup is open afterwards.
        const auto clickOther = [&] {
            QTest::mouseClick(&camera->ButOther, Qt::LeftButton);
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        };
        // Waits for the popup to be gone, so that the next click meets a closed menu.
        const auto closeMenu = [](QMenu* menu) {
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        };
        // The second start is 4294967195, 101 ms before the 32-bit count wraps. The click 100 ms
        // later falls on its last value, the one after 400 ms more on 399, which is smaller than
        // the closing time although 500 ms have passed.
        for (const uint32_t closedAt : {1000000u, 0xFFFFFFFFu - 100u}) {
            clock_.SetMs(closedAt);
            QMenu* menu = clickOther();
            QVERIFY(menu != nullptr);
            closeMenu(menu);
            // The click that closed it reopens nothing.
            clock_.AdvanceMs(100);
            QVERIFY(clickOther() == nullptr);
            // Makes 500 ms since the menu closed. The test thus places the limit between 100 ms,
            // still the closing click, and 500 ms, a new one.
            clock_.AdvanceMs(400);
            menu = clickOther();
            QVERIFY2(menu != nullptr, qPrintable(QString("closed at %1 ms").arg(closedAt)));
            closeMenu(menu);
        }
    }

    // Everything on its simulator through the program's bridge; the device
    // windows open showing their connections, the focusers (no window yet)
    // only connect.
    void everySimulatorConnectsThroughTheProgramsBridge()
    {
        // Takes the place of the recording bridge that init installed; cleanup removes it again.
        InstallDeviceBridge();
        TFormGUIMain* camera = OpenCameraWindow();
        QVERIFY(camera != nullptr);
        // Bits 0 to 12, that is 8191, tick all thirteen devices, while the next mask asks for
        // three windows only.
        GlobalOptions.Camera.ConnectAll = (1 << 13) - 1;
        GlobalOptions.Camera.ConnectAllDialog = Bit(2) | Bit(3) | Bit(11);
        vcl::SetModalHook([](vcl::TForm& form) {
            if (auto* dialog = dynamic_cast<TFormGUIConnectAll*>(&form)) dialog->ButConnect.Click();
        });
        camera->MenuConnectall1Click();
        // A message box would mean that a device failed to connect, so its text becomes the
        // failure message. front() must not be called on an empty vector, hence the second test
        // for emptiness.
        QVERIFY2(ui_.Boxes.empty(), ui_.Boxes.empty() ? "" : ui_.Boxes.front().Text.c_str());
        QVERIFY(camera->CameraConnected());
        QVERIFY(camera->GuideCamera().CameraOK());
        QVERIFY(FormGUIWheel() != nullptr && FormGUIWheel()->IsConnected());
        QVERIFY(TelescopeIsConnected());
        QVERIFY(camera->Wheel()->isVisible());
        QVERIFY(camera->Telescope()->isVisible());
        QVERIFY(GlobalFocuser(1)->HasDriver());
        QVERIFY(GlobalFocuser(2)->HasDriver());
        QVERIFY(GlobalRotator()->HasDriver());
        QVERIFY(GlobalSwitch(1)->HasDriver());
        QVERIFY(GlobalSwitch(2)->HasDriver());
        QVERIFY(GlobalCover()->HasDriver());
        QVERIFY(GlobalSafetyMonitor()->HasDriver());
        QVERIFY(GlobalWeather()->HasDriver());
        QVERIFY(GlobalDome()->IsConnected());
        // Of the observatory windows only the dome's was asked to show.
        QVERIFY(FormGUIDome() != nullptr);
        QVERIFY(FormGUIDome()->isVisible());
        QVERIFY(FormGUIDome()->ButDisconnect.isEnabled());
        // Connected without their bit in ConnectAllDialog, these devices do not even get a window
        // created.
        QVERIFY(FormGUISwitch1() == nullptr);
        QVERIFY(FormGUICover() == nullptr);
        QVERIFY(FormGUIRotator() == nullptr);
        camera->Telescope()->Disconnect();
    }

    // The bridge's cameras: a named driver selects its entry first; a name
    // no entry shows fails without touching the selection.
    void theBridgeFindsACameraDriverByName()
    {
        TFormGUIMain* camera = OpenCameraWindow();
        QVERIFY(camera != nullptr);
        // Used directly, without being installed. It is handed no window, yet works on the camera
        // window opened above, as the checks on camera show.
        TDeviceBridge bridge;
        QVERIFY(!bridge.CameraIsConnected());
        QVERIFY(!bridge.CameraConnect("NO SUCH CAMERA"));
        QVERIFY(!camera->CameraConnected());
        QVERIFY(bridge.CameraConnect("SIMULATOR"));
        QVERIFY(bridge.CameraIsConnected());
        QCOMPARE(camera->CBDriversCCD.ItemIndex(), 0);
        // Asked again: already connected with that driver.
        QVERIFY(bridge.CameraConnect(""));
        QVERIFY(bridge.GuiderConnect(""));
        QVERIFY(camera->GuideCamera().CameraOK());
    }
};

} // namespace

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code compiled into the same file.
ORVETICA_GUI_TEST_MAIN(TestFormGUIConnectAll)
#include "tst_FormGUIConnectAll.moc"
