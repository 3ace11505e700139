/*
 * Drives the annotation editor through its controls and handlers and checks the annotations,
 * titles and menus that result. A test opens a blank document in the fake frame, adds annotations
 * straight to it, then lets ShownEditor switch the edit mode and hand over the active form.
 * Refresh carries an annotation's values into the controls; edits in a focused control go back to
 * the selected annotations. The form and its factory are global, so init installs the factory and
 * cleanup removes both for each test.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/uAnnotate.h"
#include "tools/fAnnotate.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace ov;

class TestAnnotate : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;

    // Gives null when no view can be made. On success release() drops ownership, and the tests use
    // the plain pointer without deleting it.
    TAstroDocument* Open()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(400, 300, false, true);
        if (!document->CreateView(0, false)) return nullptr;
        fixture_.Frame->Add(document->View);
        return document.release();
    }
    // The reference is taken before the pointer is moved; the heap object keeps its address, so
    // callers can go on changing the annotation inside the list. The text follows x1: 100 gives "M
    // 100".
    static TAnnotation& Add(TAstroDocument& doc, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        auto a = std::make_unique<TAnnotation>();
        a->Rect = {x1, y1, x2, y2};
        a->Text = "M " + std::to_string(x1);
        TAnnotation& ref = *a;
        doc.Annotations->Add(std::move(a));
        return ref;
    }
    // Null stands for a form of another type or a window that did not become active in time.
    // Activity matters because setFocus gives a control the keyboard focus only in an active
    // window, and the editor takes values as edits only while a control has the focus.
    static TFormAnnotate* ShownEditor()
    {
        SetEditMode(2);
        auto* editor = dynamic_cast<TFormAnnotate*>(FormAnnotate());
        if (editor == nullptr) return nullptr;
        editor->activateWindow();
        if (!QTest::qWaitForWindowActive(editor)) return nullptr;
        return editor;
    }

private slots:
    void init()
    {
        fixture_.Init();
        InstallFormAnnotate();
    }
    void cleanup()
    {
        // The form goes first, while the fixture it was used with is still set up; deleting a null
        // pointer does nothing.
        delete dynamic_cast<TFormAnnotate*>(FormAnnotate());
        SetAnnotationEditorFactory(nullptr);
        fixture_.Cleanup();
    }

    // A save that cannot be written (here the file-size limit fails it as a
    // full disk would; a read-only folder does not stop the root user the
    // tests may run as) beeps and leaves the old file whole.
    void aFailedSaveBeepsAndKeepsTheOldFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = folder.filePath("kept.ann").toStdString();
        TAstroDocument* doc = Open();
        Add(*doc, 10, 10, 40, 40);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        fixture_.Ui->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path}});
        editor->SaveAll1.Click();
        QCOMPARE(fixture_.Ui->Beeps, 0);
        const auto read = [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const std::string good = read();
        QVERIFY(good.find("Orvetica annotations file") != std::string::npos);

        // The added text alone is 400 * 100 = 40000 bytes, well past the 4096 that the limit below
        // allows.
        for (int32_t i = 0; i < 400; ++i)
            Add(*doc, 10 + i, 10, 40 + i, 40).Text = std::string(100, 'x');
        // The default action of SIGXFSZ would end the process; with the signal ignored, the write
        // fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit changes, so the process may raise it back to the old value.
        rlimit limited = old;
        limited.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        fixture_.Ui->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path}});
        editor->SaveAll1.Click();
        // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
        // later tests limited.
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(fixture_.Ui->Beeps, 1);
        QCOMPARE(read(), good);
    }

    // Both saves ask before replacing a file, about the name with the
    // ".ann" a typed name gets.
    void savesAskBeforeReplacingAnAnnotationFile()
    {
        TAstroDocument* doc = Open();
        Add(*doc, 10, 10, 40, 40);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        for (vcl::TMenuItem* save : {&editor->Save1, &editor->SaveAll1}) {
            // No answer is queued here, because only the recorded dialog parameters matter.
            save->Click();
            QVERIFY(fixture_.Ui->FileDialogs.back().Save);
            const vcl::TFileDialogParams& asked = fixture_.Ui->FileDialogs.back().Params;
            QVERIFY(asked.OverwritePrompt);
            QCOMPARE(vcl::TypedNameExtension(asked, asked.FilterIndex), std::string("ann"));
        }
        QCOMPARE(fixture_.Ui->FileDialogs.size(), size_t(2));
    }

    void refreshFillsTheControlsAndClosingLeavesTheMode()
    {
        TAstroDocument* doc = Open();
        TAnnotation& a = Add(*doc, 100, 100, 199, 160);
        a.Kind = akArrow;
        a.TextSize = 17;
        a.TextStyle = 2;
        a.SetSelected(true);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        editor->Refresh(&a);
        QCOMPARE(editor->EdFontSize.GetIntValue(), 17);
        // TextStyle 2 means italic without bold.
        QVERIFY(editor->ButI.Down() && !editor->ButB.Down());
        QCOMPARE(editor->CBKind.ItemIndex(), 2);
        QCOMPARE(editor->GBCenter.title(), QStringLiteral("Base X-Y"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Annotation #1  -  Selected 1/1"));
        QCOMPARE(editor->Engine.DefaultText, std::string("M 100"));
        QVERIFY(editor->CBLogoFileName.isHidden());
        editor->Refresh(nullptr);
        QVERIFY(!editor->ButDelete.isEnabled());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Annotations"));
        editor->close();
        QCOMPARE(GlobalOptions.EditMode, uint8_t{0});
    }

    void severalSelectedTakeOnlyTheFontSize()
    {
        TAstroDocument* doc = Open();
        TAnnotation& a = Add(*doc, 10, 10, 40, 40);
        TAnnotation& b = Add(*doc, 60, 60, 90, 90);
        TAnnotation& c = Add(*doc, 120, 120, 150, 150);
        for (TAnnotation* x : {&a, &b, &c})
            x->SetSelected(true);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        editor->Refresh(&c);
        editor->EdFontSize.setFocus();
        // A value set in the focused control counts as typed and goes to all three selected
        // annotations, while their texts and rectangles stay their own.
        editor->EdFontSize.SetValue(24);
        for (TAnnotation* x : {&a, &b, &c})
            QCOMPARE(x->TextSize, 24);
        QCOMPARE(a.Text, std::string("M 10"));
        QCOMPARE(b.Rect.x1, 60);
        // A change the editor makes itself (no focus) changes nothing.
        editor->EdWidth.SetValue(9);
        QCOMPARE(a.FigureWidth, 2);
    }

    void centreAndSizeEditsSetTheRectangle()
    {
        TAstroDocument* doc = Open();
        TAnnotation& a = Add(*doc, 10, 10, 40, 40);
        a.SetSelected(true);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        editor->Refresh(&a);
        editor->EdSX.setFocus();
        // Both ends belong to the rectangle: size 100 about centre 150 gives 100 to 199, and 199 -
        // 100 + 1 = 100.
        editor->EdSX.SetValue(100);
        editor->EdCX.setFocus();
        editor->EdCX.SetValue(150);
        QCOMPARE(a.Rect.x1, 100);
        QCOMPARE(a.Rect.x2, 199);
        QCOMPARE(editor->EdX2.GetIntValue(), 199);
        QVERIFY(doc->AnnotationsModified());
    }

    void sizeButtonRepeatsFromTheFourthTick()
    {
        TAstroDocument* doc = Open();
        TAnnotation& a = Add(*doc, 100, 100, 119, 119);
        a.SetSelected(true);
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        editor->Refresh(&a);
        editor->ButSizePlus.setFocus();
        // The press itself moves the edge one step, from 100 to 99. Ticks 1 to 3 are the delay,
        // then ticks 4 and 5 give 98 and 97. The tick handler is called directly, so the test does
        // not wait for real time.
        editor->SizeButtonDown(1);
        QCOMPARE(a.Rect.x1, 99);
        QVERIFY(editor->Timer1.Enabled());
        for (int32_t tick = 1; tick <= 3; ++tick)
            editor->Timer1Timer();
        QCOMPARE(a.Rect.x1, 99);
        editor->Timer1Timer();
        QCOMPARE(a.Rect.x1, 98);
        editor->Timer1Timer();
        QCOMPARE(a.Rect.x1, 97);
        editor->SizeButtonUp();
        QVERIFY(!editor->Timer1.Enabled());
    }

    void menuStatesFollowTheDocument()
    {
        TAstroDocument* doc = Open();
        TFormAnnotate* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        // The popup handler brings the menu items up to date, so it is called again before each
        // reading of their states.
        editor->PopMenuPopup();
        QVERIFY(!editor->SaveAll1.Enabled() && !editor->Paste1.Enabled() && !editor->Undelete1.Enabled());
        TAnnotation& a = Add(*doc, 10, 10, 40, 40);
        a.SetSelected(true);
        editor->UpdateButtons(true, doc);
        QVERIFY(editor->ButDelete.isEnabled());
        editor->Copy1.OnClick(nullptr);
        editor->PopMenuPopup();
        QVERIFY(editor->SaveAll1.Enabled() && editor->Paste1.Enabled() && editor->Copy1.Enabled());
        editor->ButDelete.Click();
        QCOMPARE(doc->Annotations->Count(), 0);
        editor->PopMenuPopup();
        QVERIFY(editor->Undelete1.Enabled());
        editor->Undelete1.OnClick(nullptr);
        QCOMPARE(doc->Annotations->Count(), 1);
    }
};

ORVETICA_GUI_TEST_MAIN(TestAnnotate)
#include "tst_fAnnotate.moc"
