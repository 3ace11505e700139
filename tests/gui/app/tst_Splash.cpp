/*
 * Checks the splash window from its first tick to its own deletion, and the picture it shows. The
 * tests take the part of the main window: they set the host, show the splash and start its timer,
 * then advance the manual clock. When it closes, the splash calls back into the host, and the fake
 * host records those calls as text in order.
 */
#include "gui/support/GuiTestMain.h"

#include "app/startup/SingleInstance.h"
#include "app/startup/fSplash.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

class TFakeHost : public ISplashHost
{
public:
    void EnableMainWindow() override { Calls.push_back("enable"); }
    bool MainWindowMaximized() const override { return Maximized; }
    void SetRestoreRect(const TRect& rect) override
    {
        // Only the corner is recorded; the tests don't look at the size.
        Calls.push_back("restore " + std::to_string(rect.Left) + "," + std::to_string(rect.Top));
    }
    void OpenCommandLine(const std::vector<std::string>& parameters) override
    {
        std::string text = "open";
        for (const std::string& p : parameters)
            text += " " + p;
        Calls.push_back(text);
    }
    bool Maximized = false;
    std::vector<std::string> Calls;
};

class TestSplash : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    platform::TManualClock clock_{100000};

private slots:
    void init()
    {
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        SetManualTimers(&clock_);
    }
    void cleanup()
    {
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void ClosesAfterItsTicksAndHandsOverTheCommandLine()
    {
        TFakeHost host;
        host.Maximized = true;
        // The splash deletes itself after closing, so the test holds a QPointer, which turns null
        // then, and not an owning pointer.
        QPointer<TFormSplash> splash = CreateForm<TFormSplash>(std::vector<std::string>{"M", "31.fit"});
        splash->Host = &host;
        splash->Show();
        // The main window's first show starts the timer.
        splash->HasParameters = true;
        splash->TimerSplash.SetEnabled(true);
        AdvanceTimers(400);
        // Two ticks in 400 ms, so a tick is 200 ms.
        QCOMPARE(splash->Ticks.SplashTicks, 2);
        AdvanceTimers(200);
        // The OK button is enabled by the third tick, at 600 ms.
        QVERIFY(splash->ButWinOK.isEnabled());
        AdvanceTimers(200);
        // Four ticks are only 800 ms since it was shown.
        QVERIFY(host.Calls.empty());
        // This brings the total to 1200 ms, or six ticks, and by then the splash has closed.
        AdvanceTimers(400);
        QCOMPARE(host.Calls.size(), size_t(3));
        QCOMPARE(host.Calls[0], std::string("enable"));
        QCOMPARE(host.Calls[1], std::string("open M 31.fit"));
        // The restore rectangle comes last, and only because Maximized is set: the next test
        // leaves it false and gets "enable" alone.
        QVERIFY(host.Calls[2].starts_with("restore 200,100"));
        // The instance mutex must be free once the splash has handed over.
        QVERIFY(!InstanceMutex.Held());
        // Deletion may come only when the event loop runs, so this waits for it.
        QTRY_VERIFY(splash.isNull());
    }

    void WithoutParametersTheCommandLineIsNotTouched()
    {
        TFakeHost host;
        QPointer<TFormSplash> splash = CreateForm<TFormSplash>(std::vector<std::string>{});
        splash->Host = &host;
        splash->Show();
        splash->TimerSplash.SetEnabled(true);
        AdvanceTimers(2000);
        // Neither an "open" nor a "restore" call may appear, even long after the closing time.
        QCOMPARE(host.Calls, std::vector<std::string>{"enable"});
        QTRY_VERIFY(splash.isNull());
    }

    void TheProgramsPictureIsABitmapQtReads()
    {
        const std::string own(ORVETICA_TEST_DATA "/../../resources/splash/dastro1.dat");
        QImage image;
        // The format is named because the .dat extension says nothing about it.
        QVERIFY(image.load(QString::fromStdString(own), "BMP"));
        QCOMPARE(image.size(), QSize(433, 324));
        QVERIFY(SplashPictureAccepted(own, "dastro1.dat"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestSplash)
#include "tst_Splash.moc"
