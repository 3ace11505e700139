/*
 * Checks the window that the simulated telescope driver opens on Connect and removes on
 * Disconnect. The driver's actions reach the form's labels, and slews advance only when a test
 * moves the manual timers, so their duration is exact and needs no real waiting. The option
 * ShowSimulator decides whether the form starts visible; it exists either way.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devices/TSimulatorTE.h"
#include "devices/TelescopeSimulator.h"
#include "devices/fGUITelSimu.h"
#include "platform/Clock.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// Finds the form among the live top-level widgets, hidden ones included, so null means that it no
// longer exists.
TFormGUITelSimu* SimulatorForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TFormGUITelSimu*>(widget)) return form;
    return nullptr;
}

class TestTelescopeSimulatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetGlobalOptions();
        vcl::SetManualTimers(&clock_);
        InstallTelescopeSimulatorWindow();
    }
    void cleanup()
    {
        ReleaseTelescopeSimulatorWindow();
        TelSimuViewMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        ResetGlobalOptions();
    }

    void theWindowShowsTheLogAndThePositionAfterConnect()
    {
        GlobalOptions.Telescope.ShowSimulator = true;
        TSimulatorTE driver;
        QVERIFY(driver.Connect(0, true, false));
        TFormGUITelSimu* form = SimulatorForm();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Telescope Simulator"));
        // Label7 holds the newest entry and the older ones move to Label6 and Label5. Only the end
        // is compared because other text precedes each message.
        QVERIFY(form->Label7.Text().endsWith(QStringLiteral("  Start tracking")));
        QVERIFY(form->Label6.Text().endsWith(QStringLiteral("  Connected")));
        QVERIFY(form->Label5.Text().endsWith(QStringLiteral("  Power on")));
        QCOMPARE(form->LabRaDec.Text().toStdString(), TelescopeSimulatorWindow()->PositionText);

        driver.Sync(5.0, 10.0);
        driver.Goto(5.0, 10.5);
        QVERIFY(driver.IsSlewing());
        // The slew covers half a degree, from 10.0 to 10.5: it is still under way after 800 ms and
        // over at 1000 ms.
        vcl::AdvanceTimers(800);
        QVERIFY(driver.IsSlewing());
        vcl::AdvanceTimers(200);
        QVERIFY(!driver.IsSlewing());
        QVERIFY(form->Label7.Text().endsWith(QStringLiteral("Goto completed")));
        QCOMPARE(form->LabRaDec.Text(), QStringLiteral("05 00 00.0  +10 30 00"));

        driver.MoveNorth(0);
        QCOMPARE(form->LabRaDec.Text(), QStringLiteral("Pulse  N"));
        driver.Disconnect();
        QVERIFY(SimulatorForm() == nullptr);
    }

    void closingOnlyHides()
    {
        GlobalOptions.Telescope.ShowSimulator = true;
        TSimulatorTE driver;
        QVERIFY(driver.Connect(0, true, false));
        TFormGUITelSimu* form = SimulatorForm();
        QVERIFY(form != nullptr);
        form->Close();
        QVERIFY(!form->isVisible());
        // Close keeps the same object alive, so the driver can go on slewing with its window
        // hidden: the 0.1 degree below is done within 200 ms.
        QCOMPARE(SimulatorForm(), form);
        driver.Goto(TelescopeSimulatorWindow()->PositionRa, TelescopeSimulatorWindow()->PositionDec + 0.1);
        vcl::AdvanceTimers(200);
        QVERIFY(!driver.IsSlewing());
        driver.Disconnect();
    }

    void aHiddenStartWhenTheOptionIsClear()
    {
        GlobalOptions.Telescope.ShowSimulator = false;
        TSimulatorTE driver;
        QVERIFY(driver.Connect(0, true, false));
        QVERIFY(SimulatorForm() != nullptr);
        QVERIFY(!SimulatorForm()->isVisible());
        driver.Disconnect();
    }

private:
    platform::TManualClock clock_{500000};
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestTelescopeSimulatorWindow)
#include "tst_TelescopeSimulatorWindow.moc"
