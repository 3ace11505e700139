// The preprocessing report offscreen: made through the run's report hook,
// its graph drawn when its page is first opened, point details, copies, the
// Text page's font and file, and the release of old hidden reports.

#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "preprocessing/IFormPreReport.h"
#include "preprocessing/PreReportChart.h"
#include "preprocessing/fPreReport.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <Qsci/qscilexer.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace ov;

namespace ov::test::tst_fprereport {

// Builds one row per FWHM value. Row i gets background 100 + i and a file name counted from 1, so
// the third row has 102 and m31_003.fits. A limit of 0 means that no frame limit was set.
std::unique_ptr<TPreprocStatistics> Statistics(const std::vector<double>& fwhm, double limit)
{
    auto s = std::make_unique<TPreprocStatistics>();
    s->SetCount(static_cast<int32_t>(fwhm.size()));
    for (int32_t i = 0; i < s->Count(); ++i) {
        s->GetRow(i)->Fwhm = static_cast<float>(fwhm[static_cast<size_t>(i)]);
        s->GetRow(i)->Background = 100.0f + static_cast<float>(i);
        s->GetRow(i)->FileName = "m31_00" + std::to_string(i + 1) + ".fits";
    }
    s->RejectFwhmLimit = limit;
    return s;
}

// The report windows alive now, oldest first.
std::vector<TFormPreReport*> Reports()
{
    std::vector<TFormPreReport*> reports;
    PreReportWindows().ForEach(
        [&](IFormPreReport& w) { reports.push_back(dynamic_cast<TFormPreReport*>(&w)); });
    return reports;
}

} // namespace ov::test::tst_fprereport

using ov::test::tst_fprereport::Reports;
using ov::test::tst_fprereport::Statistics;

class TestFormPreReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Shared by the report code and the manual timers, so advancing the timers moves both.
    platform::TManualClock clock_{100000};

    // Ownership of the statistics passes through the report to the window. The new window is the
    // last in Reports(), which is how it is found again, since ShowPreprocReport() is not asked
    // for it.
    TFormPreReport& Open(std::unique_ptr<TPreprocStatistics> statistics)
    {
        TPreprocReport report{{"Preprocessing", "line 2"}, std::move(statistics), false, "/data/result.fits"};
        report.Number = NextPreprocReportNumber();
        report.Caption = "Report - result.fits";
        report.Left = 140;
        report.Top = 96;
        ShowPreprocReport(std::move(report));
        return *Reports().back();
    }

    static void DeleteReports()
    {
        // Reports() hands back a list of its own, so windows may leave the shared one as they are
        // deleted without upsetting this loop.
        for (TFormPreReport* report : Reports())
            delete report;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        // Numbers start again for each test, so the first window opened is always number 1.
        ResetPreprocReportNumbers();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        InstallFormPreReport();
    }
    void cleanup()
    {
        // Windows go first, while the timers, clock and services they may use are still in place.
        // The pointer to the services is cleared before the object is destroyed.
        DeleteReports();
        SetPreprocReportShow(nullptr);
        ClearLastPreprocReport();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ui_.reset();
    }

    void opensWithTheLogAndDrawsTheGraphOnItsPage()
    {
        TFormPreReport& w = Open(Statistics({2.5, 3.0, 4.0}, 3.5));
        QVERIFY(w.isVisible());
        QCOMPARE(w.Number, 1);
        QCOMPARE(w.windowTitle(), QString("Report - result.fits"));
        QCOMPARE(w.REdit.Lines(), (std::vector<std::string>{"Preprocessing", "line 2"}));
        QCOMPARE(w.PCMain.ActivePageIndex(), TFormPreReport::kPageText);
        QCOMPARE(w.CBGraph.count(), 11);
        QCOMPARE(w.CBGraph.itemText(7), QString("Stars, FWHM"));
        QCOMPARE(w.Interpolation2.Caption(), QString("Interpolation, Average"));
        // Nothing is drawn before the Graph page is opened.
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 0);
        // Opening the page is what draws the graph. The sky background comes up by default, and
        // the third row has 100 + 2 = 102.
        w.PCMain.SetActivePageIndex(TFormPreReport::kPageGraph);
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 1);
        QCOMPARE(w.ChartPreproc.Data.Series(0).YValue(2), 102.0);
        QCOMPARE(w.ChartPreproc.Data.Title.at(0), std::string("Sky background"));
        // Another kind: the FWHM with its limit line.
        w.CBGraph.SetItemIndex(kGraphFwhm);
        w.CBGraphChange();
        // The second series is the reject limit, there because Statistics() was given 3.5. With a
        // limit of 0 the next test finds one series only.
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 2);
        QCOMPARE(w.ChartPreproc.Data.Series(1).YValue(0), 3.5);
    }

    void clickingAPointShowsItsFigures()
    {
        TFormPreReport& w = Open(Statistics({2.5, 3.0, 4.0}, 0));
        w.PCMain.SetActivePageIndex(TFormPreReport::kPageGraph);
        w.CBGraph.SetItemIndex(kGraphFwhm);
        w.CBGraphChange();
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 1);
        // The chart needs its final size and layout before a value can be turned into a pixel
        // position, so it is refreshed and pending events are handled first.
        w.resize(700, 500);
        w.ChartPreproc.Refresh();
        QCoreApplication::processEvents();
        // Frames count from 1 along the axis, so x = 2 is the second row with its FWHM of 3.0.
        // Clicked() returns the index from 0, hence 1.
        const QPointF at = w.ChartPreproc.ValuePosition(2, 3.0);
        QCOMPARE(w.ChartPreproc.Clicked(0, at.toPoint()), 1);
        // The mouse event is sent to the child widget that lies at this point, as that is what a
        // real click would hit, with the position changed to its own coordinates.
        QTest::mouseClick(w.ChartPreproc.childAt(at.toPoint()), Qt::LeftButton, {},
                          w.ChartPreproc.childAt(at.toPoint())->mapFrom(&w.ChartPreproc, at.toPoint()));
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Point"));
        // The text begins with the value, then the frame and the number of frames, then the file
        // name.
        QVERIFY(ui_->Boxes[0].Text.starts_with("3    #2/3    m31_002.fits\r\r"));
    }

    void copiesTheValuesPlainAndForTheSpreadsheet()
    {
        TFormPreReport& w = Open(Statistics({2.5, 3.0, 4.25}, 0));
        // The menu decides which entries are enabled as it pops up. Before the Graph page is
        // opened there are no values, so copying is off.
        w.PMGraphPopup();
        QVERIFY(!w.CopyText1.Enabled());
        w.PCMain.SetActivePageIndex(TFormPreReport::kPageGraph);
        w.CBGraph.SetItemIndex(kGraphFwhm);
        w.CBGraphChange();
        w.PMGraphPopup();
        QVERIFY(w.CopyText1.Enabled());
        w.CopyText1.Click();
        QCOMPARE(ui_->Clipboard, std::string("2.5\r\n3\r\n4.25"));

        const char* old = std::getenv("LC_ALL");
        // The value is copied because a later setenv() may overwrite the memory that getenv()
        // points to. A null pointer is remembered apart, so that an unset variable is unset again
        // and not left empty.
        const std::string saved = old != nullptr ? old : "";
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        w.CopySheet1.Click();
        // The locale is put back before the checks, which may leave the test early and would carry
        // the German setting into the next one.
        if (old != nullptr)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
        // Without that locale the decimal point stays as it was and there is nothing to compare,
        // so the test is skipped rather than failed.
        if (ui_->Clipboard == "2.5\r\n3\r\n4.25") QSKIP("de_DE.UTF-8 is not installed");
        QCOMPARE(ui_->Clipboard, std::string("2,5\r\n3\r\n4,25"));
        // The program's own texts keep their ".".
        w.CopyText1.Click();
        QCOMPARE(ui_->Clipboard, std::string("2.5\r\n3\r\n4.25"));
    }

    void interpolationsAddALine()
    {
        std::vector<double> values;
        // The values rise evenly from 2.0 to 3.9, giving both kinds of line enough points to work
        // with.
        for (int32_t i = 0; i < 20; ++i)
            values.push_back(2.0 + 0.1 * i);
        TFormPreReport& w = Open(Statistics(values, 0));
        w.PCMain.SetActivePageIndex(TFormPreReport::kPageGraph);
        w.CBGraph.SetItemIndex(kGraphFwhm);
        w.CBGraphChange();
        w.Interpolation2.Click();
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 2);
        // The average has no point for the first two frames, so its line begins at 3. The straight
        // line below has one for each of the 20 frames.
        QCOMPARE(w.ChartPreproc.Data.Series(1).XValue(0), 3.0);
        // The straight line replaces the average.
        w.Interpolation1.Click();
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 2);
        QCOMPARE(w.ChartPreproc.Data.Series(1).Count(), 20);
    }

    void emptyStatisticsDrawNothing()
    {
        // The limit is set although there are no rows: even the limit line must not be drawn then.
        TFormPreReport& w = Open(Statistics({}, 3.5));
        w.PCMain.SetActivePageIndex(TFormPreReport::kPageGraph);
        QCOMPARE(w.ChartPreproc.Data.SeriesCount(), 0);
        w.PMGraphPopup();
        QVERIFY(!w.CopyText1.Enabled());
    }

    void fontKeysStayWithinTheirRange()
    {
        TFormPreReport& w = Open(Statistics({1}, 0));
        for (int32_t i = 0; i < 10; ++i)
            QTest::keyClick(&w.REdit, Qt::Key_Plus, Qt::ControlModifier);
        // Ten presses stop at 6, and the base size of 10 points gives 16. Twelve steps down then
        // end at -3: nine are needed, the other three do nothing.
        QCOMPARE(GlobalOptions.Misc.PreprocFontDelta, 6);
        QCOMPARE(w.REdit.lexer()->font(0).pointSize(), 16);
        for (int32_t i = 0; i < 12; ++i)
            w.FontM1.Click();
        QCOMPARE(GlobalOptions.Misc.PreprocFontDelta, -3);
        QTest::keyClick(&w.REdit, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(GlobalOptions.Misc.PreprocFontDelta, 0);
        QCOMPARE(w.REdit.lexer()->font(0).pointSize(), 10);
    }

    void saveAddsTheExtensionAndClearsTheMark()
    {
        QTemporaryDir dir;
        TFormPreReport& w = Open(Statistics({1}, 0));
        w.REdit.setModified(true);
        const std::string name = dir.path().toStdString() + "/report";
        // The answer is queued before Save is clicked, as the recording services reply to the file
        // dialog from this list. The name has no extension, so the file must turn up with ".txt"
        // added.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name}});
        w.Save1.Click();
        std::ifstream in(name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        QVERIFY(text.str().starts_with("Preprocessing"));
        QVERIFY(text.str().find("line 2") != std::string::npos);
        QVERIFY(!w.REdit.isModified());
    }

    void oldHiddenReportsAreReleased()
    {
        // A QPointer turns null when its window is deleted, so the checks below can tell which
        // ones are gone without touching freed memory.
        std::vector<QPointer<TFormPreReport>> opened;
        for (int32_t i = 0; i < 6; ++i)
            opened.emplace_back(&Open(Statistics({1}, 0)));
        // Closing only hides.
        for (int32_t i = 0; i < 6; ++i)
            opened[static_cast<size_t>(i)]->Close();
        QCoreApplication::processEvents();
        QCOMPARE(Reports().size(), size_t{6});
        // Number 1 is kept while it is visible.
        opened[0]->Show();
        opened.emplace_back(&Open(Statistics({1}, 0)));
        // Opening a report starts the release with a delay of 1000 ms: after 999 all seven are
        // still there, and one more sets it off.
        vcl::AdvanceTimers(999);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Reports().size(), size_t{7});
        vcl::AdvanceTimers(1);
        // Deletion is posted, not done at once. No event loop runs here to carry it out, so the
        // deferred deletes are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Seven opened: hidden ones numbered 2 and below go, the visible 1 stays.
        QVERIFY(!opened[1]);
        // Index is number minus one: opened[2] is number 3, hidden but recent enough to stay, and
        // opened[6] is the newest. Just number 2 goes, leaving six.
        QVERIFY(opened[0] && opened[2] && opened[6]);
        QCOMPARE(Reports().size(), size_t{6});
        // The statistics go with their window.
        QVERIFY(opened[2]->Statistics() != nullptr);
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormPreReport)
#include "tst_fPreReport.moc"
