/*
 * Runs the macro definer through its modal command and checks how it fills, names, saves and
 * restores the macro slots. Run installs a hook that acts on the form while the command waits, so
 * the checks after Run see what the dialog left behind. The slots, the source history, the options
 * and the last page are global; init sets up the slots, options and page, and cleanup removes what
 * could reach the next test. Message boxes and file dialogs go to a recording service instead of
 * the screen.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMasterModalCommand.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/HistoryView.h"
#include "dialogs/MacroSlots.h"
#include "dialogs/fDeMacro.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ov;

class TestDefMacro : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    // One folder serves the whole class, so a macro file written by one test has to be removed
    // before the next.
    QTemporaryDir dir_;

    // Runs the definer through the command; Act answers it.
    static void Run(const std::function<void(TFormDefMacro&)>& act)
    {
        // The cast to a reference throws std::bad_cast if the command shows another form, so act
        // does not run on the wrong dialog.
        vcl::SetModalHook([act](vcl::TForm& form) { act(dynamic_cast<TFormDefMacro&>(form)); });
        TOVMasterModalCommand::DefineMacro();
        vcl::SetModalHook(nullptr);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        // The folder is set after the reset so that it stays in force, and it ends in a slash
        // because a file name is to follow.
        GlobalOptions.ConfigFolderCache = dir_.path().toStdString() + "/";
        vcl::SetUiServices(&ui_);
        ui_.Boxes.clear();
        CreateMacroSlots();
        MacrosChanged = false;
        MacroDefinerLastPage() = 1;
        InstallFormDefMacro();
    }
    void cleanup()
    {
        vcl::TFormFactory<IFormDefMacro>::Install(nullptr);
        MacroSourceHistory().reset();
        FreeMacroSlots();
        // The path is asked for while the options still point at the temporary folder. A file left
        // behind could fill the slots of the next test.
        QFile::remove(QString::fromStdString(MacroFilePath()));
        vcl::SetUiServices(nullptr);
    }

    void filterHistoryButtonAndCancelRestores()
    {
        test::TScriptedAskPrompts prompts;
        auto history = std::make_unique<THistoryList>();
        for (int32_t i = 0; i < 9; ++i)
            history->AddFilter(81, false);
        for (int32_t i = 0; i < 3; ++i)
            history->AddEvent(3, false, "e");
        // The history now belongs to the global holder, and cleanup releases it there.
        MacroSourceHistory() = std::move(history);
        Run([](TFormDefMacro& form) {
            QCOMPARE(form.LBFilters.ItemCount(), 107);
            QVERIFY(form.ButHistory.isVisibleTo(&form));
            // Nine filter entries and three events make 12 entries, of which 9 can become macro
            // steps.
            QCOMPARE(form.ButHistory.text(), QStringLiteral("Processing history (9/12)"));
            // The blanks around the word and its capitals check that the search trims its text and
            // ignores case.
            form.EdFilter.setText(QStringLiteral(" ROT "));
            QVERIFY(form.LBFilters.ItemCount() > 0);
            QVERIFY(form.LBFilters.ItemCount() < 107);
            for (int32_t i = 0; i < form.LBFilters.ItemCount(); ++i)
                QVERIFY(form.LBFilters.Item(i).contains(QStringLiteral("rot"), Qt::CaseInsensitive));
            form.EdFilter.setText(QString());
            QCOMPARE(form.LBFilters.ItemCount(), 107);
            form.ButHistoryClick();
            // The three events are left out; only the filter entries become steps.
            QCOMPARE(form.CurrentList().ItemCount(), 9);
            form.ButCa.Click();
        });
        // No macro file yet: Cancel still puts the empty slots back.
        QVERIFY(MacroSlots(1)->Empty());
        QVERIFY(!MacrosChanged);
    }

    // Save asks before replacing a macro file, about the name with the
    // ".mac" a typed name gets.
    void saveAsksBeforeReplacingAMacroFile()
    {
        // init clears the recorded boxes but not the file dialogs, so the test counts from what is
        // already there.
        const size_t before = ui_.FileDialogs.size();
        Run([](TFormDefMacro& form) {
            form.SaveClick();
            form.ButCa.Click();
        });
        QCOMPARE(ui_.FileDialogs.size(), before + 1);
        QVERIFY(ui_.FileDialogs.back().Save);
        const vcl::TFileDialogParams& asked = ui_.FileDialogs.back().Params;
        QVERIFY(asked.OverwritePrompt);
        QCOMPARE(vcl::TypedNameExtension(asked, asked.FilterIndex), std::string("mac"));
    }

    void okRefusesTheDefaultNameAndStoresNames()
    {
        test::TScriptedAskPrompts prompts;
        // This answers the parameter question that the double click below brings up; the 30 must
        // end up in the stored step.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({30}));
        int32_t pageAtOk = 0;
        Run([&pageAtOk](TFormDefMacro& form) {
            // Pages and edits count from 0, slots and default names from 1, so page 2 belongs to
            // slot 3 and to "Macro 3".
            form.PageMacro.SetActivePageIndex(2);
            form.EdFilter.setText(QString());
            int32_t row = -1;
            // The row is found by the filter kind stored with the item, so the test does not
            // depend on the order of the list.
            for (int32_t i = 0; i < form.LBFilters.ItemCount(); ++i)
                if (form.LBFilters.item(i)->data(Qt::UserRole).toInt() == 81) row = i;
            QVERIFY(row >= 0);
            form.LBFilters.SetItemIndex(row);
            form.LBFiltersDblClick();
            QCOMPARE(form.CurrentList().ItemCount(), 1);
            // The default name is a hint, not a name the dialog would refuse.
            QCOMPARE(form.Edits[2]->text(), QString());
            QCOMPARE(form.Edits[2]->placeholderText(), QStringLiteral("Macro 3"));
            // The slot has a step but no name, so OK shows a message and the dialog stays open.
            form.ButOkClick();
            QVERIFY(form.isVisible());
            // Typed in by hand it is still refused.
            form.Edits[2]->setText(QStringLiteral("Macro 3"));
            form.ButOkClick();
            QVERIFY(form.isVisible());
            form.Edits[2]->setText(QStringLiteral("Rotate"));
            // The page is noted just before the OK that is accepted, to be compared with the one
            // the definer remembers.
            pageAtOk = form.CurrentSlot();
            form.ButOkClick();
        });
        // One box came from the empty name and one from the default name; the last OK added none.
        QCOMPARE(ui_.Boxes.size(), size_t(2));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Macro"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Please choose a name for the Macro."));
        QCOMPARE(GlobalOptions.Filters.Macro3, std::string("Rotate"));
        // Slot 1 has no steps and keeps its default name without a refusal.
        QCOMPARE(GlobalOptions.Filters.Macro1, std::string("Macro 1"));
        QCOMPARE(MacroSlots(3)->Count(), size_t(1));
        QCOMPARE(MacroSlots(3)->Step(0).GetParam(1), 30.0);
        QVERIFY(!MacrosChanged); // saved
        QCOMPARE(MacroDefinerLastPage(), pageAtOk);
    }

    void fullSlotRefusesDropsButMoves()
    {
        for (int32_t i = 0; i < 99; ++i) {
            auto step = std::make_unique<TIPFilter>(81);
            step->Clear();
            // The parameter holds the position of the step, so a moved step can be recognised
            // later.
            step->SetParam(1, i);
            MacroSlots(1)->Add(std::move(step));
        }
        Run([](TFormDefMacro& form) {
            QCOMPARE(form.CurrentList().ItemCount(), 99);
            form.LBFilters.SetItemIndex(0);
            form.LBFiltersDblClick();
            // The slot is full with 99 steps, so the double click adds nothing.
            QCOMPARE(form.CurrentList().ItemCount(), 99);
            form.CurrentList().SetItemIndex(0);
            // A drop from the list onto itself is a move, which is still allowed in a full slot;
            // the row -1 stands for the end.
            form.DropOnList(&form.CurrentList(), -1);
            QCOMPARE(MacroSlots(1)->Step(98).GetParam(1), 0.0);
            // The selection follows the moved step to its new place.
            QCOMPARE(form.CurrentList().ItemIndex(), 98);
            form.ButCa.Click();
        });
        // Cancel undoes the move as well, so the first step is the one numbered 0 again.
        QCOMPARE(MacroSlots(1)->Step(0).GetParam(1), 0.0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestDefMacro)

#include "tst_fDeMacro.moc"
