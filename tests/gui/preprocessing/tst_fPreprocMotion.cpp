// The moving-object controls of the preprocessing window offscreen: the
// panels for each mode, the values from the observatory and from a session,
// the kept values, the two-image measure without images and the orbit find
// through the find dialog.

#include "gui/support/GuiTestMain.h"
#include "gui/support/PreprocWindowFixture.h"

#include "core/atlas/OrbitFileLines.h"

#include "atlas/FindObject.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/fGoto.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/FitsFiles.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/fPreproc.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace ov;

namespace ov::test::tst_fpreprocmotion {

// A 4 x 4 16-bit FITS frame of zeros taken at DateObs.
std::string WriteTimedFrame(const QTemporaryDir& dir, const std::string& name, const std::string& dateObs)
{
    std::string header;
    for (const std::string& card :
         {std::string("SIMPLE  =                    T"), std::string("BITPIX  =                   16"),
          std::string("NAXIS   =                    2"), std::string("NAXIS1  =                    4"),
          std::string("NAXIS2  =                    4"), "DATE-OBS= '" + dateObs + "'", std::string("END")}) {
        std::string line = card;
        line.resize(80, ' ');
        header += line;
    }
    header.resize(2880, ' ');
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << header << std::string(2880, '\0');
    return path;
}

// The find dialog of one showing: Text found at JD, then OK.
void FindAndAccept(TFormGoto& dialog, const char* text, double jd)
{
    dialog.SetJulianDate(jd);
    dialog.CBFind.SetText(text);
    dialog.FindObject();
    dialog.ButOKClick();
}

} // namespace ov::test::tst_fpreprocmotion

using ov::test::tst_fpreprocmotion::FindAndAccept;
using ov::test::tst_fpreprocmotion::WriteTimedFrame;

class TestFormPreprocMotion : public QObject, ov::test::TPreprocWindowFixture
{
    Q_OBJECT

private slots:
    void init() { Init(false); }
    void cleanup()
    {
        form_.reset();
        delete FormGoto();
        GlobalMinorPlanets.Clear();
        ResetPlanetSeries();
        Cleanup();
    }

    void panelsFollowTheSwitchAndTheMode()
    {
        TFormPreproc& form = ShownForm();
        QCOMPARE(form.CBFollowMode.ItemCount(), 3);
        QCOMPARE(form.CBFollowMode.Item(0), QString("Motion, observatory data"));
        QCOMPARE(form.CBFollowMode.Item(2), QString("X Y Motion, two images"));
        QVERIFY(!form.PanFollowObs.isVisible());
        QVERIFY(!form.PanFollowImg.isVisible());
        QVERIFY(!form.CBFollowMode.isEnabled());

        form.PageControl1.SetActivePageIndex(TFormPreproc::kPageOptions);
        form.CBMinorPn.SetChecked(true);
        QVERIFY(PreprocSession().CBMinorPn);
        QVERIFY(form.CBFollowMode.isEnabled());
        QVERIFY(form.PanFollowObs.isVisible());
        QVERIFY(!form.PanFollowImg.isVisible());
        QVERIFY(form.EdSX.isVisible());
        QVERIFY(form.ButObsOpen.isVisible());
        QVERIFY(!form.CBMotFlipped.isVisible());

        // Mode 1: the image's solution gives scale and angle.
        form.CBFollowMode.setFocus();
        QTest::keyClick(&form.CBFollowMode, Qt::Key_Down);
        QCOMPARE(PreprocSession().CBFollowMode, 1);
        QVERIFY(form.PanFollowObs.isVisible());
        QVERIFY(!form.EdSX.isVisible());
        QVERIFY(!form.LabObsName.isVisible());
        QVERIFY(form.CBMotFlipped.isVisible());

        QTest::keyClick(&form.CBFollowMode, Qt::Key_Down);
        QCOMPARE(PreprocSession().CBFollowMode, 2);
        QVERIFY(!form.PanFollowObs.isVisible());
        QVERIFY(form.PanFollowImg.isVisible());
        QCOMPARE(form.PanFollowImg.geometry(), form.PanFollowObs.geometry());

        form.CBMinorPn.SetChecked(false);
        QVERIFY(!form.PanFollowImg.isVisible());
        QVERIFY(!form.CBFollowMode.isEnabled());
    }

    // The scales and the field angle come from the observatory when the
    // window is made; a session brings its own and the panels follow.
    void valuesFromTheObservatoryAndSessions()
    {
        GlobalOptions.Observatory.CCDScaleX = 1.7;
        GlobalOptions.Observatory.CCDScaleY = 1.9;
        GlobalOptions.Observatory.CCDAngle = -12.5;
        GlobalOptions.Observatory.Origin = "Hilltop";
        TFormPreproc& form = ShownForm();
        form.PageControl1.SetActivePageIndex(TFormPreproc::kPageOptions);
        QCOMPARE(form.EdSX.GetValue(), 1.7);
        QCOMPARE(form.EdSY.GetValue(), 1.9);
        QCOMPARE(form.EdSA.GetValue(), -12.5);
        QCOMPARE(PreprocSession().EdSX, 1.7);
        QCOMPARE(form.LabObsName.Text(), QString("Observatory: Hilltop"));
        QCOMPARE(form.ButObsOpen.x(), form.LabObsName.x() + form.LabObsName.width() + 4);

        QVERIFY(PreprocSession().LoadSession("#PREPROCESSING\r\nFollowMP=1\r\nModeMP=3\r\n"
                                             "XMotionMP=1.25\r\nYMotionMP=-0.5\r\n",
                                             nullptr));
        form.SessionToControls();
        QVERIFY(form.CBMinorPn.Checked());
        QCOMPARE(form.CBFollowMode.ItemIndex(), 2);
        QCOMPARE(form.EdMotX.GetValue(), 1.25);
        QCOMPARE(form.EdMotY.GetValue(), -0.5);
        QVERIFY(form.PanFollowImg.isVisible());
        double x = 0, y = 0;
        PreprocSession().MotionForImage(nullptr, x, y);
        QCOMPARE(x, 1.25);
        QCOMPARE(y, -0.5);

        // The edits are the set-up: a rate typed in moves the frames.
        form.EdMotX.SetValue(0.75);
        PreprocSession().MotionForImage(nullptr, x, y);
        QCOMPARE(x, 0.75);
    }

    // The mode, the rate, its angle and the pixel rates survive the
    // program's end; the rebuilt mode names keep the choice.
    void keptValues()
    {
        QTemporaryDir dir;
        const std::string frame = dir.path().toStdString() + "/l1.fit";
        std::ofstream(frame) << "x";
        TFormPreproc& form = Form();
        PreprocSession().Lists[kListImages] = {frame};
        form.SessionToControls();
        form.CBFollowMode.SetItemIndex(2);
        form.EdMm.SetValue(10.5);
        form.EdMa.SetValue(271);
        form.EdMotX.SetValue(0.125);
        form.EdSX.SetValue(3.3);
        form.ButOKClick();

        form_.reset();
        ResetPreprocSession();
        TFormPreproc& again = Form();
        QCOMPARE(again.CBFollowMode.ItemIndex(), 2);
        QCOMPARE(again.CBFollowMode.Item(2), QString("X Y Motion, two images"));
        QCOMPARE(again.EdMm.GetValue(), 10.5);
        QCOMPARE(again.EdMa.GetValue(), 271.0);
        QCOMPARE(again.EdMotX.GetValue(), 0.125);
        // The scale is the observatory's again.
        QCOMPARE(again.EdSX.GetValue(), GlobalOptions.Observatory.CCDScaleX);
        QCOMPARE(PreprocSession().CBFollowMode, 2);
    }

    void calculateNeedsTwoImages()
    {
        TFormPreproc& form = ShownForm();
        QVERIFY(!form.ButMotCalc.Enabled());
        QCOMPARE(form.LabImg2.Text(), QString("Two images are required for this operation"));
        QVERIFY(form.LabImg1.Text().isEmpty());
        form.EdMotX.SetValue(2);
        form.ButMotCalcClick();
        QCOMPARE(form.EdMotX.GetValue(), 2.0);
    }

    // The find hands the first frame to the dialog; a changed observatory
    // reloads the scales; without an accepted orbit the rate stays.
    void findThroughTheFindDialog()
    {
        TFormPreproc& form = ShownForm();
        PreprocSession().Lists[kListImages] = {"/frames/m31_001.fit", "/frames/m31_002.fit"};
        form.SessionToControls();
        form.EdMm.SetValue(4);
        form.EdMa.SetValue(33);
        std::string handed;
        vcl::SetModalHook([&handed](vcl::TForm& shown) {
            auto* dialog = dynamic_cast<TFormGoto*>(&shown);
            QVERIFY(dialog != nullptr);
            handed = PreprocImageName();
            GlobalOptions.Observatory.CCDScaleX = 4.5;
            GlobalOptions.Observatory.Origin = "Valley";
            dialog->ObservatoryChanged = true;
            dialog->ButCa.Click();
        });
        form.ButMotFind.Click();
        QCOMPARE(handed, std::string("/frames/m31_001.fit"));
        QCOMPARE(form.EdSX.GetValue(), 4.5);
        QCOMPARE(form.LabObsName.Text(), QString("Observatory: Valley"));
        QCOMPARE(form.EdMm.GetValue(), 4.0);
        QCOMPARE(form.EdMa.GetValue(), 33.0);

        // Accepted, but no comet or asteroid was found: nothing changes.
        vcl::SetModalHook([](vcl::TForm& shown) { dynamic_cast<TFormGoto&>(shown).ButOKClick(); });
        form.ButMotFind.Click();
        QCOMPARE(form.EdMm.GetValue(), 4.0);
    }

    // An asteroid found and accepted gives its rate and angle over the
    // frames' span (first frame to the one at 85 %); a later showing that
    // finds no minor body leaves them, though the asteroid is still the
    // program's last one.
    void findTakesTheOrbitsMotion()
    {
        QTemporaryDir orbits;
        std::ofstream(orbits.path().toStdString() + "/MPCORB.DAT")
            << test::orbit_lines::MpcOrbLine("00001", " 3.34", " 0.15", "(1)", "Ceres") << "\n";
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        QVERIFY(LoadPlanetSeries());
        QVERIFY(GlobalMinorPlanets.LoadFromFolder(orbits.path().toStdString()));
        QTemporaryDir frames;
        PreprocSession().Lists[kListImages] = {WriteTimedFrame(frames, "a.fit", "2025-05-05T00:00:00"),
                                               WriteTimedFrame(frames, "b.fit", "2025-05-15T00:00:00"),
                                               WriteTimedFrame(frames, "c.fit", "2025-06-04T00:00:00")};
        const double span = (FitsFileJD(PreprocSession().Lists[kListImages][2]) -
                             FitsFileJD(PreprocSession().Lists[kListImages][0])) *
                            1440.0;
        QVERIFY(std::fabs(span - 30.0 * 1440.0) < 1e-3);
        TFormPreproc& form = ShownForm();
        const double jd = JulianDate(2025, 5, 5.0);
        vcl::SetModalHook(
            [jd](vcl::TForm& shown) { FindAndAccept(dynamic_cast<TFormGoto&>(shown), "Ceres", jd); });
        form.ButMotFind.Click();
        QCOMPARE(LastMinorPlanetIndex(), 0);

        double rate = 0.0, angle = 0.0, quickRate = 0.0, quickAngle = 0.0;
        QVERIFY(GlobalMinorPlanets.MotionAt(0, jd, span, rate, angle));
        QVERIFY(GlobalMinorPlanets.MotionAt(0, jd, 15.0, quickRate, quickAngle));
        // Over a month the mean motion differs from the quarter-hour one.
        QVERIFY(RoundToDecade(rate, -3) != RoundToDecade(quickRate, -3));
        QCOMPARE(form.EdMm.GetValue(), RoundToDecade(rate, -3));
        QCOMPARE(form.EdMa.GetValue(), RoundToDecade(angle, -1));
        QVERIFY(form.EdMm.GetValue() != 0.0);

        form.EdMm.SetValue(4);
        form.EdMa.SetValue(33);
        vcl::SetModalHook([jd](vcl::TForm& shown) {
            FindAndAccept(dynamic_cast<TFormGoto&>(shown), "05 35 17  -05 23 28", jd);
        });
        form.ButMotFind.Click();
        QCOMPARE(LastMinorPlanetIndex(), 0);
        QCOMPARE(form.EdMm.GetValue(), 4.0);
        QCOMPARE(form.EdMa.GetValue(), 33.0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormPreprocMotion)
#include "tst_fPreprocMotion.moc"
