/*
 * Opens the real main window with a FITS image, puts a History window beside it and checks that
 * the two stay together. The order matters: the image must be open and its history must have an
 * entry before the window is asked for, and the window must be pinned before it can follow or roll
 * up. Moves and visibility changes are awaited with QTRY checks, since a real window system
 * reports them later than the call that asked for them.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/SingleInstance.h"
#include "base/options/TOVOptions.h"
#include "dialogs/fHistory.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormHistory.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

using namespace ov;
using namespace ov::vcl;

// The real main window with a History window beside its image. Besides the
// offscreen run of every widget test, this class runs on a virtual X display,
// where moves and hides go through a real window system and arrive late.
class TestToolWindowsOnScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<TMainForm> main_;

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        // Document and window-size state is shared by the whole program, so both are reset before
        // each test; a size kept from before would change the window's starting width.
        ResetAstroDocUnit();
        TFormHistory::Sizes() = {};
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        InitializeCommands();
        InstanceMode = InstanceFirst;
        // Has to come before ShowHistory; cleanup empties the maker again.
        InstallHistoryWindow();
    }
    void cleanup()
    {
        // The list holds interface pointers, so each is cast to the concrete form before deletion.
        // The tool windows go before the main window they are attached to.
        for (IFormHistory* w : HistoryWindows().Windows())
            delete dynamic_cast<TFormHistory*>(w);
        ToolWindowMaker<IFormHistory>() = {};
        main_.reset();
        FinalizeCommands();
        SetUiServices(nullptr);
    }

    void theHistoryWindowFollowsTheMovedMainWindowAndRollsUpOntoItsImage()
    {
        main_.reset(CreateForm<TMainForm>());
        main_->Show();
        // Enabled by hand, since no splash window runs here to do it.
        main_->setEnabled(true);
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        TAstroDocument* document = ActiveDocument();
        QVERIFY(document != nullptr);
        // Gives the History window something to show.
        document->History().AddFilter(5, false);

        TOVMasterTool::ShowHistory();
        QCOMPARE(HistoryWindows().Count(), 1);
        // A QPointer, so that a window deleted along the way reads as null and does not dangle.
        QPointer<TFormHistory> history = dynamic_cast<TFormHistory*>(HistoryWindows().Windows()[0]);
        QVERIFY(history && history->IsPinned());
        QCOMPARE(history->Document(), document);
        QVERIFY(QTest::qWaitForWindowExposed(history.data()));

        // Both positions are read after the windows are exposed. Only the shift is compared, so it
        // does not matter where the window system first placed them.
        const QPoint mainAt = main_->pos();
        const QPoint historyAt = history->pos();
        main_->move(mainAt + QPoint(60, 40));
        QTRY_COMPARE(main_->pos(), mainAt + QPoint(60, 40));
        // The history window was not moved by the test: it has to take the same 60 by 40 shift
        // from the main window.
        QTRY_COMPARE(history->pos(), historyAt + QPoint(60, 40));

        // Esc in the image: the pinned window leaves the screen and its name
        // shows on the image's label; the second Esc brings it back.
        QVERIFY(document->RollUpPinnedToolWindows());
        QTRY_VERIFY(!history->isVisible());
        // Rolled up means a width of 0 as well as hidden, so the width is checked again when it
        // returns.
        QCOMPARE(history->Width(), 0);
        auto* child = dynamic_cast<TMainChild*>(main_->MdiArea.activeSubWindow()->widget());
        QVERIFY(child != nullptr);
        QCOMPARE(child->ModeLabelText, std::string("History"));
        // With nothing left to roll up the answer is false, and FocusToolWindow is then what
        // brings the window back.
        QVERIFY(!document->RollUpPinnedToolWindows());
        document->FocusToolWindow();
        QTRY_VERIFY(history->isVisible());
        QVERIFY(history->Width() > 0);
        QVERIFY(child->ModeLabelText.empty());
        // The added filter is not to be saved, so the document is marked unmodified before cleanup
        // closes the main window.
        document->ClearModified();
    }
};

ORVETICA_GUI_TEST_MAIN(TestToolWindowsOnScreen)
#include "tst_ToolWindowsOnScreen.moc"
