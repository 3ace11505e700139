/*
 * Checks the history window: which commands it enables, how it follows or leaves a document, and
 * what it hands to the macro definer. Documents with a known number of operations are opened in a
 * real MDI area, and the count in the shown list tells where the list came from. A pinned window
 * keeps its history when another image becomes active, an unpinned one can be given the new
 * document. File dialogs take their answers from a scripted service. Window sizes, the font step
 * and the factories are global, so init and cleanup set them up and take them down around a test.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "base/history/HistoryCodes.h"
#include "base/history/HistoryFile.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormDefMacro.h"
#include "dialogs/fHistory.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace ov;

namespace history_window_test {

// A definer that notes what the history window handed over.
class TNotingDefiner : public IFormDefMacro
{
public:
    // The factory makes the definer and the test has no pointer to it, so the notes are static.
    // The value -1 means that no history was handed over.
    static inline int32_t Operations = -1;
    static inline bool Throw = false;
    bool Execute(TAstroDocument*) override
    {
        // The count is taken during the call, because the history window clears the source again
        // as soon as Execute is left.
        Operations = MacroSourceHistory() ? MacroSourceHistory()->FilterCount() : -1;
        if (Throw) throw std::runtime_error("definer failed");
        return true;
    }
};

} // namespace history_window_test

using history_window_test::TNotingDefiner;

class TestHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    // The frame is built on the area, so it is declared after it and goes first on destruction;
    // cleanup keeps the same order.
    std::unique_ptr<test::TChildTestFrame> frame_;
    vcl::TRecordingUiServices ui_;
    QTemporaryDir dir_;

    TAstroDocument* Open(int32_t operations)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(8, 6, false, true);
        document->FilePath = "/data/M31.fit";
        for (int32_t i = 0; i < operations; ++i)
            document->History().AddFilter(static_cast<uint8_t>(i % 10), false);
        // If no view can be made, the unique_ptr still frees the document; ownership is given up
        // only after this line.
        if (!document->CreateView(0, false)) return nullptr;
        TAstroDocument* shown = document.release();
        shown->ShowView();
        return shown;
    }

    // This builds the window directly, without the command, so a test can have several of them or
    // one without a document.
    static TFormHistory* NewHistory(TAstroDocument* document)
    {
        auto* form = vcl::CreateForm<TFormHistory>();
        form->SetDocument(document);
        form->Show();
        return form;
    }

    std::string WriteHistoryFile(int32_t entries)
    {
        THistoryList list;
        // The kinds start at 20, while Open uses 0 to 9, so entries from the file differ from
        // those of a document.
        for (int32_t i = 0; i < entries; ++i)
            list.AddFilter(static_cast<uint8_t>(20 + i), false);
        const std::string name = dir_.filePath("saved.his").toStdString();
        // An empty name tells the caller that writing failed.
        if (!SaveHistoryFile(list, name)) return {};
        return name;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        // The sizes and the font step outlive the windows, so a value left by one test would show
        // in the next.
        TFormHistory::Sizes() = {};
        HistoryFontStep() = 0;
        vcl::SetUiServices(&ui_);
        ui_.Boxes.clear();
        ui_.FileAnswers.clear();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        // The area and the frame must exist by now, since the factory places the new views in the
        // area.
        InstallMainChildFactory(*area_);
        InitializeCommands();
        InstallHistoryWindow();
    }
    void cleanup()
    {
        // The windows and documents go first, then the factories and commands that served them,
        // and last the frame and the area. Released objects are freed twice, because taking down
        // the area can release more.
        for (IFormHistory* w : HistoryWindows().Windows())
            delete dynamic_cast<TFormHistory*>(w);
        area_->closeAllSubWindows();
        test::FreeReleased();
        ToolWindowMaker<IFormHistory>() = {};
        vcl::TFormFactory<IFormDefMacro>::Install(nullptr);
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void enablingWithoutAndWithADocument()
    {
        TFormHistory* form = NewHistory(nullptr);
        // The menu items get their state here and not when the document changes, so the test calls
        // this before each round of checks.
        form->PrepareMenu();
        QVERIFY(!form->SaveItem.Enabled());
        QVERIFY(!form->CopyItem.Enabled());
        QVERIFY(!form->SaveHeaderItem.Enabled());
        QVERIFY(!form->ResetHeaderItem.Enabled());
        QVERIFY(!form->CreateMacroItem.Enabled());
        QVERIFY(form->OpenItem.Enabled());
        // An active image counts when the window has no document.
        Open(0);
        form->PrepareMenu();
        // Resetting the header is possible on the active image, while saving it stays off for this
        // document.
        QVERIFY(form->ResetHeaderItem.Enabled());
        QVERIFY(!form->SaveHeaderItem.Enabled());
    }

    void showCommandAndHistoryUpdates()
    {
        TAstroDocument* document = Open(3);
        TOVMasterTool::ShowHistory();
        QCOMPARE(HistoryWindows().Count(), 1);
        // The window was made by the command, so the test fetches it from the list of windows.
        auto* form = dynamic_cast<TFormHistory*>(HistoryWindows().Windows()[0]);
        QCOMPARE(form->Document(), document);
        QCOMPARE(form->ShownList().Count(), 3);
        QVERIFY(form->isVisible());
        // After an operation the window follows its own document.
        form->View.Offset = 2;
        document->History().AddFilter(5, false);
        document->NotifyHistoryWindows();
        QCOMPARE(form->View.Offset, 0);
        QCOMPARE(form->ShownList().Count(), 4);
        // The same command again finds that window.
        TOVMasterTool::ShowHistory();
        QCOMPARE(HistoryWindows().Count(), 1);
        // Copy: newest first.
        form->CopyClick();
        const std::string text = vcl::UiServices().ClipboardText();
        // Each of the four entries ends its own line.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 4);
        // Entry 3 is the newest and has to stand before entry 0, the oldest.
        QVERIFY(text.find(document->History().GetItem(3)->DisplayText) <
                text.find(document->History().GetItem(0)->DisplayText));
    }

    void openPinsTheWindowToTheFileHistory()
    {
        const std::string name = WriteHistoryFile(2);
        QVERIFY(!name.empty());
        TAstroDocument* first = Open(5);
        TFormHistory* form = NewHistory(first);
        // The window is unpinned first, so the pin found after opening must come from the open
        // command.
        form->ChildWindow.Pinned = false;
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name}});
        form->OpenClick();
        // The list now belongs to a file, so the window lets go of its document and marks no entry
        // as the newest. The counts 5, 2 and 1 differ, so each one names its source.
        QVERIFY(form->IsPinned());
        QCOMPARE(form->Document(), nullptr);
        QCOMPARE(form->ShownList().Count(), 2);
        QVERIFY(!form->View.HighlightNewest);
        // Another image becomes active: the file history stays.
        TAstroDocument* second = Open(1);
        second->NotifyHistoryWindows();
        QCOMPARE(form->ShownList().Count(), 2);
        // Unpinning takes the active document.
        QVERIFY(ActiveDocument() == second);
        form->ChildWindow.Pinned = false;
        form->SetDocument(ActiveDocument());
        QCOMPARE(form->Document(), second);
        QCOMPARE(form->ShownList().Count(), 1);
    }

    void failedFilesLeaveTheStateAndSayWhy()
    {
        TAstroDocument* document = Open(5);
        TFormHistory* form = NewHistory(document);
        // The folder does not exist, so saving fails here and opening fails below with the same
        // name.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/nonexistent/dir/x.his"}});
        form->SaveClick();
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("ERROR"));
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/nonexistent/dir/x.his"}});
        form->OpenClick();
        QCOMPARE(ui_.Boxes.size(), size_t(2));
        // The failed open must not have dropped the document or its five entries, nor put an empty
        // list in their place.
        QCOMPARE(form->Document(), document);
        QCOMPARE(form->ShownList().Count(), 5);
    }

    void scrollingStopsAtTheOldestEntry()
    {
        TAstroDocument* document = Open(5);
        TFormHistory* form = NewHistory(document);
        for (int32_t i = 0; i < 8; ++i)
            QTest::keyClick(form, Qt::Key_Down);
        // Eight key presses meet five entries, so the offset stops at 5 - 1 = 4 and one entry
        // always stays in view.
        QCOMPARE(form->View.Offset, 4);
        // With five entries and an offset of 4, the top row shows entry 5 - 1 - 4 = 0, the oldest.
        QCOMPARE(form->View.RowEntry(5, 0), 0);
        QTest::keyClick(form, Qt::Key_Up);
        QCOMPARE(form->View.Offset, 3);
        // The font step stops at 2 and -1.
        for (int32_t i = 0; i < 4; ++i)
            form->FontStep(1);
        QCOMPARE(HistoryFontStep(), 2);
        for (int32_t i = 0; i < 5; ++i)
            form->FontStep(-1);
        QCOMPARE(HistoryFontStep(), -1);
    }

    void createMacroHandsACopyAndAlwaysClearsIt()
    {
        TAstroDocument* document = Open(3);
        // An event is added so that the history has four entries but only three operations; the
        // definer has to count 3.
        document->History().AddEvent(3, false, "x");
        TFormHistory* form = NewHistory(document);
        vcl::TFormFactory<IFormDefMacro>::Install([] { return std::make_unique<TNotingDefiner>(); });
        TNotingDefiner::Throw = false;
        form->CreateMacroClick();
        QCOMPARE(TNotingDefiner::Operations, 3);
        // The source is empty again after a normal return, and the marking of macro entries is
        // off.
        QVERIFY(!MacroSourceHistory());
        QVERIFY(!form->View.MacroMarking);
        TNotingDefiner::Throw = true;
        // The exception passes through to the caller, yet the source and the marking are cleared
        // on this way out too.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->CreateMacroClick());
        QVERIFY(!MacroSourceHistory());
        QVERIFY(!form->View.MacroMarking);
        // The flag is static and would make the definer throw in a later test.
        TNotingDefiner::Throw = false;
    }

    void closingDocumentClosesPinnedAndEmptiesUnpinned()
    {
        TAstroDocument* document = Open(2);
        // Both windows start out pinned. QPointer turns null when its window is deleted, which
        // tells the closed one from the one that stays.
        QPointer<TFormHistory> pinned = NewHistory(document);
        QPointer<TFormHistory> unpinned = NewHistory(document);
        unpinned->ChildWindow.Pinned = false;
        document->ReleaseToolWindows(false);
        // Closed windows are deleted with a delay, so the pointer can be null only after this
        // call.
        test::FreeReleased();
        QVERIFY(pinned.isNull());
        QVERIFY(!unpinned.isNull());
        // The unpinned window survives without a document and shows an empty list.
        QCOMPARE(unpinned->ShownList().Count(), 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestHistory)

#include "tst_fHistory.moc"
