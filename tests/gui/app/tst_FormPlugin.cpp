/*
 * Loads a plug-in library, lets it open its dialog through PluginCallback, and checks what is left
 * afterwards in the image, the undo levels, the history and the plug-in's own call log. The
 * library is scanned once and its module number serves the whole run, while services, frame and
 * dialog set are new for each test. Some tests run the plug-in on an open document; others call
 * PluginCallback directly, with no run behind the dialog. Showing a dialog blocks, so the hook
 * that answers it is set before the call and removed after it.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/plugins/ImagePlugins.h"
#include "app/plugins/PluginCallback.h"
#include "app/plugins/fPlugin.h"
#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "plugins/FakeImagePluginLog.h"
#include "ui/TNumEdit.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TComboBox.h"
#include "vcl/UiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

using namespace ov;
using namespace ov::vcl;

namespace {

// The callback takes its arguments as integers, so a text travels as its address. Nothing is
// copied here, and the text must live at least until the call returns.
int64_t TextArg(const char* text)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(text));
}

// The dialog plug-in run from its menu item through the real host callback
// on a document of 10s: its dialog "Offset" adds its first value to the
// image (or subtracts it in list mode 2), reading the undo image.
class TestFormPlugin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;
    // Renewed for each test, because a dialog can still be found by its name after it has closed,
    // with its rows and values.
    std::unique_ptr<TPluginDialogs> dialogs_;
    // Holds the copied library, so it lives as long as the test object and not just for one test.
    QTemporaryDir folder_;
    int32_t module_ = 0;

    // A 4 x 3 image of 10s, so an offset can be read straight from a pixel: 15 means 5 was added.
    // If the view cannot be made, the document is freed and null comes back.
    TAstroDocument* Open()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(4, 3, false, true);
        document->Image->Fill(10.0f);
        document->FilePath = "/data/m31.fit";
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // Runs the plug-in; Act answers its dialog once shown.
    void RunWithDialog(const std::function<void(TFormPlugin&)>& act)
    {
        SetModalHook([&](TForm& shown) {
            auto* dialog = dynamic_cast<TFormPlugin*>(&shown);
            QVERIFY(dialog != nullptr);
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            act(*dialog);
            // An Act that leaves the dialog open would keep the modal call from returning, so it
            // is cancelled here. The second run in the test of reused names ends this way.
            if (dialog->isVisible()) dialog->SetModalResult(mrCancel);
        });
        RunImagePlugin(module_, "Fake plug-in ");
        // The hook holds a reference to Act and has to go before this method returns.
        SetModalHook(nullptr);
    }

    // The first number field is the offset, the first of the plug-in's four rows.
    static TNumEdit& NumberRow(TFormPlugin& dialog) { return *dialog.findChildren<TNumEdit*>().at(0); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        const QString copy = folder_.path() + "/p64i_dialog.so";
        QVERIFY(QFile::copy(ORVETICA_TEST_FAKE_IMAGE_DIALOG, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        const TImagePluginScan scan =
            ScanImagePlugins(folder_.path().toStdString() + "/", &PluginCallback, 1);
        // QCOMPARE leaves the function on a mismatch, so the first item is read only if the scan
        // found exactly one plug-in.
        QCOMPARE(static_cast<int>(scan.Items.size()), 1);
        module_ = scan.Items[0].Module;
    }
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetPluginCallback();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        dialogs_ = std::make_unique<TPluginDialogs>();
        // The library stays loaded from one test to the next. Its state is reset here because the
        // tests read its call log, and one of them counts the calls in it.
        test::ResetFakeImagePlugin(module_);
    }
    void cleanup()
    {
        // The dialogs go first, while the commands, the frame and the services are still there.
        dialogs_.reset();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        SetUiServices(nullptr);
    }

    void cancelAfterTwoPreviewsLeavesTheImageAsBefore()
    {
        TAstroDocument* document = Open();
        RunWithDialog([&](TFormPlugin& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("Offset"));
            QCOMPARE(dialog.RowCount(), 4);
            QVERIFY(dialog.HelpEnabled());
            QVERIFY(dialog.ButPreview.isEnabled());
            QVERIFY(dialog.ButRealtime.isVisible());
            QVERIFY(!dialog.ButCompare.isVisible());
            // One value for each row, separated by carriage returns: the number 5, list entry 1,
            // 0, and the text in quotes.
            QCOMPARE(dialog.ValuesText(), std::string("5\r1\r0\r\"hello\""));
            // The first tick while shown tells the plug-in of its list row.
            QVERIFY(dialog.Timer1.Enabled());
            dialog.Timer1Timer();
            QVERIFY(!dialog.Timer1.Enabled());
            dialog.ButPreview.Click();
            QCOMPARE(document->Image->GetPixelGray(1, 1), 15.0f);
            QVERIFY(dialog.ButCompare.isVisible());
            // Row 1 of the combo box is entry 2 for the plug-in, since list values count from 1.
            // The preview then subtracts: 10 - 5 = 5. Had it worked on the first preview's 15, the
            // pixel would be back at 10.
            static_cast<TComboBox*>(dialog.findChildren<TComboBox*>().at(0))->SetItemIndex(1);
            dialog.ButPreview.Click();
            QCOMPARE(document->Image->GetPixelGray(1, 1), 5.0f);
            dialog.ButCa.Click();
        });
        // Cancel restores the pixels and leaves neither an undo level nor a history entry, though
        // two previews were run.
        QCOMPARE(document->Image->GetPixelGray(1, 1), 10.0f);
        QCOMPARE(document->UndoLevelCount(), 0);
        QCOMPARE(document->History().Count(), 0);
        const std::string calls = test::FakeImagePluginCalls(module_);
        // The calls must stand next to each other in the log. This shows that the timer reported
        // row 2, the list, before the first preview, and that no further processing came between
        // the second preview and the end.
        QVERIFY2(calls.find("event(2) process(5,1) process(5,2) shown(0)") != std::string::npos,
                 calls.c_str());
    }

    void okWithoutPreviewRunsOneAndKeepsTheResult()
    {
        TAstroDocument* document = Open();
        // Clears the flag, so that finding it set later is due to OK.
        document->SetModified(false);
        RunWithDialog([&](TFormPlugin& dialog) {
            NumberRow(dialog).SetValue(7);
            dialog.ButOK.Click();
        });
        QCOMPARE(document->Image->GetPixelGray(0, 0), 17.0f);
        QCOMPARE(document->UndoLevelCount(), 1);
        QVERIFY(document->IsModified());
        QCOMPARE(document->History().Count(), 1);
        QCOMPARE(document->History().GetItem(0)->Kind, kHistoryKindPlugin);
        QCOMPARE(document->History().GetItem(0)->Text, std::string("Offset"));
        const std::string calls = test::FakeImagePluginCalls(module_);
        QVERIFY2(calls.ends_with("process(7,1) shown(0)"), calls.c_str());
        // The first and the last match are the same one, so the image was processed exactly once.
        QCOMPARE(calls.find("process("), calls.rfind("process("));
    }

    void aReusedNameKeepsItsRowsAndValues()
    {
        Open();
        RunWithDialog([&](TFormPlugin& dialog) {
            NumberRow(dialog).SetValue(9);
            dialog.ButCa.Click();
        });
        // The name is found whatever its case; the plug-in calls it "Offset".
        TFormPlugin* first = FindPluginDialog("OFFSET", false);
        QVERIFY(first != nullptr);
        RunWithDialog([&](TFormPlugin& dialog) {
            QCOMPARE(&dialog, first);
            QCOMPARE(dialog.RowCount(), 4);
            // The 9 was typed into a dialog that was then cancelled, and it is still there: the
            // values belong to the dialog, not to an accepted answer.
            QCOMPARE(NumberRow(dialog).GetValue(), 9.0);
        });
        // Describes a single row under a name already in use. The dialog keeps its four rows and
        // ignores this text.
        const std::string description = "\"Only\" BOOLEAN 1";
        SetModalHook([](TForm& shown) {
            auto& dialog = dynamic_cast<TFormPlugin&>(shown);
            QVERIFY(!dialog.ButPreview.isEnabled());
            dialog.ButOK.Click();
        });
        // Without a run behind it the dialog is a plain one: OK answers 1.
        QCOMPARE(PluginCallback(AC_SHOWDIALOG, TextArg("offset"), TextArg(description.c_str()), 0),
                 int64_t(1));
        SetModalHook(nullptr);
        QCOMPARE(first->RowCount(), 4);
    }

    void plainDialogAnswersOkAndItsValues()
    {
        // One line for each row, with its name, its type and its values. The list has three
        // entries but asks for number 7, which is limited to 3, as read back below.
        const char* description = "\"Name\" STRING \"M 31\"\n\"Method\" LIST \"Fast\" \"Slow\" \"Best\" 7\n"
                                  "\"Sigma\" NUMBER 1.5 0.1 10 0.1";
        SetModalHook([](TForm& shown) { dynamic_cast<TFormPlugin&>(shown).ButOK.Click(); });
        QCOMPARE(PluginCallback(AC_SHOWDIALOG, TextArg("Plain"), TextArg(description), 1), int64_t(1));
        SetModalHook(nullptr);
        const auto param = [](int32_t row) {
            return PluginCallback(AC_GETDIALOGPARAM, TextArg("plain"), row, 0);
        };
        // The answer is an address, to be read as characters for a text row and as a double for
        // list and number rows.
        QCOMPARE(std::string(reinterpret_cast<const char*>(param(1))), std::string("M 31"));
        QCOMPARE(*reinterpret_cast<const double*>(param(2)), 3.0);
        QCOMPARE(*reinterpret_cast<const double*>(param(3)), 1.5);
        // Rows count from 1, so 0 is outside the range, and so is 11. Both give 0 without a box,
        // whereas an unknown dialog name gives 0 and a box.
        QCOMPARE(param(0), int64_t(0));
        QCOMPARE(param(11), int64_t(0));
        QVERIFY(ui_->Boxes.empty());
        QCOMPARE(PluginCallback(AC_GETDIALOGPARAM, TextArg("nobody"), 1, 0), int64_t(0));
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
        // Enabling answers 0 whatever it did.
        QCOMPARE(PluginCallback(AC_ENABLEDIALOGPARAM, TextArg("Plain"), 2, 0), int64_t(0));
        QCOMPARE(PluginCallback(AC_ENABLEDIALOGPARAM, TextArg("Plain"), 12, 0), int64_t(0));
    }

    // The help file may lie in a folder inside the program folder; a name
    // that an absolute path, a ".." or a link leads out of it gets the box,
    // even where the file it names exists.
    void helpOpensAFileOfTheProgramFolderOnly()
    {
        QTemporaryDir root;
        const QString program = root.path() + "/program";
        QVERIFY(QDir().mkpath(program + "/docs/sub"));
        QVERIFY(QDir().mkpath(root.path() + "/outside"));
        // An absolute name would also name this file if it were taken as
        // relative to the program folder.
        QVERIFY(QDir().mkpath(program + root.path()));
        // Ends in a slash, because the expected URLs are made by simply appending the name.
        GlobalOptions.ProgramFolder = program.toStdString() + "/";
        const auto touch = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        for (const QString& file :
             {program + "/guide.pdf", program + "/guide.doc", program + "/docs/guide.pdf",
              program + "/docs/sub/guide.htm", root.path() + "/guide.pdf", root.path() + "/outside/guide.pdf",
              program + root.path() + "/guide.pdf"})
            QVERIFY(touch(file));
        // The first two links lead to targets outside the program folder, a file and a folder. The
        // third points to a file inside it, so it must still open.
        QVERIFY(QFile::link(root.path() + "/guide.pdf", program + "/linked.pdf"));
        QVERIFY(QFile::link(root.path() + "/outside", program + "/linkdir"));
        QVERIFY(QFile::link(program + "/docs/guide.pdf", program + "/alias.pdf"));
        const std::string absolute = root.path().toStdString() + "/guide.pdf";
        struct Case
        {
            std::string Name;
            bool Opened; // false: the box
        };
        // guide.doc exists but gets the box, while the pdf and htm files open. A ".." by itself is
        // no reason to refuse: "docs/../guide.pdf" ends up inside the folder,
        // "docs/../../guide.pdf" does not.
        const Case cases[] = {
            {"guide.pdf", true},      {"missing.pdf", false},       {"guide.doc", false},
            {"docs/guide.pdf", true}, {"docs/sub/guide.htm", true}, {"docs/../guide.pdf", true},
            {"alias.pdf", true},      {"../guide.pdf", false},      {"docs/../../guide.pdf", false},
            {absolute, false},        {"linked.pdf", false},        {"linkdir/guide.pdf", false},
        };
        int n = 0;
        for (const Case& c : cases) {
            // Each case needs a name of its own, because a dialog whose name is reused keeps its
            // old rows and with them the help file of the case before.
            const std::string name = "Help" + std::to_string(n++);
            const std::string line = "\"" + c.Name + "\" HELP";
            ui_->Boxes.clear();
            ui_->OpenedUrls.clear();
            SetModalHook([](TForm& shown) {
                auto& dialog = dynamic_cast<TFormPlugin&>(shown);
                QVERIFY(dialog.HelpEnabled());
                dialog.ButPlugHelp.Click();
                dialog.ButCa.Click();
            });
            PluginCallback(AC_SHOWDIALOG, TextArg(name.c_str()), TextArg(line.c_str()), 0);
            SetModalHook(nullptr);
            if (c.Opened) {
                QVERIFY2(ui_->OpenedUrls.size() == 1 && ui_->Boxes.empty(), c.Name.c_str());
                // The URL is the folder plus the name as written, so "docs/../guide.pdf" is opened
                // with its dots and a link under its own name.
                QCOMPARE(ui_->OpenedUrls[0], GlobalOptions.ProgramFolder + c.Name);
            } else {
                QVERIFY2(ui_->OpenedUrls.empty(), c.Name.c_str());
                QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
                QCOMPARE(ui_->Boxes[0].Caption, std::string("Plugin"));
                QCOMPARE(ui_->Boxes[0].Text, "File: " + c.Name + " not found.");
            }
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormPlugin)
#include "tst_FormPlugin.moc"
