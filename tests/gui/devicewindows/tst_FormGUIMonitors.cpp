/*
 * Opens the weather and safety windows from the camera window's menu and checks what they show
 * while connected, hidden and disconnected. The fixture supplies the camera window and the
 * recorder, and each test sets its options before the menu click, because a window takes them over
 * when it opens. Readings come with the timer ticks, so the tests advance the timers and look at
 * the labels. Whether a hidden window goes on reading depends on the window and, for safety, on
 * its popup option.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalWeather.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUIWeather.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// The weather station and safety monitor windows on their simulators.
class TestFormGUIMonitors : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // These two refer into fixture_, which must therefore be declared first. The second is a
    // reference to the pointer itself, so it follows the window the fixture makes for each test.
    vcl::TRecordingUiServices& ui_ = fixture_.Ui;
    TFormGUIMain*& camera_ = fixture_.Camera;

    // Holds Ctrl and Shift down in the recorder, which makes the simulated monitor report an
    // unsafe state; with false it lets both go.
    void HoldNotSafe(bool on)
    {
        ui_.SetKeyDown(vcl::VK_CONTROL, on);
        ui_.SetKeyDown(vcl::VK_SHIFT, on);
    }

private slots:
    void init() { fixture_.Init(); }
    void cleanup()
    {
        // A failed check leaves a test early, possibly with the keys still held, so they are let
        // go here as well.
        HoldNotSafe(false);
        fixture_.Cleanup();
        QVERIFY(FormGUIWeather() == nullptr);
        QVERIFY(FormGUISafety() == nullptr);
    }

    void theReadPeriodsAreWholeSecondsFromOneToFive()
    {
        // 2.6 is rounded to 3 and 9 is cut to the upper limit of 5, as the two edits show below.
        GlobalOptions.Weather.ReadEvery = 2.6;
        GlobalOptions.SafetyMonitor.ReadEvery = 9;
        camera_->MenuWeather1Click();
        camera_->MenuSafety1Click();
        for (TNumEdit* edit : {&FormGUIWeather()->EdPoll, &FormGUISafety()->EdPoll}) {
            QCOMPARE(edit->MinValue, 1.0);
            QCOMPARE(edit->MaxValue, 5.0);
            QCOMPARE(edit->Increment, 1.0);
            QVERIFY(edit->AlwaysInteger);
        }
        QCOMPARE(FormGUIWeather()->EdPoll.Value(), 3.0);
        QCOMPARE(FormGUISafety()->EdPoll.Value(), 5.0);
        QCOMPARE(FormGUISafety()->LabPoll.Text(), QStringLiteral("Read every"));
        QCOMPARE(FormGUISafety()->LabPollUnit.Text(), QStringLiteral("s"));
    }

    void theWeatherWindowReadsEveryFewSecondsWhileItShows()
    {
        camera_->MenuWeather1Click();
        TFormGUIWeather& form = *FormGUIWeather();
        QCOMPARE(form.windowTitle(), QStringLiteral("Weather station"));
        QCOMPARE(form.PCDevice.currentWidget(), &form.TSSetup);
        QCOMPARE(form.EdPoll.GetIntValue(), 3);
        QCOMPARE(vcl::ControlFontColor(form.LabTemp), EnabledTextColor(false));

        form.ButConnect.Click();
        QVERIFY(GlobalWeather()->IsConnected());
        QCOMPARE(form.PCDevice.currentWidget(), &form.TSDevice);
        // The first reading is shown by the connection itself, before any tick. Several checks
        // compare only the start of the text, so the later digits are free to vary.
        QVERIFY(form.LabTemp.Text().startsWith("+12."));
        QVERIFY(form.LabDew.Text().startsWith("-9."));
        QCOMPARE(form.LabRain.Text(), QStringLiteral("0%"));
        QVERIFY(form.LabPressure.Text().startsWith("102"));
        QVERIFY(form.LabSky.Text().contains(" lux    "));
        QCOMPARE(vcl::ControlFontColor(form.LabTemp), EnabledTextColor(true));
        QCOMPARE(GlobalOptions.Weather.Protocol, 0);

        // Every third tick.
        form.LabRain.SetText("x");
        vcl::AdvanceTimers(2000);
        QCOMPARE(form.LabRain.Text(), QStringLiteral("x"));
        vcl::AdvanceTimers(1000);
        QCOMPARE(form.LabRain.Text(), QStringLiteral("0%"));
        // Hidden, nothing.
        form.hide();
        form.LabRain.SetText("x");
        // At a period of 3 s, these 10 s would hold three readings if the window were showing.
        vcl::AdvanceTimers(10000);
        QCOMPARE(form.LabRain.Text(), QStringLiteral("x"));

        form.ButDisconnect.Click();
        QVERIFY(!form.TimerWea.Enabled());
        QCOMPARE(vcl::ControlFontColor(form.LabTemp), EnabledTextColor(false));
    }

    void aHiddenSafetyWindowPopsUpAfterAnUnsafeReading()
    {
        GlobalOptions.SafetyMonitor.NotSafePopup = true;
        GlobalOptions.SafetyMonitor.NotSafeBeep = true;
        // With a period of 1, each second that the timers advance can bring a reading.
        GlobalOptions.SafetyMonitor.ReadEvery = 1;
        camera_->MenuSafety1Click();
        TFormGUISafety& form = *FormGUISafety();
        QCOMPARE(form.windowTitle(), QStringLiteral("Safety monitor"));
        QCOMPARE(form.LabSafe.Text(), QStringLiteral("Unknown"));
        QCOMPARE(vcl::ControlFontColor(form.LabSafe), GrayTextColor());
        form.ButConnect.Click();
        QCOMPARE(form.LabSafe.Text(), QStringLiteral("Safe"));
        QCOMPARE(vcl::ControlFontColor(form.LabSafe), BlueTextColor());

        // The setup page is chosen so that the popup can be seen to turn to the device page by
        // itself.
        form.PCDevice.setCurrentWidget(&form.TSSetup);
        form.hide();
        HoldNotSafe(true);
        const int32_t beeps = ui_.Beeps;
        vcl::AdvanceTimers(1000);
        QCOMPARE(form.LabSafe.Text(), QStringLiteral("NOT SAFE"));
        QCOMPARE(vcl::ControlFontColor(form.LabSafe), RedTextColor());
        QCOMPARE(ui_.Beeps, beeps + 1);
        QVERIFY(!form.isVisible());
        // The first unsafe reading only changes the label and beeps; the window shows itself one
        // tick later.
        vcl::AdvanceTimers(1000);
        QVERIFY(form.isVisible());
        QCOMPARE(form.PCDevice.currentWidget(), &form.TSDevice);
        // Every unsafe reading beeps.
        vcl::AdvanceTimers(2000);
        // One beep came with the first unsafe reading and two belong to the last 2 s. The check
        // sets only a lower limit, so the tick that showed the window may beep too.
        QVERIFY(ui_.Beeps >= beeps + 3);

        // Without the popup a hidden window reads nothing.
        form.CBPopup.SetChecked(false);
        form.hide();
        // The monitor is safe again from here, so a label that still says NOT SAFE proves that no
        // reading took place.
        HoldNotSafe(false);
        vcl::AdvanceTimers(3000);
        QCOMPARE(form.LabSafe.Text(), QStringLiteral("NOT SAFE"));
        QVERIFY(!form.isVisible());

        form.ButDisconnect.Click();
        QCOMPARE(form.LabSafe.Text(), QStringLiteral("Unknown"));
        // Closing stores the tick boxes: the cleared popup box reaches the options, and the beep
        // option keeps its value.
        form.Close();
        QVERIFY(!GlobalOptions.SafetyMonitor.NotSafePopup);
        QVERIFY(GlobalOptions.SafetyMonitor.NotSafeBeep);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMonitors)
#include "tst_FormGUIMonitors.moc"
