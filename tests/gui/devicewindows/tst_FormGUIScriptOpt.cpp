/*
 * Checks the dialog that writes an observing script from the telescope window's target list. The
 * dialog is modal, so a test first arms Answer() with the choices to make and then calls
 * MenuCreateScript1Click(), which shows the dialog, runs those choices and returns once it is
 * closed. What follows is read from the script editor, the stored options, the target list and the
 * recorded message boxes. Targets have to be in the list before the menu call, since they decide
 * which modes the dialog offers and whether it opens.
 */
#include "gui/support/GuiTestMain.h"

#include "atlas/PlanetSeries.h"
#include "atlas/TMinorPlanets.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/GUIFormScriptOpt.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "script/fScript.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTextEditor.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace ov;

namespace {

// Vesta's orbit, enough for the minor-planet table to position it.
TMPItem ScriptOptVesta()
{
    constexpr double rad = std::numbers::pi / 180.0;
    TMPItem vesta;
    vesta.Epoch = 2460600.5;
    // The axis and the eccentricity are stored scaled by 1e7, so 2.3615 becomes 23615000. The
    // inclination is stored as the sine and cosine of 7.14 degrees, not as an angle.
    vesta.Axis = 2.3615 * 1e7;
    vesta.Eccentricity = static_cast<int32_t>(0.0902 * 1e7);
    vesta.SinI = static_cast<float>(std::sin(7.14 * rad));
    vesta.CosI = static_cast<float>(std::cos(7.14 * rad));
    vesta.Node = 10385000;
    vesta.Perihelion = 15154000;
    vesta.MeanAnomaly = 2600000;
    vesta.MagParams = 320u + 16384u + (32u << 16);
    // Copies exactly eight characters, blanks included and without a closing zero.
    std::memcpy(vesta.Designation.data(), "00004   ", 8);
    // Blanks go in first, so that the places behind the five copied letters are padding and not
    // leftover bytes.
    vesta.Name.fill(' ');
    std::memcpy(vesta.Name.data(), "Vesta", 5);
    return vesta;
}

// Returns the editor text as lines without their ends: "a\r\nb\r\n" splits into "a\r", "b\r" and
// an empty rest, and comes back as "a" and "b". One empty line at the end is dropped, further ones
// stay. The script window must exist.
std::vector<std::string> EditorLines()
{
    std::vector<std::string> lines;
    const QString text = ScriptWindow()->MemoSource->text();
    for (const QString& line : text.split('\n'))
        lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class TestFormGUIScriptOpt : public QObject
{
    Q_OBJECT

    TFormGUIMain* camera_ = nullptr;
    // Neither window pointer outlives a test: cleanup() deletes the camera window and clears both.
    TFormGUITelescope* telescope_ = nullptr;
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{1000};
    // Counted in the modal hook, so a test can tell a dialog that was answered from one that never
    // opened.
    int modalShows_ = 0;

    TATargetList& Targets() { return telescope_->Engine().TargetList; }

    // Answers the dialog the next time it is shown: Choose sets the
    // controls as a person would, then OK (or Cancel) closes it.
    void Answer(std::function<void(TFormGUIScriptOpt&)> choose, bool ok = true)
    {
        // Captures the choices by value, because the hook runs after Answer() has returned. It
        // stays armed until the next Answer() or cleanup(). A check that fails inside choose
        // leaves choose alone, so the button is still clicked and the dialog still closes.
        vcl::SetModalHook([this, choose, ok](vcl::TForm& shown) {
            auto* form = dynamic_cast<TFormGUIScriptOpt*>(&shown);
            QVERIFY(form != nullptr);
            ++modalShows_;
            choose(*form);
            (ok ? form->ButOK : form->XMButton2).Click();
        });
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        // Services, clock and timers are set before any window is made, so that the windows never
        // meet the real ones.
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        GlobalOptions.Telescope.ShowSimulator = false;
        // Fills the maker that is called two lines below; cleanup() empties it again, so this has
        // to run for every test.
        InstallFormGUIMain();
        InstallScriptWindow();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        camera_->Show();
        telescope_ = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope_ != nullptr);
        modalShows_ = 0;
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // May be null when the dialog never opened, which delete accepts. The dialog and the
        // script window go before the camera window, and the clock and services are taken away
        // after all of them.
        delete FormGUIScriptOpt();
        DestroyScriptWindow();
        delete camera_;
        camera_ = nullptr;
        telescope_ = nullptr;
        FormGUIMainMaker() = nullptr;
        ScriptWindowShower() = nullptr;
        GlobalMinorPlanets.Clear();
        ResetPlanetSeries();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theTableModesWaitForTargetsAndTheLimitIsTheRunnersOne()
    {
        GlobalOptions.Sequencer.TargetSkipAltitude = 15;
        Answer([](TFormGUIScriptOpt& form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Create scripted sequence"));
            QVERIFY(!form.RBFixed.isEnabled());
            QVERIFY(!form.RBDynamic.isEnabled());
            QVERIFY(form.RBVarFixed.Checked());
            QVERIFY(!form.RBFixed.Checked());
            QCOMPARE(form.EdAltitude.GetIntValue(), 15);
            QVERIFY(!form.EdAltitude.isEnabled());
            // Two clicks show that the check box switches the altitude field on and off. The box
            // ends up unchecked, and 35 is then set in the disabled field.
            QTest::mouseClick(&form.CBSkipBelow, Qt::LeftButton);
            QVERIFY(form.CBSkipBelow.Checked());
            QVERIFY(form.EdAltitude.isEnabled());
            QTest::mouseClick(&form.CBSkipBelow, Qt::LeftButton);
            QVERIFY(!form.EdAltitude.isEnabled());
            form.EdAltitude.SetValue(35);
        });
        telescope_->MenuCreateScript1Click();
        QCOMPARE(modalShows_, 1);
        // Kept also without the check: the runner shares it.
        QCOMPARE(GlobalOptions.Sequencer.TargetSkipAltitude, 35);
        QVERIFY(ScriptWindow() != nullptr);
        std::vector<std::string> lines = EditorLines();
        QVERIFY(!lines.empty());
        QCOMPARE(lines.front(),
                 std::string("dir = SelectDir(\"\", \"Select a folder for saving the sequence\")"));
        // A negative index means that no line contains the text, so the script has no dynamic
        // table.
        QVERIFY(IndexOfLineWith(lines, ".UpdateDynamic") < 0);

        // With targets the table modes come back; the choice stays as it was.
        TATargetList& list = Targets();
        list.AddTarget("M 31", "", 0.712305, 41.269167, false);
        // Remembered to show further down that the second menu call reuses this dialog instead of
        // making another.
        TFormGUIScriptOpt* dialog = FormGUIScriptOpt();
        QVERIFY(dialog != nullptr);
        Answer(
            [](TFormGUIScriptOpt& form) {
                QVERIFY(form.RBFixed.isEnabled());
                QVERIFY(form.RBDynamic.isEnabled());
                QVERIFY(form.RBVarFixed.Checked());
                // Would lead to a different script if Cancel did not stop it.
                QTest::mouseClick(&form.RBFixed, Qt::LeftButton);
            },
            false);
        telescope_->MenuCreateScript1Click();
        QCOMPARE(modalShows_, 2);
        QCOMPARE(FormGUIScriptOpt(), dialog);
        // Cancel leaves the script window as it was.
        QCOMPARE(EditorLines(), lines);
    }

    void theChosenScriptReplacesTheEditorTextBesideTheCameraWindow()
    {
        TATargetList& list = Targets();
        list.AddTarget("M 31", "", 0.712305, 41.269167, false);
        list.AddTarget("NGC 7000", "", 20.988083, 44.528889, false);
        Answer([](TFormGUIScriptOpt& form) {
            QTest::mouseClick(&form.RBDynamic, Qt::LeftButton);
            QTest::mouseClick(&form.CBSkipBelow, Qt::LeftButton);
            form.EdAltitude.SetValue(25);
            QVERIFY(!form.CBCenter.Checked());
        });
        telescope_->MenuCreateScript1Click();
        QVERIFY(ScriptWindow() != nullptr);
        QVERIFY(ScriptWindow()->isVisible());
        QCOMPARE(ScriptWindow()->x(), camera_->x());
        const std::vector<std::string> lines = EditorLines();
        // The editor holds exactly the dialog's Output, line by line.
        QCOMPARE(lines, FormGUIScriptOpt()->Output);
        QVERIFY(lines.size() > 4);
        // Leads the script because the skip box is checked; in the test above, with the box
        // unchecked, the folder line comes first.
        QCOMPARE(lines[0], std::string("MinAltitude = 25"));
        QCOMPARE(lines[1], std::string("dim objects(2)"));
        // Right ascension is given in hours and declination in degrees: 0.712305 h is 42.74
        // minutes, shown as 00 42.7, and 41.269167 degrees is 41 degrees 16.15 minutes, shown as
        // +41 16. The next row rounds 31.73 minutes up to 32.
        QCOMPARE(lines[2], std::string("objects(1) = \"M 31\"           ' 00 42.7  +41 16"));
        QCOMPARE(lines[3], std::string("objects(2) = \"NGC 7000\"       ' 20 59.3  +44 32"));
        // Centring was left unchecked, so neither its call nor its error text may appear.
        QVERIFY(IndexOfLineWith(lines, "Telescope.AutoCenter") < 0);
        QVERIFY(IndexOfLineWith(lines, "Plate solve failed") < 0);
        QCOMPARE(lines.back(), std::string("end function"));
        QCOMPARE(GlobalOptions.Sequencer.TargetSkipAltitude, 25);
        QCOMPARE(ScriptWindow()->windowTitle(), QStringLiteral("Script"));
    }

    void movingTargetsArePositionedOrNothingIsShown()
    {
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        QVERIFY(LoadPlanetSeries());
        GlobalMinorPlanets.Entries.push_back(ScriptOptVesta());
        // Count is kept beside the vector and does not follow push_back, so it is set by hand.
        GlobalMinorPlanets.Count = 1;
        TATargetList& list = Targets();
        list.AddTarget("M 31", "", 0.712305, 41.269167, false);
        list.AddTarget("Vesta", "", 0.0, 0.0, true);
        Answer([](TFormGUIScriptOpt& form) {
            QTest::mouseClick(&form.RBFixed, Qt::LeftButton);
            QTest::mouseClick(&form.CBCenter, Qt::LeftButton);
        });
        telescope_->MenuCreateScript1Click();
        const TATargetItem& vesta = *list.GetItem(1);
        // Vesta was added at 0, 0, so any other value proves that the dialog's run filled in its
        // position.
        QVERIFY(vesta.RA != 0.0 || vesta.Dec != 0.0);
        double ra = 0.0, dec = 0.0;
        QVERIFY(telescope_->Engine().ResolveTarget("Vesta", ra, dec));
        // A small tolerance, as this position is worked out in a separate call: 1e-3 h in right
        // ascension and 1e-2 degrees in declination.
        QVERIFY(std::abs(vesta.RA - ra) < 1e-3 && std::abs(vesta.Dec - dec) < 1e-2);
        const std::vector<std::string> lines = EditorLines();
        QVERIFY(lines.size() > 3);
        // Times 15 turns hours into degrees. The second object is at index 2 here and not 3,
        // because no MinAltitude line leads the script.
        QCOMPARE(lines[2], "objects(2) = \"Vesta | " + RADecToText(vesta.RA * 15.0, vesta.Dec) + "\"");
        QVERIFY(IndexOfLineWith(lines, "  Telescope.AutoCenter") > 0);
        QVERIFY(ui_.Boxes.empty());

        // A moving target that cannot be positioned: a box, and the script
        // window keeps its text.
        list.AddTarget("Nowhere Rock", "", 5.0, 6.0, true);
        // The fixed mode confirmed in the first run is still selected when the dialog opens again.
        Answer([](TFormGUIScriptOpt& form) { QVERIFY(form.RBFixed.Checked()); });
        telescope_->MenuCreateScript1Click();
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("MPC database"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("MPCOrb, cannot find coordinates for: Nowhere Rock"));
        QVERIFY(FormGUIScriptOpt()->Output.empty());
        QCOMPARE(EditorLines(), lines);
        QCOMPARE(list.GetItem(2)->RA, 5.0);
    }

    void withoutOrbitsForMovingTargetsNothingOpens()
    {
        // Points to a folder not expected to exist, and cleanup() has emptied the minor-planet
        // table, so there is no orbit to find.
        GlobalOptions.Atlas.MPCOrbDir = QDir::tempPath().toStdString() + "/no-orbits-here";
        Targets().AddTarget("Vesta", "", 1.0, 2.0, true);
        // Armed although no dialog is expected: should one open, it is counted and closed, and the
        // test fails instead of hanging.
        Answer([](TFormGUIScriptOpt&) {});
        telescope_->MenuCreateScript1Click();
        QCOMPARE(modalShows_, 0);
        QVERIFY(FormGUIScriptOpt() == nullptr);
        QVERIFY(ScriptWindow() == nullptr);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIScriptOpt)
#include "tst_FormGUIScriptOpt.moc"
