// The atlas window's "Print": the print confirmation first, the wait cursor
// while the chart prints on the page the print maker gives (a recorded one
// here), the cursor back afterwards even when the printer fails; and a real
// printout through Qt's printer into a PDF file.

#include "gui/support/GuiTestMain.h"

#include "core/atlas/RecordingAtlasCanvas.h"

#include "atlas/AtlasPrintJob.h"
#include "atlas/PlanetSeries.h"
#include "atlas/fChart.h"
#include "base/options/TOVOptions.h"
#include "tools/fPrinter.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_fchartprint {

// Only LineTo is overridden, so with Fail set the error comes in the middle of drawing, when the
// document has already begun; other drawing calls are still recorded.
class TFailingPage : public TRecordingAtlasCanvas
{
public:
    bool Fail = false;
    void LineTo(int32_t x, int32_t y) override
    {
        // Thrown before the base call, so the failing line does not enter the recording.
        if (Fail) throw EOrvetica("Printer: out of paper");
        TRecordingAtlasCanvas::LineTo(x, y);
    }
};

// A 5000 x 7000 page that writes what happens to it into the test's log,
// with the cursor shown when the document begins.
class TLoggingJob : public IAtlasPrintJob
{
public:
    // The log and the services are held by reference and must outlive the job; the page belongs to
    // the job itself.
    TLoggingJob(std::vector<std::string>& log, vcl::TRecordingUiServices& ui, bool fail) : log_(log), ui_(ui)
    {
        page_.Fail = fail;
    }
    int32_t PageWidth() const override { return 5000; }
    int32_t PageHeight() const override { return 7000; }
    void BeginDoc() override
    {
        // The empty check comes first because back() on an empty vector is undefined. Only the
        // latest cursor counts here, not an earlier one.
        const bool waiting = !ui_.Cursors.empty() && ui_.Cursors.back() == vcl::TCursorKind::Wait;
        log_.push_back(waiting ? "BeginDoc waiting" : "BeginDoc");
    }
    void EndDoc() override { log_.push_back("EndDoc"); }
    void Abort() override { log_.push_back("Abort"); }
    IAtlasCanvas& Canvas() override { return page_; }
    // The page settings are accepted without a log entry, so the tests can compare the whole log
    // with just the document calls.
    void SetFont(const std::string&, int32_t) override {}
    void SetPenWidth(int32_t) override {}
    void SetOpaqueBackground() override {}
    void SetClipRect(const TRect&) override {}
    void ClearClip() override {}

private:
    std::vector<std::string>& log_;
    vcl::TRecordingUiServices& ui_;
    TFailingPage page_;
};

} // namespace ov::test::tst_fchartprint

namespace {

using ov::test::tst_fchartprint::TLoggingJob;

class TestChartPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    TFormChart* form_ = nullptr;
    std::vector<std::string> log_;
    int32_t jobsMade_ = 0;

    // The print confirmation answers Result; the page fails when Fail.
    void Answer(vcl::TModalResult result, bool fail)
    {
        // Result is captured by value because the hook runs after Answer has returned. A failed
        // QVERIFY leaves only this lambda, not the test function.
        vcl::SetModalHook([result](vcl::TForm& shown) {
            QVERIFY(dynamic_cast<TFormPrinter*>(&shown) != nullptr);
            shown.SetModalResult(result);
        });
        SetAtlasPrintJobMaker([this, fail]() -> std::unique_ptr<IAtlasPrintJob> {
            ++jobsMade_;
            return std::make_unique<TLoggingJob>(log_, *ui_, fail);
        });
    }

private slots:
    // The committed planetary series: the window computes the solar system.
    void initTestCase()
    {
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        QVERIFY(LoadPlanetSeries());
    }
    void cleanupTestCase() { ResetPlanetSeries(); }
    void init()
    {
        // One fixture object serves all test functions, so options, log and counter are set back
        // before each of them.
        ResetGlobalOptions();
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        log_.clear();
        jobsMade_ = 0;
        form_ = vcl::CreateForm<TFormChart>(nullptr);
        form_->resize(700, 500);
    }
    void cleanup()
    {
        // The form goes first, while the services it was created with are still installed. The
        // pointer to them is then withdrawn before the next init replaces the object behind it.
        delete form_;
        form_ = nullptr;
        SetAtlasPrintJobMaker(nullptr);
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void printsAfterTheConfirmationWithTheWaitCursor()
    {
        Answer(vcl::mrOk, false);
        form_->Print1Click();
        QCOMPARE(jobsMade_, 1);
        // The exact comparison also rules out a second document or an Abort after EndDoc.
        QCOMPARE(log_, (std::vector<std::string>{"BeginDoc waiting", "EndDoc"}));
        QVERIFY(ui_->Cursors.back() == vcl::TCursorKind::Default);
    }

    void aCancelledConfirmationPrintsNothing()
    {
        Answer(vcl::mrCancel, false);
        form_->Print1Click();
        QCOMPARE(jobsMade_, 0);
        QVERIFY(log_.empty());
        // The whole cursor history is searched: a wait cursor that was set and taken back would
        // not show in the last entry.
        QVERIFY(std::find(ui_->Cursors.begin(), ui_->Cursors.end(), vcl::TCursorKind::Wait) ==
                ui_->Cursors.end());
    }

    void aPrinterErrorAbortsTheJobAndRestoresTheCursor()
    {
        Answer(vcl::mrOk, true);
        // The error has to pass through Print1Click to the caller; without the flag, a swallowed
        // error would go unnoticed.
        bool raised = false;
        try {
            form_->Print1Click();
        } catch (const EOrvetica& e) {
            raised = std::string(e.what()) == "Printer: out of paper";
        }
        QVERIFY(raised);
        // Abort takes the place of EndDoc, and BeginDoc stands before it because the page fails
        // only once lines are drawn.
        QCOMPARE(log_, (std::vector<std::string>{"BeginDoc waiting", "Abort"}));
        QVERIFY(ui_->Cursors.back() == vcl::TCursorKind::Default);
    }

    void theChartPrintsIntoAPdfFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("chart.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
        GlobalOptions.Atlas.ShowEquGrid = true;
        GlobalOptions.Atlas.ShowTimePanel = true;
        form_->Engine.Redraw();
        {
            // The inner block destroys the job before the file is examined, while the printer it
            // refers to is still alive.
            TQtAtlasPrintJob job(printer);
            QVERIFY(job.PageWidth() > 1000);
            form_->Engine.PrintChart(job);
        }
        const QFileInfo file(name);
        QVERIFY(file.exists());
        // A rough lower bound in bytes; what is drawn on the page is not checked.
        QVERIFY(file.size() > 1000);
    }
};

} // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVETICA_GUI_TEST_MAIN(TestChartPrint)
#include "tst_fChartPrint.moc"
