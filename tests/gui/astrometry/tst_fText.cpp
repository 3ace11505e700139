/*
 * Exercises the text window as observation report, plain editor and photometry database, along
 * with the printing of text lines. The kind given at creation decides the default extension and
 * the colours, and the global options supply the report format and the font size. Questions and
 * file dialogs end in the modal hook or in the recording UI services, which note each request and
 * play back queued answers. Tests that make a window keep it in one guarded pointer, through which
 * cleanup deletes it if it still exists.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/PdfTools.h"

#include "astrometry/fText.h"
#include "base/Stopwatch.h"
#include "base/options/TOVOptions.h"
#include "documents/view/fSave.h"
#include "tools/PrintTextLines.h"
#include "vcl/RecordingUiServices.h"

#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <Qsci/qscilexer.h>
#include <QtTest>

#include <memory>
#include <thread>

using namespace ov;

namespace ov::test::tst_ftext {

// Puts a bar after every line, the last one too, so that an extra empty line shows, and a failed
// comparison prints both texts whole.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "|";
    return text;
}

} // namespace ov::test::tst_ftext

class TestFormText : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Becomes null by itself when the window is deleted, so a test may delete its window without
    // cleanup doing it again.
    QPointer<TFormText> form_;

    // The options must be set before NewMpcReport, which builds the header from them. A backtick
    // and a bar part the header lines, so this text gives two: the version and the mpcCode line.
    TFormText* MakeReport()
    {
        GlobalOptions.Observatory.FormatADES = true;
        GlobalOptions.Observatory.MPCReportAdes = "# version=2017`|! mpcCode J95";
        form_ = vcl::CreateForm<TFormText>(TTextKind::MpcReport);
        form_->NewMpcReport();
        return form_;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
    }
    void cleanup()
    {
        if (form_) {
            form_->SetModified(false);
            delete form_.data();
        }
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void reportHoldsOneHeaderPerColumnSet()
    {
        TFormText* form = MakeReport();
        QCOMPARE(MpcReportText(), static_cast<IFormText*>(form));
        // The code comes from the mpcCode line of the header.
        QCOMPARE(form->GetObservatoryCode(), std::string("J95"));
        // The second argument is the column header. It is written only when it differs from the
        // one in force: b follows a directly, while c brings a new header because of its mag
        // column.
        form->AddReportLine("a", "provID|x");
        form->AddReportLine("b", "provID|x");
        form->AddReportLine("c", "provID|x|mag");
        const std::vector<std::string> expected = {
            "# version=2017", "! mpcCode J95", "provID|x", "a", "b", "provID|x|mag", "c"};
        QCOMPARE(QString::fromStdString(test::tst_ftext::Joined(form->Lines())),
                 QString::fromStdString(test::tst_ftext::Joined(expected)));
        delete form;
        // The global report pointer must not outlive the window.
        QCOMPARE(MpcReportText(), static_cast<IFormText*>(nullptr));
    }

    void closingWithACancelledSaveKeepsTheReport()
    {
        TFormText* form = MakeReport();
        form->SetModified(true);
        form->Show();
        // "Save" is chosen in the question; the save dialog is then cancelled.
        vcl::SetModalHook([](vcl::TForm& shown) {
            if (auto* save = dynamic_cast<TFormSave*>(&shown)) save->SetModalResult(vcl::mrOk);
        });
        // No file answer is queued, so the recording services cancel the save dialog, and the
        // window must refuse to close.
        QVERIFY(!form->CloseQuery());
        QVERIFY(form_);
        QCOMPARE(ui_->FileDialogs.size(), size_t{1});
        // A save that works lets it close, and the name gets ".psv".
        QTemporaryDir dir;
        // The queued answer is a name without an extension. The hook from above still answers the
        // question with Save.
        ui_->FileAnswers.push_back(
            vcl::TRecordingUiServices::TFileAnswer{{dir.filePath(QStringLiteral("report")).toStdString()}});
        QVERIFY(form->CloseQuery());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.psv"))));
    }

    // The save dialog adds the extension the text is written with to a
    // typed name, so that its question before replacing a file names the
    // file written.
    void saveAsksAboutTheNameWithTheExtensionWritten()
    {
        struct TCase
        {
            TTextKind Kind;
            bool Ades;
            const char* Extension;
        };
        for (const TCase& c :
             {TCase{TTextKind::MpcReport, true, "psv"}, TCase{TTextKind::MpcReport, false, "txt"},
              TCase{TTextKind::Editor, true, "txt"}}) {
            // An ADES report gets psv and a report in the other format txt. The editor gets txt
            // even with ADES on, so the option counts for reports alone.
            GlobalOptions.Observatory.FormatADES = c.Ades;
            form_ = vcl::CreateForm<TFormText>(c.Kind);
            // With no answer queued the save fails, but the request has been recorded, and its
            // parameters are what the test is after.
            QVERIFY(!form_->Save1Click());
            QVERIFY(ui_->FileDialogs.back().Save);
            // Refers into the list of recorded dialogs, so it is used before the next round adds
            // another.
            const vcl::TFileDialogParams& asked = ui_->FileDialogs.back().Params;
            QVERIFY(asked.OverwritePrompt);
            QCOMPARE(vcl::TypedNameExtension(asked, asked.FilterIndex), std::string(c.Extension));
            // The pointer is about to be reused, so this round's window has to be deleted here.
            delete form_.data();
        }
    }

    void timingReportsArriveFromAnyThread()
    {
        form_ = vcl::CreateForm<TFormText>(TTextKind::Editor);
        std::thread worker([] { ReportTimingValue("x", 1234); });
        worker.join();
        // The worker has ended, but its line may still wait in the event queue of the GUI thread.
        // QTRY_COMPARE keeps that queue running until the line arrives or time runs out.
        QTRY_COMPARE(form_->Lines().front(), std::string("1234"));
    }

    void fontStepsStayInRangeAndColoursFollowTheRole()
    {
        form_ = vcl::CreateForm<TFormText>(TTextKind::PhotometryDatabase);
        GlobalOptions.Misc.ReportFontDelta = 6;
        // The delta is already at its upper limit of 6, so a step up changes nothing and the size
        // stays 16. A step of 0 goes back to a delta of 0.
        form_->FontStep(1);
        QCOMPARE(GlobalOptions.Misc.ReportFontDelta, 6);
        QCOMPARE(form_->REdit.lexer()->font(0).pointSize(), 16);
        form_->FontStep(0);
        QCOMPARE(GlobalOptions.Misc.ReportFontDelta, 0);
        // One attribute for each of the nine characters in the comment line.
        std::vector<vcl::TCharAttr> attrs(9);
        form_->REdit.OnLineAttributes(0, "; comment", attrs);
        QCOMPARE(attrs[0].Fore, vcl::TColor(0x0080C0));
        QVERIFY(form_->AddStars1.Visible());
    }

    void appendedLinesEndTheTextAndAnEmptyLastLineTakesThem()
    {
        form_ = vcl::CreateForm<TFormText>(TTextKind::Editor);
        // An empty last line takes the new text, so "a", break, break gains no further line. An
        // empty line in the middle stays, and a last line without a break gets one first.
        const struct
        {
            const char* Before;
            const char* After;
        } cases[] = {
            {"", "x\r\n"},           {"\r\n", "x\r\n"},           {"a", "a\r\nx\r\n"},
            {"a\r\n", "a\r\nx\r\n"}, {"a\r\n\r\n", "a\r\nx\r\n"}, {"a\r\n\r\nb", "a\r\n\r\nb\r\nx\r\n"},
        };
        for (const auto& c : cases) {
            form_->REdit.setText(QString::fromLatin1(c.Before));
            // Cleared each round, so that the append itself has to set the mark.
            form_->SetModified(false);
            form_->AppendLine("x");
            QCOMPARE(form_->REdit.text(), QString::fromLatin1(c.After));
            QVERIFY(form_->Modified());
            // An appended line must not be something the user can undo.
            QVERIFY(!form_->REdit.isUndoAvailable());
        }
        // Text outside ASCII must come back from the editor as it went in.
        form_->AppendLine("\u00e9t\u00e9");
        QCOMPARE(form_->Lines().back(), std::string("\u00e9t\u00e9"));
        // The caret ends on the empty line after the last break, so the newest text is in view.
        QCOMPARE(form_->REdit.CaretRow(), static_cast<int32_t>(form_->REdit.lines()) - 1);
    }

    void droppedFilesByKind()
    {
        form_ = vcl::CreateForm<TFormText>(TTextKind::Editor);
        QTemporaryDir dir;
        // The upper-case extension checks that the kind of file is told without regard to case.
        QFile text(dir.filePath(QStringLiteral("a.TXT")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("one\r\ntwo\r\n");
        text.close();
        QVERIFY(form_->DropFile(text.fileName().toStdString()));
        QCOMPARE(form_->Lines().front(), std::string("one"));
        // Loading a file does not count as an edit.
        QVERIFY(!form_->Modified());
        QVERIFY(!form_->DropFile(dir.filePath(QStringLiteral("a.fits")).toStdString()));
        QCOMPARE(ui_->Beeps, 1);
    }

    void printedLinesFillPages()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // 150 lines at about 60 a page make three pages; the limits of 2 and 4 leave room for
        // other fonts.
        std::vector<std::string> lines(150, std::string(80, 'x'));
        QVERIFY(PrintTextLines(printer, lines, 0));
        const QString pages = test::PdfPages(pdf);
        // Without the tool the page count cannot be read, so the test is skipped, but the print
        // call itself has been checked by then.
        if (pages.isEmpty()) QSKIP("pdfinfo is not installed");
        // About 60 lines fit a page at 80 characters across.
        QVERIFY2(pages.toInt() >= 2 && pages.toInt() <= 4, qPrintable(pages));
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormText)
#include "tst_fText.moc"
