/*
 * Drives the script window as a user would, through its buttons, menu, keys and drops, and checks
 * its output pane, editor, menus and saved files. Each test starts with a new window made by init,
 * whose options and folders point into a temporary directory and whose message boxes go to a
 * recorder. Scripts run in turns of the event loop, so a test clicks Run and then waits with the
 * QTRY macros for the state or the text it expects. Cleanup destroys the window, which may also
 * save its script, before the recorder is taken away.
 */
#include "gui/support/GuiTestMain.h"

#include "core/support/FakeTelescopeWindow.h"
#include "documents/forms/IFormGUIMain.h"

#include "ScriptWindowTestSupport.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "script/BuiltinRegistry.h"
#include "script/fScript.h"
#include "ui/QKButton.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/TForm.h"
#include "vcl/TMemo.h"
#include "vcl/TTextEditor.h"
#include "vcl/UiServices.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

using namespace ov;

namespace form_script_test {

// The action of Menu (or of one of its sub-menus) with the caption Text.
QAction* FindAction(QMenu* menu, const QString& text)
{
    // Searches depth first in menu order, so the first match wins when two menus share a caption.
    // Gives null when nothing matches; callers that trigger the result directly rely on the
    // caption being there.
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
        if (action->menu() != nullptr)
            if (QAction* inner = FindAction(action->menu(), text)) return inner;
    }
    return nullptr;
}

void WriteScriptFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\r\n" and zero bytes as given; text mode on Windows would turn "\r\n"
    // into "\r\r\n". The unnamed stream is closed at the end of the statement, so the file is
    // complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Whether Indicator covers the character at (Line, Index).
bool Marked(TFormScript& form, int indicator, int line, int index)
{
    // Scintilla counts positions in bytes over the whole text, so line and character index, both
    // from 0, are converted first.
    const long position = form.MemoSource->positionFromLineIndex(line, index);
    return form.MemoSource->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position) != 0;
}

// The style of the byte at Offset of the editor's first line.
unsigned long StyleAt(const TFormScript& form, long offset)
{
    return static_cast<unsigned long>(form.MemoSource->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                                                     static_cast<unsigned long>(offset)));
}

// Reads one attribute of a style, chosen by the message. The tests also use it for font size and
// weight, where they only compare two results for equality.
vcl::TColor StyleColor(const TFormScript& form, unsigned int message, unsigned long style)
{
    // Scintilla keeps red in the lowest byte, so 0xFF0000 is pure blue.
    return static_cast<vcl::TColor>(form.MemoSource->SendScintilla(message, style));
}

} // namespace form_script_test

using namespace form_script_test;

// The camera window as the supernova example meets it: its telescope button
// opens a telescope window that notes when it is given its demonstration
// targets.
class TDemoTelescope : public test::TFakeTelescopeWindow
{
public:
    void FillDemoTargets() override { ++DemoFills; }
    int32_t DemoFills = 0;
};

// Is the program's camera window for as long as it lives, since it registers itself when made. All
// its methods but ClickTelescope do nothing or report no camera.
class TDemoCamera : public IFormGUIMain
{
public:
    TDemoCamera() { SetFormGUIMain(this); }
    // Without this the program would keep a pointer to a destroyed window.
    ~TDemoCamera() override { SetFormGUIMain(nullptr); }
    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return false; }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    void ClickTelescope() override
    {
        // Made once, so a second click keeps the same window and its count of fills.
        if (!Telescope) Telescope = std::make_unique<TDemoTelescope>();
    }
    std::unique_ptr<TDemoTelescope> Telescope;
};

class TestFormScript : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        // Has to come before the window is shown, because the window loads its last script from
        // this folder. It also resets the options, so changes made by one test do not reach the
        // next.
        test::UseScriptTestFolders(folder_.path());
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        // Set before the window exists, so that its message boxes and folder questions go to the
        // recorder and never wait for a user.
        vcl::SetUiServices(ui_.get());
        InstallScriptWindow();
        ShowScriptWindow(nullptr, false);
        QVERIFY(ScriptWindow() != nullptr);
    }
    void cleanup()
    {
        // Goes first, while the recorder is still set, as closing may save the script.
        DestroyScriptWindow();
        ScriptWindowShower() = nullptr;
        vcl::SetUiServices(nullptr);
        // A destroyed window must no longer be registered.
        QVERIFY(FormScript() == nullptr);
    }

    void aLongLoopKeepsTheEventLoopTurningAndStopEndsIt()
    {
        TFormScript& form = *ScriptWindow();
        int stops = 0;
        form.OnStop = [&stops] { ++stops; };
        // A minute's loop: only Stop ends it while the test runs.
        form.MemoSource->setText("t = timer\r\nwhile timer - t < 60\r\nendwhile\r\nprint \"end\"\r\n");
        // Ticks of the event loop while the script runs: a loop that kept
        // the thread would allow none.
        int ticks = 0;
        QTimer ticker;
        // Only ticks that fall while the script is busy count, so ticks before or after the run
        // prove nothing by mistake.
        QObject::connect(&ticker, &QTimer::timeout, [&ticks, &form] { ticks += form.IsBusy() ? 1 : 0; });
        ticker.start(10);
        form.ButRunClick();
        // The click returns with the script still running; the rest of the run happens in the
        // event loop.
        QVERIFY(form.IsBusy());
        QVERIFY(!form.ButRun->isEnabled());
        QVERIFY(form.ButStop->isEnabled());
        QVERIFY(form.MemoSource->isReadOnly());
        // The wait turns the event loop, which runs both the script and the ticker. Five ticks of
        // 10 ms need about 50 ms; the 30 seconds are only a limit for slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 30000);
        QVERIFY(form.IsBusy());
        form.ButStopClick();
        // Checked without turning the event loop, so Stop has to take effect within the click.
        QVERIFY(!form.IsBusy());
        QCOMPARE(stops, 1);
        QVERIFY(form.ButRun->isEnabled());
        QVERIFY(!form.MemoSource->isReadOnly());
        // "end" stands behind the loop, so empty output shows that the script was broken off and
        // did not finish.
        QCOMPARE(form.Text(), std::string());
    }

    void aRunTimeErrorIsShownAndItsLineMarked()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->setText("print 1\r\nx = y\r\n");
        form.ButRunClick();
        QTRY_VERIFY(!form.IsBusy());
        // The error text follows the printed lines, joined by "\r\n" with no break at the end.
        QCOMPARE(form.Text(), std::string("1\r\nUndefined variable: y - Line 2"));
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Script"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Undefined variable: y - Line 2"));
        QVERIFY(Marked(form, TFormScript::kErrorIndicator, 1, 0));
        QVERIFY(!Marked(form, TFormScript::kErrorIndicator, 0, 0));
        // An edit takes the mark away.
        form.MemoSource->insertAt("' ", 0, 0);
        QVERIFY(!Marked(form, TFormScript::kErrorIndicator, 1, 0));
    }

    void theOutputPaneIsFedByTurnsAndClearedAtRun()
    {
        TFormScript& form = *ScriptWindow();
        GlobalOptions.Misc.ScriptCLS = true;
        form.MemoSource->setText("for i = 1 to 3\r\nprint i\r\nnext\r\n");
        form.ButRunClick();
        QTRY_VERIFY(!form.IsBusy());
        // The second run is what tests the clearing: without it the pane would hold six lines
        // instead of three.
        form.ButRunClick();
        QTRY_VERIFY(!form.IsBusy());
        // The pane may get its text after the script has ended, so this waits too. A Qt text
        // widget gives line breaks as "\n", unlike form.Text().
        QTRY_COMPARE(form.MemoOutput->toPlainText(), QStringLiteral("1\n2\n3"));
        QCOMPARE(form.OutputLineCount, 3);
    }

    void eventsEndWaitsAndTheTimerResumes()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->setText("wait(1000)\r\nprint \"a\"\r\nwait(0.6)\r\nprint \"b\"\r\n");
        form.ButRunClick();
        // State 2 is what the executor reports during a wait. Run is enabled then, although the
        // script is not finished, while a script that is computing keeps it disabled.
        QCOMPARE(ScriptExecutorState(), uint8_t(2));
        QVERIFY(form.ButRun->isEnabled());
        PostScriptEvent(seEndWait);
        QTRY_COMPARE(form.Text(), std::string("a"));
        // One event must end one wait: after "a" the script has to be held by its second wait and
        // not run through to "b".
        QCOMPARE(ScriptExecutorState(), uint8_t(2));
        // The 200 ms timer ends the short wait.
        QTRY_COMPARE_WITH_TIMEOUT(form.Text(), std::string("a\r\nb"), 10000);
        QVERIFY(!form.IsBusy());
    }

    void pauseHoldsTheScriptUntilReleased()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->setText("wait(0.7)\r\nprint \"after\"\r\n");
        form.ButRunClick();
        form.ButPauseClick();
        // The label shows at once, but the executor reaches ssPaused later, so the state below is
        // waited for and not compared directly.
        QVERIFY(form.LabPause->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ScriptExecutorState(), uint8_t(ssPaused), 10000);
        // The print behind the wait must not have run while the script is held.
        QCOMPARE(form.Text(), std::string());
        form.ButPauseClick();
        QTRY_COMPARE_WITH_TIMEOUT(form.Text(), std::string("after"), 10000);
        QVERIFY(!form.LabPause->isVisible());
    }

    void examplesAndTemplatesFillTheEditor()
    {
        TFormScript& form = *ScriptWindow();
        QAction* basic1 = FindAction(form.MenuMain, "Basic 1");
        QVERIFY(basic1 != nullptr);
        basic1->trigger();
        QVERIFY(form.SourceText().find("function Square(x)") != std::string::npos);
        form.ButRunClick();
        QTRY_VERIFY(!form.IsBusy());
        // Compares just the end of the output, so the example's earlier lines are free to change.
        QVERIFY2(form.Text().ends_with("10 100"), form.Text().c_str());

        FindAction(form.MenuMain, "Basic 3")->trigger();
        form.ButRunClick();
        QTRY_VERIFY(!form.IsBusy());
        QVERIFY2(form.Text().ends_with("5 25"), form.Text().c_str());

        // The answer has to be queued before the trigger, since the template asks for the folder
        // while it is being inserted.
        ui_->FolderAnswers.push_back(std::string("/data/m31"));
        FindAction(form.MenuMain, "Selected folder 1")->trigger();
        // The chosen folder gets a closing slash, so a script can append a file name to it.
        // text(0) includes the line break.
        QCOMPARE(form.MemoSource->text(0), QStringLiteral("folder = \"/data/m31/\"\r\n"));
    }

    void versionsKeepTypedTextBeforeAReplacement()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->clear();
        form.MemoSource->setFocus();
        QTest::keyClicks(form.MemoSource, "print 42");
        QVERIFY(form.EditedSinceSnapshot);
        FindAction(form.MenuMain, "Basic 2")->trigger();
        // The replacement first stores the typed text as the newest version, at index 0, and then
        // clears the flag, as nothing unsaved is left.
        QCOMPARE(form.Versions()[0], std::string("print 42"));
        QVERIFY(!form.EditedSinceSnapshot);
    }

    void scriptsAreFoundByLibraryNameFolderOrPath()
    {
        TFormScript& form = *ScriptWindow();
        // The result ends with a separator, so file names are appended to it directly.
        const std::string dir = GlobalOptions.ScriptDir();
        WriteScriptFile(dir + "folder.bas", "print \"from folder\"\r\n");
        WriteScriptFile(folder_.path().toStdString() + "/lib.bas", "print \"from library\"\r\n");
        GlobalOptions.Filters.ScriptName1 = "Flats";
        GlobalOptions.Filters.ScriptFile1 = folder_.path().toStdString() + "/lib.bas";
        // Library names match in any case: "FLATS" finds the entry "Flats" and runs the file set
        // for it.
        form.RunScriptByName("FLATS");
        QTRY_COMPARE(form.Text(), std::string("from library"));
        form.RunScriptByName("folder.bas");
        QTRY_COMPARE(form.Text(), std::string("from folder"));
        form.RunScriptByName("missing.bas");
        QCOMPARE(ui_->Boxes.back().Text, std::string("Script not found:\rmissing.bas"));
        // A script that is there in an encoding no reader takes says so.
        WriteScriptFile(dir + "wide.bas", std::string("\xFF\xFE\0\0p\0\0\0", 8));
        form.RunScriptByName("wide.bas");
        QCOMPARE(ui_->Boxes.back().Text, "Cannot read the encoding of the script:\r" + dir + "wide.bas");
        QVERIFY(!form.LoadLibraryScript(9));
        QCOMPARE(ui_->Boxes.back().Text, std::string("Script index not valid: #9"));
        // Puts the names from the options into the menu. A slot without a script keeps its
        // numbered caption and is disabled, a named one shows its name.
        form.UpdateLibraryMenu();
        QVERIFY(!FindAction(form.MenuLib, "Script 2")->isEnabled());
        QVERIFY(FindAction(form.MenuLib, "Flats")->isEnabled());
    }

    void theLastScriptIsKeptOnlyWhenLongerThanOneLine()
    {
        const std::string last = folder_.path().toStdString() + "/LastScriptOV90.txt";
        // An earlier test may have left this file in the shared folder, and it would pass for one
        // written by this test.
        std::remove(last.c_str());
        ScriptWindow()->MemoSource->setText("print 1");
        // Saving happens when the window is destroyed, so each half of the test destroys it and
        // then looks for the file.
        DestroyScriptWindow();
        QVERIFY(!QFile::exists(QString::fromStdString(last)));
        ShowScriptWindow(nullptr, false);
        ScriptWindow()->MemoSource->setText("print 1\r\nprint 2\r\n");
        DestroyScriptWindow();
        QVERIFY(QFile::exists(QString::fromStdString(last)));
        ShowScriptWindow(nullptr, false);
        // The new window has to read the script back with its "\r\n" breaks and final break
        // unchanged.
        QCOMPARE(ScriptWindow()->SourceText(), std::string("print 1\r\nprint 2\r\n"));
    }

    void theWindowGoesBelowItsReferenceForm()
    {
        // The window from init was placed without a reference form, so it is made anew to be
        // placed by one.
        DestroyScriptWindow();
        vcl::TForm camera;
        camera.setGeometry(100, 50, 640, 100);
        camera.show();
        ShowScriptWindow(&camera, false);
        TFormScript& form = *ScriptWindow();
        QCOMPARE(form.width(), camera.frameGeometry().width());
        QCOMPARE(form.x(), camera.frameGeometry().left());
        // Measured from the outer frame, so a title bar counts. With no frame around the form the
        // top is at 50 + 100 + 6 = 156.
        QCOMPARE(form.y(), camera.frameGeometry().top() + camera.frameGeometry().height() + 6);
        QVERIFY(form.isVisible());
    }

    void dropsLoadScriptsAndBeepAtOtherFiles()
    {
        TFormScript& form = *ScriptWindow();
        // The capitals check that the extension is recognised in any case.
        const std::string script = folder_.path().toStdString() + "/DROP.BAS";
        WriteScriptFile(script, "print \"dropped\"\r\n");
        // The event keeps only a pointer to the data, so both live in the same scope. The call
        // goes through QObject because QWidget makes event() protected.
        const auto drop = [&form](const std::string& file) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window: without a drag in progress the
            // application does not deliver a drop.
            static_cast<QObject&>(form).event(&event);
        };
        drop(script);
        QCOMPARE(form.SourceText(), std::string("print \"dropped\"\r\n"));
        // A drop loads the script but does not run it.
        QCOMPARE(form.Text(), std::string());
        // This file is never written, so the refusal cannot depend on its contents. The editor has
        // to keep the script loaded before.
        drop(folder_.path().toStdString() + "/m31.fit");
        QCOMPARE(ui_->Beeps, 1);
        QCOMPARE(form.SourceText(), std::string("print \"dropped\"\r\n"));
    }

    void ctrlPlusAndMinusStepTheFont()
    {
        TFormScript& form = *ScriptWindow();
        const double before = GlobalOptions.Fonts.ScriptSizeDelta;
        QTest::keyClick(form.MemoSource, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(GlobalOptions.Fonts.ScriptSizeDelta > before);
        QTest::keyClick(form.MemoSource, Qt::Key_0, Qt::ControlModifier);
        // Ctrl+0 sets the step to 0.5 and does not just take back the last change.
        QCOMPARE(GlobalOptions.Fonts.ScriptSizeDelta, 0.5);
    }

    // The script is drawn in the output pane's font, as high as its text, and
    // "Font +" of the window's menu makes both larger.
    void theScriptIsAsHighAsTheOutputAndFontPlusGrowsIt()
    {
        TFormScript& form = *ScriptWindow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.MemoSource->setText(QStringLiteral("print 1\r\n"));
        // The editor's text size in pixels, and the line's height.
        const auto editorPixels = [&form] {
            // Scintilla gives the size in hundredths of a point: 1050 is 10.5 points, which at 96
            // dpi makes 10.5 * 96 / 72 = 14 pixels.
            const double points =
                form.MemoSource->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, 0UL) / 100.0;
            return points * form.MemoSource->logicalDpiY() / 72.0;
        };
        const auto editorLine = [&form] {
            return static_cast<int>(form.MemoSource->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        };
        const auto outputPixels = [&form] { return form.MemoOutput->font().pixelSize(); };
        const auto sizes = [&] {
            return qPrintable(QString("editor %1 px, line %2; output %3 px")
                                  .arg(editorPixels())
                                  .arg(editorLine())
                                  .arg(outputPixels()));
        };
        const auto sameSize = [&] {
            // The output font has whole pixels and the editor's size has fractions, so up to half
            // a pixel of difference is allowed.
            return std::abs(editorPixels() - outputPixels()) < 0.5 && editorLine() >= outputPixels();
        };
        QVERIFY2(sameSize(), sizes());
        const int before = outputPixels();

        // Uses real clicks instead of trigger(), so opening the menu, hitting the entry and
        // closing the menu are tested as well.
        QTest::mouseClick(form.ButMenu, Qt::LeftButton);
        QTRY_VERIFY(form.MenuMain->isVisible());
        // The entry has to stand in the main menu itself, as its place is asked from MenuMain
        // below.
        QAction* fontPlus = FindAction(form.MenuMain, "Font +");
        QVERIFY(fontPlus != nullptr);
        QTest::mouseClick(form.MenuMain, Qt::LeftButton, {},
                          form.MenuMain->actionGeometry(fontPlus).center());
        QTRY_VERIFY(!form.MenuMain->isVisible());
        QVERIFY2(outputPixels() > before, sizes());
        QVERIFY2(sameSize(), sizes());
    }

    void theSharedEditorColoursTheScriptByTheTheme()
    {
        using Sci = QsciScintillaBase;
        TFormScript& form = *ScriptWindow();
        QVERIFY(form.MemoSource->Owner() == &form);
        // Byte offsets: "\u00e9" takes two, the string is at 5..7, "print" at
        // 11..15, the comment from 19.
        form.MemoSource->setText(QStringLiteral("\u00e9 = \"x\" : print 1 ' note\r\n"));
        form.MemoSource->Restyle();
        const auto foreAt = [&form](long offset) {
            // Takes two steps: the byte gives the number of its style, and the style gives the
            // colour.
            return StyleColor(form, Sci::SCI_STYLEGETFORE, StyleAt(form, offset));
        };
        const auto backAt = [&form](long offset) {
            return StyleColor(form, Sci::SCI_STYLEGETBACK, StyleAt(form, offset));
        };
        const vcl::TColor text = StyleColor(form, Sci::SCI_STYLEGETFORE, Sci::STYLE_DEFAULT);
        const vcl::TColor window = vcl::FromQColor(QApplication::palette().color(QPalette::Base));
        QCOMPARE(foreAt(3), text);
        // First and last bytes of the coloured words are checked together with plain neighbours,
        // such as the space at 10 before "print" at 11, so a range that is off by one is noticed.
        QCOMPARE(foreAt(5), vcl::TColor{0x9000E0});
        QCOMPARE(foreAt(7), vcl::TColor{0x9000E0});
        QCOMPARE(foreAt(10), text);
        QCOMPARE(foreAt(11), vcl::TColor{0xFF0000});
        QCOMPARE(foreAt(15), vcl::TColor{0xFF0000});
        QCOMPARE(foreAt(17), text);
        QCOMPARE(foreAt(19), vcl::TColor{0x0080C0});
        QCOMPARE(foreAt(24), vcl::TColor{0x0080C0});
        QCOMPARE(backAt(11), window);

        // Bold and a larger step reach the coloured words as well.
        const double step = GlobalOptions.Fonts.ScriptSizeDelta;
        // Set ahead of "Font +", whose trigger makes the editor take its font from the options
        // again.
        GlobalOptions.Fonts.ScriptBoldLight = true;
        FindAction(form.MenuMain, "Font +")->trigger();
        const unsigned long keyword = StyleAt(form, 11);
        // Style 0 serves as the measure: a keyword style must not keep the old size or weight when
        // the plain one changes.
        QCOMPARE(StyleColor(form, Sci::SCI_STYLEGETSIZEFRACTIONAL, keyword),
                 StyleColor(form, Sci::SCI_STYLEGETSIZEFRACTIONAL, 0));
        QVERIFY(form.MemoSource->EditorFont().bold());
        QCOMPARE(StyleColor(form, Sci::SCI_STYLEGETWEIGHT, keyword),
                 StyleColor(form, Sci::SCI_STYLEGETWEIGHT, 0));

        FindAction(form.MenuMain, "Dark theme")->trigger();
        QCOMPARE(foreAt(11), vcl::TColor{0xFFDC40});
        QCOMPARE(foreAt(5), vcl::TColor{0xC898FF});
        QCOMPARE(foreAt(19), vcl::TColor{0x7098A8});
        QCOMPARE(foreAt(3), vcl::TColor{0xEFEFEF});
        QCOMPARE(backAt(11), vcl::TColor{0x242424});
        QCOMPARE(StyleColor(form, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), vcl::TColor{0x242424});
        // The same entry switches back, and the keyword has to get its first colour again.
        FindAction(form.MenuMain, "Dark theme")->trigger();
        QCOMPARE(foreAt(11), vcl::TColor{0xFF0000});

        // The window's editor is among the editors the form turns dark.
        vcl::SetAllFormsEditorsDark(true);
        // This dark ground, 0x383838, differs from the 0x242424 of the window's own dark theme, so
        // the check tells the two settings apart.
        QCOMPARE(StyleColor(form, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), vcl::TColor{0x383838});
        QCOMPARE(backAt(11), vcl::TColor{0x383838});
        vcl::SetAllFormsEditorsDark(false);
        GlobalOptions.Fonts.ScriptBoldLight = false;
        GlobalOptions.Fonts.ScriptSizeDelta = step;
    }

    void theEditorTakesLatin1AndShowsUndoAndTheCaretWhenAsked()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->clear();
        form.MemoSource->setFocus();
        for (const QChar c : QStringLiteral("a\u00e9\u20acb")) {
            // The character travels in the event's text, so letters without a key of their own can
            // be typed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.MemoSource, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.MemoSource, &release);
        }
        // Four characters are typed and three stay: U+00E9 is part of Latin-1, the euro sign
        // U+20AC is not.
        QCOMPARE(form.MemoSource->text(), QStringLiteral("a\u00e9b"));
        form.ShowCaretPosition();
        // Line and column count from 1, so the caret behind three characters is at column 4.
        QCOMPARE(form.CaretText, QStringLiteral("  1 : 4  "));

        // The entries are enabled or disabled as the menu is about to show, so the signal alone
        // refreshes them without opening it.
        emit form.MenuMain->aboutToShow();
        QVERIFY(FindAction(form.MenuMain, "Undo")->isEnabled());
        QCOMPARE(FindAction(form.MenuMain, "Undo list")->isEnabled(), !form.Versions()[0].empty());
        // Replacing the typed text stores it as a version, which keeps "Undo list" enabled after
        // the editor's own undo steps are used up below.
        FindAction(form.MenuMain, "Basic 2")->trigger();
        form.MemoSource->setText(QString());
        while (form.MemoSource->isUndoAvailable())
            form.MemoSource->undo();
        emit form.MenuMain->aboutToShow();
        QVERIFY(!FindAction(form.MenuMain, "Undo")->isEnabled());
        QVERIFY(FindAction(form.MenuMain, "Undo list")->isEnabled());
    }

    void theSplitterShowsItsGripMarks()
    {
        TFormScript& form = *ScriptWindow();
        QSplitterHandle* handle = form.Splitter1->handle(1);
        // A fixed width puts the middle at x = 100, on which the pixel checks below depend.
        handle->resize(200, 6);
        const QImage image = handle->grab().toImage();
        const QColor face = vcl::ToQColor(vcl::SysColor(vcl::clBtnFace));
        int marked = 0;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, 2) != face) ++marked;
        // Five marks of two pixels each, around the middle.
        QCOMPARE(marked, 10);
        // Column 99 lies in the middle mark, column 20 well to the left of all five.
        QVERIFY(image.pixelColor(99, 2) != face);
        QCOMPARE(image.pixelColor(20, 2), face);
    }

    void theSupernovaExampleOpensTheCameraAndTelescopeWithDemoTargets()
    {
        std::unique_ptr<TDemoCamera> camera;
        // Stands in for the program's own maker and keeps the camera in this test. It refers to a
        // local variable, so it is taken out again at the end.
        FormGUIMainMaker() = [&camera] { camera = std::make_unique<TDemoCamera>(); };
        TFormScript& form = *ScriptWindow();
        FindAction(form.MenuMain, "Basic 1")->trigger();
        // An ordinary example must not open the camera window.
        QVERIFY(!camera);
        FindAction(form.MenuMain, "Supernova search")->trigger();
        QVERIFY(camera && camera->Telescope);
        QCOMPARE(camera->Telescope->DemoFills, 1);
        FormGUIMainMaker() = nullptr;
    }

private:
    // One folder serves all tests of the run, so files stay from test to test. A script of several
    // lines is saved by cleanup and shows up in the next window, which is why tests that depend on
    // the text set it first.
    QTemporaryDir folder_;
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
};

ORVETICA_GUI_TEST_MAIN(TestFormScript)
#include "tst_FormScript.moc"
