/*
 * Checks the header window, an editor over the FITS cards of a document. The cards are put into
 * the image's header before the window is shown, since the window loads its text from there; edits
 * then stay in the editor until a close, a commit or a switch of document writes them back. Keys
 * are sent to the editor as real key events, which is why the helper that shows the window also
 * gives the editor the focus. Rows count from 0, and rows 0 to 4 are protected against typing.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ToolWindowTestSupport.h"

#include "app/commands/TOVMasterTool.h"
#include "base/Colors.h"
#include "core/support/ScriptedAskPrompts.h"
#include "tools/HeaderCards.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fHeader.h"
#include "ui/Look.h"
#include "vcl/TTextEditor.h"

#include <QPointer>
#include <QProcess>
#include <QtTest>

using namespace ov;

namespace header_window_test {

// A header of eight value cards, a COMMENT and END.
void FillHeader(TAstroDocument& document, const std::string& object)
{
    TFitsStrings& header = document.Image->Header;
    // The cards fill rows 0 to 5, OBJECT is row 6, COMMENT row 7 and END row 8, nine lines in all.
    // The tests address rows by these numbers, so a card added here shifts their expectations.
    header.Clear();
    for (const char* card :
         {"SIMPLE  =                    T / conforms", "BITPIX  =                  -32 / floats",
          "NAXIS   =                    2 / axes", "NAXIS1  =                   20",
          "NAXIS2  =                   10", "EXPTIME =                 30.0 / seconds"})
        header.Add(card);
    header.Add("OBJECT  = '" + object + "'                / target");
    header.Add("COMMENT a remark");
    header.Add("END");
}

} // namespace header_window_test

using header_window_test::FillHeader;

class TestHeaderWindow : public QObject, public test::TToolWindowFixture
{
    Q_OBJECT

    TAstroDocument* OpenWithHeader(const std::string& object)
    {
        // The header is replaced after opening and before any window is shown for this document,
        // so the first load already sees these cards.
        TAstroDocument* document = Open(20, 10, [](int32_t x, int32_t) { return static_cast<float>(x); });
        FillHeader(*document, object);
        return document;
    }

    // Looks the window up by document and not by its place in a list, so a missing window or one
    // of another class gives null.
    static TFormHeader* Shown(TAstroDocument* document)
    {
        TOVMasterTool::ShowHeader();
        TFormHeader* form = dynamic_cast<TFormHeader*>(document->FindHeaderWindow());
        if (form == nullptr) return nullptr;
        // The window must be active and the editor focused for the simulated keys and shortcuts to
        // arrive where a user's would.
        form->activateWindow();
        form->MemoHeader->setFocus();
        return form;
    }

private slots:
    void init()
    {
        Init();
        InstallHeaderWindow();
    }
    void cleanup()
    {
        Cleanup([] {
            for (IFormHeader* w : HeaderWindows().Windows())
                delete dynamic_cast<TFormHeader*>(w);
            ToolWindowMaker<IFormHeader>() = {};
        });
    }

    void showCommandLoadsTheCardsWithTheCaretOnRow5()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        QCOMPARE(form->MemoHeader->LineCount(), 9);
        QCOMPARE(form->MemoHeader->Line(6), std::string("OBJECT  = 'M31'                / target"));
        // Row 5 is EXPTIME, the first row below the protected ones, so typing works right after
        // the window opens.
        QCOMPARE(form->MemoHeader->CaretRow(), 5);
        QVERIFY(!form->IsModified());
        QVERIFY(!form->Undo1.Enabled());
        // Reloading keeps the row when asked (the comment edit), else row 5.
        form->MemoHeader->setCursorPosition(7, 3);
        form->LoadHeaderLines(true);
        QCOMPARE(form->MemoHeader->CaretRow(), 7);
        QCOMPARE(form->MemoHeader->CaretColumn(), 3);
        form->LoadHeaderLines(false);
        QCOMPARE(form->MemoHeader->CaretRow(), 5);
    }

    // The editor draws each card's parts in the colours the rule gives.
    void cardsAreColouredByKind()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        vcl::TTextEditor& editor = *form->MemoHeader;
        // Scintilla styles text lazily, so the whole text is styled now; otherwise the style bytes
        // read below might not be set yet.
        editor.recolor();
        const auto styleAt = [&](int32_t line, int32_t column) {
            // Start of the line plus the column. Scintilla positions count bytes, which match
            // columns here because the cards are plain ASCII.
            const long position =
                editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + column;
            return editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position);
        };
        const auto backOf = [&](long style) {
            return static_cast<vcl::TColor>(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style));
        };
        const auto foreOf = [&](long style) {
            return static_cast<vcl::TColor>(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
        };
        const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
        // The base is the system's button face colour, so the expected shade is computed from it
        // and follows the platform's theme.
        QCOMPARE(backOf(styleAt(0, 0)), ColorSub(ColorAdd(face, 0x100200), 0x000010));
        // Column 11 is the M of 'M31': the keyword, its padding, the equals sign and a space take
        // columns 0 to 9 and the quote column 10.
        QCOMPARE(foreOf(styleAt(6, 11)), BlueTextColor());
        // Column 35 falls inside the word target, since the slash stands at column 31: 15
        // characters up to the closing quote and 16 spaces.
        QCOMPARE(foreOf(styleAt(6, 35)), vcl::TColor{0x808080});
        // Column 2 is inside the keyword COMMENT, while column 10, read below, is the r of remark.
        QCOMPARE(backOf(styleAt(7, 2)), ColorAdd(face, 0x000800));
        // The comment's text keeps the default look.
        QCOMPARE(styleAt(7, 10), 0L);
    }

    // Typing on the first five rows is refused with the beep; Delete and
    // typing further down pass, and so does everything once unprotected.
    void protectionRefusesTypingOnTheFirstRows()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        vcl::TTextEditor& editor = *form->MemoHeader;
        editor.setCursorPosition(3, 0);
        QTest::keyClicks(&editor, "ab");
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Return);
        // Four refused keys, four beeps: a, b, Backspace and Return. The unchanged line, the
        // unchanged count of lines and the clear modified state show that none of them got
        // through.
        QCOMPARE(Ui.Beeps, 4);
        QCOMPARE(editor.Line(3), std::string("NAXIS1  =                   20"));
        QCOMPARE(editor.LineCount(), 9);
        QVERIFY(!form->IsModified());
        // Delete at column 0 of the same protected row does take away the N, so the protection
        // depends on the key as well as the row.
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(editor.Line(3), std::string("AXIS1  =                   20"));
        editor.setCursorPosition(6, 0);
        QTest::keyClicks(&editor, "X");
        QCOMPARE(editor.Line(6).substr(0, 3), std::string("XOB"));
        // Switches the protection off; the same kind of typing on row 1 now goes in, and the beep
        // count stays at 4.
        form->Protect1Click();
        editor.setCursorPosition(1, 0);
        QTest::keyClicks(&editor, "Y");
        QCOMPARE(editor.Line(1).substr(0, 3), std::string("YBI"));
        QCOMPARE(Ui.Beeps, 4);
        QVERIFY(form->IsModified());
        QVERIFY(form->Undo1.Enabled());
        // Undo drops the edits.
        form->Undo1Click();
        // The header still holds the loaded cards because nothing was written back, so undoing
        // brings row 1 back to BITPIX and clears the modified state.
        QCOMPARE(editor.Line(1).substr(0, 3), std::string("BIT"));
        QVERIFY(!form->IsModified());
    }

    void closingAModifiedWindowWritesAndMarksTheDocument()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        // Starts from an unmodified document, so that the flags checked later can come from the
        // edit alone.
        document->ClearModified();
        // A guarded pointer, because closing frees the form; it turns null at that moment and lets
        // the test prove the release.
        QPointer<TFormHeader> form = Shown(document);
        QVERIFY(form);
        form->MemoHeader->setCursorPosition(8, 0);
        // Typed in front of END on row 8. The final return splits the line, so the new card takes
        // row 8 and END moves to row 9, as the checks on the header expect.
        QTest::keyClicks(form->MemoHeader, "HISTORY edited\r");
        QVERIFY(form->IsModified());
        // The document already reports that it needs saving while the edit is still pending in the
        // window.
        QVERIFY(document->NeedsSaving());
        form->Close();
        // Runs the pending release; before it the form may still exist although it is closed.
        test::FreeReleased();
        QVERIFY(form.isNull());
        QVERIFY(document->Image->Modified);
        QCOMPARE(document->Image->Header.Get(8), std::string("HISTORY edited"));
        QCOMPARE(document->Image->Header.Get(9), std::string("END"));
    }

    // An unpinned window switching documents writes its edits into the old
    // document and marks it modified, so they are not lost at its close.
    void switchingWritesTheEditsAndMarksTheOldDocument()
    {
        TAstroDocument* first = OpenWithHeader("M31");
        TFormHeader* form = Shown(first);
        QVERIFY(form != nullptr);
        // Opened while the window is pinned: it stays on the first.
        TAstroDocument* second = OpenWithHeader("M42");
        QCOMPARE(form->Document(), first);
        form->ChildWindow.Pinned = false;
        // Cleared just before the edit, so the flag found on the first document after the switch
        // comes from writing the edit back.
        first->ClearModified();
        form->MemoHeader->setCursorPosition(7, 0);
        QTest::keyClicks(form->MemoHeader, "C");
        // The switch has to write the text into the first header before it loads the second one.
        // In the other order the edit on row 7 would be replaced by the M42 cards.
        form->SetDocument(second, false);
        QCOMPARE(form->Document(), second);
        QVERIFY(first->Image->Modified);
        QCOMPARE(first->Image->Header.Get(7), std::string("CCOMMENT a remark"));
        QCOMPARE(form->MemoHeader->Line(6), std::string("OBJECT  = 'M42'                / target"));
        QVERIFY(!form->IsModified());
        // Pinned, the window stays with its document.
        form->ChildWindow.Pinned = true;
        form->SetDocument(first, false);
        QCOMPARE(form->Document(), second);
    }

    // A card typed into the editor reaches the file the FITS writer makes,
    // and fitsverify accepts it.
    void editedHeaderSavesAsValidFits()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/fitsverify"))) QSKIP("fitsverify is not installed");
        TAstroDocument* document =
            Open(20, 10, [](int32_t x, int32_t y) { return static_cast<float>(x * y); });
        // FillHeader is not used here: the header has to describe the 32 bit image that is really
        // written, or the verifier would reject the file for reasons unrelated to the edit.
        document->Image->SetHeaderFormat32();
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        const int32_t cards = form->MemoHeader->LineCount();
        // Row 5 is open for typing. The card is typed in front of the existing one and the return
        // pushes that down, so the header grows by exactly one card.
        form->MemoHeader->setCursorPosition(5, 0);
        QTest::keyClicks(form->MemoHeader, "OBSERVER= 'Edited in the header window'");
        QTest::keyClick(form->MemoHeader, Qt::Key_Return);
        // Writes the editor's text into the image's header without closing the window, which is
        // what a save needs before the file is made.
        document->CommitHeaderWindow();
        QVERIFY(!form->IsModified());
        QCOMPARE(document->Image->Header.Count(), cards + 1);
        QVERIFY(document->Image->Header.HasKey("OBSERVER"));
        const QString path = QDir::tempPath() + QStringLiteral("/orvetica-header-window.fits");
        QVERIFY(document->Image->SaveToFits(path.toStdString(), false));
        QProcess verify;
        // With -q the verifier prints a one line verdict, so looking at the start of its output is
        // enough.
        verify.start(QStringLiteral("/usr/bin/fitsverify"), {QStringLiteral("-q"), path});
        QVERIFY(verify.waitForFinished(30000));
        const QString verdict = QString::fromLatin1(verify.readAllStandardOutput());
        // Removed before the verdict is judged, because a failing check leaves the function at
        // once and would leave the file behind.
        QFile::remove(path);
        QVERIFY2(verdict.startsWith(QStringLiteral("verification OK")), qPrintable(verdict));
    }

    void exportNeedsMoreThanFourLinesAndReportsAFailedWrite()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        // The menu items get their enabled state when the menu pops up, so the popup is called
        // again after the header changes.
        form->PMMenuPopup();
        QVERIFY(form->Export1.Enabled());
        document->Image->Header.Clear();
        // Exactly four lines, the largest header for which the export stays disabled; the nine
        // line header above enables it.
        for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                  -32",
                                 "NAXIS   =                    0", "END"})
            document->Image->Header.Add(card);
        form->LoadHeaderLines(false);
        form->PMMenuPopup();
        QVERIFY(!form->Export1.Enabled());

        const QString folder = QDir::tempPath() + QStringLiteral("/orvetica-header-export");
        // Clears what an earlier interrupted run may have left, so the file read below is the one
        // written now.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Ui.FileAnswers.push_back(
            vcl::TRecordingUiServices::TFileAnswer{{(folder + "/cards.txt").toStdString()}, 1});
        // Called directly, so the export runs although its menu item is disabled; the short header
        // keeps the expected bytes small.
        form->Export1Click();
        QFile written(folder + QStringLiteral("/cards.txt"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Opened without text mode, so the line ends are compared as stored: CR LF after each
        // card, END included.
        QCOMPARE(written.readAll(),
                 QByteArray("SIMPLE  =                    T\r\nBITPIX  =                  -32\r\n"
                            "NAXIS   =                    0\r\nEND\r\n"));
        const size_t boxes = Ui.Boxes.size();
        // The subfolder was not created, so the write fails and must add one message box to those
        // counted before.
        Ui.FileAnswers.push_back(
            vcl::TRecordingUiServices::TFileAnswer{{(folder + "/missing/cards.txt").toStdString()}, 1});
        form->Export1Click();
        QCOMPARE(Ui.Boxes.size(), boxes + 1);
        QDir(folder).removeRecursively();
    }

    // Ctrl+Shift+F adds a comment card and reloads, the caret kept.
    void commentKeyAddsACardAndKeepsTheRow()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        test::TScriptedAskPrompts prompts;
        // The answer is queued before the key is pressed, because the prompt is raised while the
        // key is being handled.
        prompts.Answers.push_back({true, {}, "seen through clouds"});
        form->MemoHeader->setCursorPosition(7, 0);
        QTest::keyClick(form->MemoHeader, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(prompts.StringSetups.size(), size_t{1});
        QCOMPARE(form->MemoHeader->LineCount(), 10);
        QCOMPARE(form->MemoHeader->CaretRow(), 7);
        // The card went into the document's header and came back with the reload, so the window
        // has no pending edit of its own.
        QVERIFY(!form->IsModified());
        bool found = false;
        // Searches every line, since the row at which the new card lands is not part of what is
        // checked.
        for (const std::string& line : form->MemoHeader->Lines())
            found = found || line.find("seen through clouds") != std::string::npos;
        QVERIFY(found);
    }

    // The cards are drawn at the height of the font step, not a few pixels
    // high, and Ctrl+plus makes them larger in the same mono font.
    void cardsAreDrawnAtTheFontStepsHeight()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        vcl::TTextEditor& editor = *form->MemoHeader;
        const auto lineHeight = [&editor] {
            return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        };
        // Built from the same size step the window uses, so the expected height follows the option
        // and not a fixed number of pixels.
        QFont wanted;
        SetFontSizeStep(wanted, GlobalOptions.Fonts.HeaderSizeDelta);
        QVERIFY2(lineHeight() >= wanted.pixelSize(),
                 qPrintable(QString("%1 < %2").arg(lineHeight()).arg(wanted.pixelSize())));
        const int before = lineHeight();
        const QString family = editor.EditorFont().family();
        QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY2(lineHeight() > before, qPrintable(QString("%1 <= %2").arg(lineHeight()).arg(before)));
        QCOMPARE(editor.EditorFont().family(), family);
    }

    void stripScrollsSideways()
    {
        TAstroDocument* document = OpenWithHeader("M31");
        TFormHeader* form = Shown(document);
        QVERIFY(form != nullptr);
        form->StripMouseDown(10);
        // The strip scrolls one column for every 8 pixels of drag, so 96 pixels give 12 columns.
        form->StripMouseMove(10 + 8 * 12);
        QCOMPARE(form->MemoHeader->LeftColumn(), 12);
        // Letting go after a real drag must not count as a click, so the column reached stays at
        // 12.
        form->StripMouseUp(10 + 8 * 12);
        QCOMPARE(form->MemoHeader->LeftColumn(), 12);
        // A quick click in the right half jumps to the values.
        form->StripMouseDown(form->width() - 10);
        // Released 2 pixels from where it was pressed, so a small tremble still counts as a click.
        form->StripMouseUp(form->width() - 12);
        QCOMPARE(form->MemoHeader->LeftColumn(), 29);
        form->StripMouseDown(5);
        form->StripMouseUp(5);
        QCOMPARE(form->MemoHeader->LeftColumn(), 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestHeaderWindow)
#include "tst_fHeader.moc"
