/*
 * Drives the script window's modal dialogs without a user. Each test sets a modal hook, then calls
 * the function that opens a dialog; the hook receives the open form, fills in its controls and
 * presses a button, and the test checks the returned result and the global options afterwards. The
 * recorded service object keeps the message boxes, so a refusal can be read back from its list.
 */
#include "gui/support/GuiTestMain.h"

#include "ScriptWindowTestSupport.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/ScriptEvents.h"
#include "script/fLibScript.h"
#include "script/fMonoFonts.h"
#include "script/fScript.h"
#include "script/fScriptInput.h"
#include "ui/QKButton.h"
#include "vcl/RecordingUiServices.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace ov;

// The library and font dialogs of the script window.
class TestScriptDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        test::UseScriptTestFolders(folder_.path());
        vcl::SetUiServices(&ui_);
    }
    void cleanup()
    {
        // The hooks hold references to locals of the test that set them, so the hook must not
        // outlive that test.
        vcl::SetModalHook(nullptr);
        DestroyScriptWindow();
        DestroyLibScriptDialog();
        DestroyMonoFontsDialog();
        ScriptWindowShower() = nullptr;
        vcl::SetUiServices(nullptr);
    }

    void aLibrarySlotWithAFileNeedsAName()
    {
        int shown = 0;
        // A failing check in here returns from the hook only; the checks after the dialog call
        // still run. The reference cast throws if a form of another type arrives.
        vcl::SetModalHook([&shown, this](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormLibScript&>(form);
            ++shown;
            dialog.EdFile[2]->SetText("/scripts/flats.bas");
            dialog.EdName[2]->SetText("Script 3");
            dialog.ButOk.Click();
            // The refused OK leaves the result at mrNone, so the dialog is still open, and nothing
            // has reached the options yet. The same dialog then takes the corrected name, which is
            // why the hook is counted once.
            QCOMPARE(dialog.ModalResult(), vcl::mrNone);
            QCOMPARE(ui_.Boxes.back().Caption, std::string("Macro"));
            QCOMPARE(ui_.Boxes.back().Text, std::string("Please choose a name for the Script."));
            QCOMPARE(GlobalOptions.Filters.ScriptFile3, std::string());
            dialog.EdName[2]->SetText("Flats");
            // The edit arrays count from 0 and the options from 1: index 4 is ScriptName5, index 2
            // is ScriptName3 and ScriptFile3.
            dialog.EdName[4]->SetText("Forgotten");
            dialog.ButOk.Click();
        });
        QCOMPARE(ShowLibScriptDialog(), vcl::mrOk);
        QCOMPARE(shown, 1);
        QCOMPARE(GlobalOptions.Filters.ScriptName3, std::string("Flats"));
        QCOMPARE(GlobalOptions.Filters.ScriptFile3, std::string("/scripts/flats.bas"));
        // A slot without file takes its default name back.
        QCOMPARE(GlobalOptions.Filters.ScriptName5, std::string("Script 5"));
    }

    void theLibraryMenuFollowsTheDialog()
    {
        InstallScriptWindow();
        ShowScriptWindow(nullptr, false);
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormLibScript&>(form);
            dialog.EdFile[0]->SetText("/scripts/darks.bas");
            dialog.EdName[0]->SetText("Darks");
            dialog.ButOk.Click();
        });
        QAction* configure = ScriptWindow()->MenuLib->actions().at(0);
        configure->trigger();
        // Fetched from the menu again after the dialog closed, so the check does not depend on an
        // action from before the change. The first library slot is at index 2, behind the
        // configure entry at 0.
        QAction* first = ScriptWindow()->MenuLib->actions().at(2);
        QCOMPARE(first->text(), QStringLiteral("Darks"));
        QVERIFY(first->isEnabled());
    }

    void theFontDialogReturnsTheChoice()
    {
        TFormMonoFonts::TChoice choice{"No Such Font", "", 1.5, true, false};
        bool shown = false;
        vcl::SetModalHook([&shown](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormMonoFonts&>(form);
            shown = true;
            // An unknown font selects the first of the list.
            QCOMPARE(dialog.CBLight.ItemIndex(), 0);
            QVERIFY(dialog.CBLight.count() >= 2);
            // The size shown is a base of 10 plus the delta: 10 + 1.5 = 11.5. Left unedited, it
            // comes back as the delta 1.5.
            QCOMPARE(dialog.EdSize.GetValue(), 11.5);
            QVERIFY(dialog.ButBoldLight.isChecked());
            QVERIFY(dialog.PreviewDark);
            dialog.CBDark.SetItemIndex(1);
            // BoldDark came in as false, so one click turns it on.
            dialog.ButBoldDark.click();
            dialog.ButOK.Click();
        });
        QCOMPARE(ShowMonoFontsDialog(true, choice), vcl::mrOk);
        QVERIFY(shown);
        QCOMPARE(choice.SizeDelta, 1.5);
        QVERIFY(choice.BoldDark);
        QVERIFY(!choice.Dark.empty());
        // The hook never touched the light font, yet the unknown name is replaced by the list
        // entry the dialog had fallen back to.
        QVERIFY(choice.Light != "No Such Font");
    }

    void theButtonChoiceGivesTheCaptionOrNothing()
    {
        QSize size;
        vcl::SetModalHook([&size](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormScriptInput&>(form);
            size = dialog.size();
            // Five captions use the buttons 0 to 4, so 4 is the last one shown and 5 stays hidden.
            QVERIFY(dialog.Buttons[4]->isVisibleTo(&dialog));
            QVERIFY(!dialog.Buttons[5]->isVisibleTo(&dialog));
            dialog.Buttons[4]->Click();
        });
        QCOMPARE(InputButtonDialog("Which filter?", {"L", "R", "G", "B", "Ha"}), std::string("Ha"));
        // Two rows: the width follows the fourth button, the height the second row.
        QCOMPARE(size, QSize(485, 165));

        vcl::SetModalHook([](vcl::TForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
        // Escape and an empty caption list both give the empty string, so a caller cannot tell
        // them apart by the result.
        QCOMPARE(InputButtonDialog("Go on?", {"Yes", "No"}), std::string());
        QCOMPARE(InputButtonDialog("Nothing", {}), std::string());
    }

private:
    QTemporaryDir folder_;
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestScriptDialogs)
#include "tst_ScriptDialogs.moc"
