/*
 * Drives the atlas information dialog through ExecuteAtlasInfo with hand-made sky items. The modal
 * hook receives the dialog while ExecuteAtlasInfo is still running, so checks on the open window
 * sit in the hook and checks on the outcome follow the call. The shared chart supplies the date,
 * the global options supply the observing site, and the recording UI services supply the held keys
 * and catch the clipboard. The hook must therefore be set before the call, and the planetary
 * series is loaded once before the first test.
 */
#include "gui/support/GuiTestMain.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/fAtlasInfo.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "vcl/JulianDates.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <memory>
#include <set>

using namespace ov;

namespace {

// The committed planetary series: the graph places the Sun with it.
std::string SeriesFolder()
{
    // The path is relative to the test data folder, so the test needs the source tree's layout
    // around it.
    return std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides";
}

// The graph's pixels row by row (the rows need not lie in one run).
std::string GraphBytes(const TImg32& graph)
{
    std::string bytes;
    // Copies Width * 4 bytes per row, four to a pixel, so padding between rows never enters the
    // comparison.
    for (int32_t y = 0; y < graph.Height; ++y)
        bytes.append(reinterpret_cast<const char*>(graph.PixelPtr(0, y)),
                     static_cast<size_t>(graph.Width) * 4);
    return bytes;
}

TSkyItem Andromeda()
{
    // RA is in degrees here: 10.6847 / 15 is about 0h 42m 44s.
    TSkyItem item;
    item.Kind = kSkyKindGalaxy;
    item.RA = 10.6847;
    item.Dec = 41.2690;
    item.Mag = 3.44f;
    item.Name = "M 31";
    return item;
}

class TestFormAtlasInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    TAChart chart_;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, since the graph would have no Sun
        // to place.
        ResetPlanetSeries(SeriesFolder());
        QVERIFY(LoadPlanetSeries());
    }
    void cleanupTestCase() { ResetPlanetSeries(); }
    void init()
    {
        // Options and the InfoShowsUT setting outlive a dialog, so both are put back before each
        // test; otherwise the first test's ticked UT box would reach the next one.
        ResetGlobalOptions();
        GlobalOptions.Observatory.Lon = 8.5;
        GlobalOptions.Observatory.Lat = 47.4;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        // Day 5.9 is 21:36 on 5 October.
        chart_.SetDate(JulianDate(2021, 10, 5.9));
        TFormAtlasInfo::InfoShowsUT() = false;
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void showsTheObjectStepsDaysAndCopies()
    {
        // Marked starts true so that unticking the box in the dialog shows up as a change in the
        // item afterwards.
        TSkyItem item = Andromeda();
        item.Marked = true;
        std::set<std::string> graphs;
        // A failed QCOMPARE or QVERIFY in here returns from the lambda, not from the test
        // function. The references stay valid because the hook runs inside ExecuteAtlasInfo below.
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormAtlasInfo&>(shown);
            QCOMPARE(form.windowTitle().toStdString(), SkyItemKindNames[kSkyKindGalaxy]);
            QCOMPARE(form.EdName.Text(), QStringLiteral("M 31"));
            QVERIFY(form.CBAlwaysVisible.isVisible());
            QVERIFY(form.CBAlwaysVisible.Checked());
            QVERIFY(!form.ButObs.isVisible());
            QCOMPARE(form.Info.JD, chart_.GetDate());
            QCOMPARE(form.LabelUT.Text().toStdString(), form.Info.UTLabel());

            form.DG.Repaint();
            QCOMPARE(form.Info.CellTexts[0][0], RAToTextS1(item.RA));
            QVERIFY(form.Info.CellTexts[3][0].find("   [ +") != std::string::npos);
            QCOMPARE(form.Info.CellTexts[4][0].size(), size_t(5));

            // Shift held: "+" steps a week.
            ui_->KeysDown.insert(vcl::VK_SHIFT);
            // The key event itself carries no modifier; the dialog learns of Shift from KeysDown.
            // The date goes from 5.9 to 12.9 October, and the plain "-" then brings it to 11.9,
            // which is 6 days on.
            QTest::keyClick(&form, Qt::Key_Plus);
            QCOMPARE(form.Info.JD, chart_.GetDate() + 7.0);
            ui_->KeysDown.clear();
            QTest::keyClick(&form, Qt::Key_Minus);
            QCOMPARE(form.Info.JD, chart_.GetDate() + 6.0);
            QCOMPARE(form.LabelUT.Text().toStdString(), form.Info.UTLabel());

            // "C" copies the selected row, row 0 at first.
            form.DG.Repaint();
            QTest::keyClick(&form, Qt::Key_C);
            QCOMPARE(ui_->Clipboard, RAToTextS1(item.RA) + " " + DecToTextS0(item.Dec));

            // The graph follows the mouse.
            graphs.insert(GraphBytes(form.Graph));
            QTest::mouseMove(&form.PBox, QPoint(300, 40));
            QCOMPARE(form.MouseX, 300);
            graphs.insert(GraphBytes(form.Graph));

            // Both boxes are changed before OK, which carries them out: one into item.Marked, the
            // other into InfoShowsUT.
            form.CBAlwaysVisible.SetChecked(false);
            form.CBUT.SetChecked(true);
            form.ButOk.Click();
        });
        QCOMPARE(ExecuteAtlasInfo(item, 0, chart_), vcl::mrOk);
        QVERIFY(!item.Marked);
        QVERIFY(TFormAtlasInfo::InfoShowsUT());
        QCOMPARE(graphs.size(), size_t(2));
    }

    void starsAndTheDefaultSite()
    {
        // Drops the site that init() set. The dialog then shows ButObs, and two of the cells hold
        // "*" in place of a value.
        ResetGlobalOptions();
        TSkyItem item;
        item.Kind = kSkyKindStar;
        item.RA = 30.0;
        item.Dec = 10.0;
        item.Mag = 6.0f;
        item.Name = "HR 12";
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormAtlasInfo&>(shown);
            QVERIFY(!form.CBAlwaysVisible.isVisible());
            QVERIFY(form.ButObs.isVisible());
            QVERIFY(form.ButObs.Text().startsWith(QStringLiteral("* ")));
            QCOMPARE(form.EdName.Text(), QStringLiteral("Star  [HR 12]"));
            form.DG.Repaint();
            QCOMPARE(form.Info.CellTexts[2][0], std::string("*"));
            QCOMPARE(form.Info.CellTexts[4][1], std::string("*"));
            QCOMPARE(form.Info.CellTexts[1][0], std::string("6.00"));
            // The UT box is as the last window left it; Esc closes.
            QVERIFY(form.CBUT.Checked());
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        // Set after init() cleared it and before the dialog opens, so the ticked CBUT seen in the
        // hook can come only from here.
        TFormAtlasInfo::InfoShowsUT() = true;
        QCOMPARE(ExecuteAtlasInfo(item, 3, chart_), vcl::mrCancel);
    }
};

} // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVETICA_GUI_TEST_MAIN(TestFormAtlasInfo)
#include "tst_fAtlasInfo.moc"
