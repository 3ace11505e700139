/*
 * Drives the modal file browser on a temporary folder that holds three small FITS images and a
 * text file. init() installs recording UI services, a hand-driven clock and manual timers before
 * it creates the form; cleanup() undoes this in reverse. Test steps run inside Show(), which opens
 * the form, lets its timers fill the list, runs the steps and closes it. Folder dialogs take their
 * answers from a queue in ui_, so an answer has to be pushed before the step that asks for it.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/browser/fBrowse.h"
#include "base/options/TOVOptions.h"
#include "core/app/browser/GreyFitsFile.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace ov;
using ov::test::RunModal;

namespace {

// Qt Test calls init() and cleanup() around each test slot, so every test starts with its own
// folder and form.
class TestFormBrowse : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Shared by the platform clock and the manual timers, so a test decides how much time lies
    // between two clicks or ticks.
    platform::TManualClock clock_{50000};
    std::string folder_;
    // A QPointer turns null when the form is deleted, so cleanup() can delete again after a test
    // has deleted the form itself.
    QPointer<TFormBrowse> form_;

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Shows the browser on the folder; Act runs once its list is filled.
    void Show(const std::function<void()>& act)
    {
        RunModal(*form_, [&] {
            // The list is filled from a timer. With manual timers nothing would be listed until
            // time is moved on here.
            vcl::AdvanceTimers(250);
            act();
            // The steps may have closed the form already. A check that fails in act returns only
            // from that lambda, so control still gets here and the modal loop ends.
            if (form_->isVisible()) form_->Close();
        });
    }

    // A point in viewport coordinates, 10 pixels from the left and halfway down the row: a row
    // from 20 to 40 gives y = 30.
    QPoint RowPoint(int32_t row) const
    {
        const TRect r = form_->LBFiles.ItemRect(row);
        return {10, (r.Top + r.Bottom) / 2};
    }

private slots:
    void init()
    {
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern holds
        // the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbrowseXXXXXX").string();
        QVERIFY(mkdtemp(pattern.data()) != nullptr);
        folder_ = pattern;
        QVERIFY(test::WriteGreyFits(Path("a.fit"), 60, 40, true));
        QVERIFY(test::WriteGreyFits(Path("b.fits.fz.fit"), 80, 50, true));
        // Last by name but smallest in size, so a changed sort order shows when this file moves to
        // the first row.
        QVERIFY(test::WriteGreyFits(Path("c.fit"), 30, 30, true));
        std::ofstream(Path("notes.txt")) << "not an image";
        // The starting folder has to be set before the form is shown; the first test checks that
        // the browser opens on it.
        GlobalOptions.Files.OpenDir = folder_;
        GlobalOptions.Preprocessing.LastFilter = 0;
        form_ = vcl::CreateForm<TFormBrowse>(nullptr);
    }

    void cleanup()
    {
        // The form goes first, while the timers, clock and services it works with are still
        // installed.
        delete form_.data();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        std::filesystem::remove_all(folder_);
    }

    void listsTheFolderAndMarksWithRightDoubleClick()
    {
        Show([&] {
            QCOMPARE(form_->CurrentFolder(), folder_);
            QVERIFY(form_->windowState() & Qt::WindowMaximized);
            QCOMPARE(form_->LBFiles.ItemCount(), 3);
            QVERIFY(!form_->ButMenu.isEnabled());
            QTest::mouseClick(form_->LBFiles.viewport(), Qt::RightButton, {}, RowPoint(1));
            QVERIFY(form_->IsMarked(1));
            // The manual clock stands still between clicks. A second right click on the same row
            // 100 ms later counts as a double click and marks all three files instead of unmarking
            // row 1.
            clock_.AdvanceMs(100);
            QTest::mouseClick(form_->LBFiles.viewport(), Qt::RightButton, {}, RowPoint(1));
            QCOMPARE(form_->Files.MarkedCount(), 3);
            QCOMPARE(form_->LabImages.Text(), QString("3 / 3"));
            QVERIFY(form_->ButMenu.isEnabled());
            form_->SortFiles(2);
            QCOMPARE(form_->LBFiles.Item(0), QString("c.fit"));
            QCOMPARE(form_->FilePath(0), Path("c.fit"));
            form_->CopyToClipboard();
            // rfind with position 0 tests only for a prefix: the header line, then the paths in
            // displayed order, so c.fit comes first after the sort.
            QVERIFY(ui_->Clipboard.rfind("#Files\n" + Path("c.fit") + "\n", 0) == 0);
            form_->SendTo(TFormBrowse::kActionPreprocess);
        });
        std::vector<std::string> files;
        form_->GetSelectedFiles(files);
        QCOMPARE(files.size(), size_t(3));
        // The selection is handed out once. The second call neither clears nor extends its
        // argument, which the "kept" entry makes visible.
        std::vector<std::string> again{"kept"};
        form_->GetSelectedFiles(again);
        QCOMPARE(again, std::vector<std::string>{"kept"});
        // Reopened, the browser keeps its folder, marks and order.
        Show([&] {
            QCOMPARE(form_->Files.MarkedCount(), 3);
            QCOMPARE(form_->LBFiles.Item(0), QString("c.fit"));
        });
        QCOMPARE(GlobalOptions.Files.BrowseDir, folder_);
    }

    void selectingPreviewsAndCopyWithoutMarksCopiesNothing()
    {
        const std::string target = folder_ + "/target";
        std::filesystem::create_directory(target);
        Show([&] {
            form_->LBFiles.setFocus();
            form_->LBFiles.SetItemIndex(1);
            // The name is read from the list, so the checks hold whatever order the rows are in.
            const std::string name = form_->LBFiles.Item(1).toStdString();
            QCOMPARE(form_->Preview.Path, Path(name));
            QVERIFY(form_->LBHeader.ItemCount() > 2);
            QVERIFY(form_->windowTitle().endsWith(QString::fromStdString("  " + name)));
            QVERIFY(form_->ButOpen.isEnabled());
            ui_->FolderAnswers.push_back(target);
            form_->CopyOrMoveFiles(false);
            QCOMPARE(ui_->FolderDialogs.size(), size_t(1));
            // The title counts marked against listed files. The selected row is not marked, so it
            // counts as 0 and is not copied, though a folder was chosen.
            QCOMPARE(ui_->FolderDialogs[0].Title, std::string("Copy files: 0 / 3"));
            QVERIFY(std::filesystem::is_empty(target));
        });
    }

    void favouritesAreKeptFromOneRunToTheNext()
    {
        // Kept beside the other settings, and nowhere else.
        const std::string saved = GlobalOptions.ConfigFolderCache;
        const std::string config = folder_ + "/config/";
        std::filesystem::create_directory(config);
        GlobalOptions.ConfigFolderCache = config;
        const std::string sub = folder_ + "/night2";
        std::filesystem::create_directory(sub);
        QVERIFY(test::WriteGreyFits(sub + "/d.fit", 20, 20, true));
        Show([&] {
            ui_->FolderAnswers.push_back(sub);
            QTest::mouseClick(&form_->ButDir, Qt::LeftButton);
            QCOMPARE(form_->CurrentFolder(), sub);
            // The new folder's list is filled by the timer too, so row 0 does not exist before
            // this.
            vcl::AdvanceTimers(250);
            QTest::mouseClick(form_->LBFiles.viewport(), Qt::RightButton, {}, RowPoint(0));
            ui_->FolderAnswers.push_back(folder_);
            form_->CopyFiles1.Click();
        });
        // With the first browser gone, the second can know the favourites only from the ini file.
        delete form_.data();
        QVERIFY(std::filesystem::is_regular_file(config + "OVBrowserU.ini"));

        // The next browser lists both folders, newest first, and goes there.
        form_ = vcl::CreateForm<TFormBrowse>(nullptr);
        Show([&] {
            vcl::TMenuItem& items = form_->PMFav.Items();
            QCOMPARE(items.Items(0)->Caption(), QString::fromStdString(sub));
            QVERIFY(items.Items(0)->Action().isVisible());
            QCOMPARE(items.Items(1)->Caption(), QString::fromStdString(folder_));
            items.Items(0)->Click();
            QCOMPARE(form_->CurrentFolder(), sub);
        });
        GlobalOptions.ConfigFolderCache = saved;
    }

    void aMoveThatFailsPartwayShowsWhatTheFolderHoldsNow()
    {
        // The folder to move into already holds a folder named like c.fit.
        const std::string target = folder_ + "/target";
        // A file cannot replace a folder of the same name, so moving c.fit fails while the other
        // two files go through.
        std::filesystem::create_directories(target + "/c.fit");
        Show([&] {
            QTest::mouseClick(form_->LBFiles.viewport(), Qt::RightButton, {}, RowPoint(1));
            clock_.AdvanceMs(100);
            QTest::mouseClick(form_->LBFiles.viewport(), Qt::RightButton, {}, RowPoint(1));
            QCOMPARE(form_->Files.MarkedCount(), 3);
            ui_->FolderAnswers.push_back(target);
            form_->MoveFiles1.Click();
            // The two moved files leave the list; the box names the one left
            // behind.
            QCOMPARE(form_->LBFiles.ItemCount(), 1);
            QCOMPARE(form_->LBFiles.Item(0), QString("c.fit"));
            QCOMPARE(ui_->Boxes.size(), size_t(1));
            QCOMPARE(ui_->Boxes[0].Text, "Cannot move:\r\n" + Path("c.fit"));
        });
        QVERIFY(std::filesystem::exists(target + "/a.fit"));
    }

    void gridFillsThumbnailsOnTimerTicks()
    {
        Show([&] {
            form_->ShowGrid(true);
            QVERIFY(form_->DGTh.isVisible());
            QVERIFY(!form_->ImgPanel->isVisible());
            QVERIFY(form_->EdTX.isEnabled());
            // One advance of 100 ms is enough for all three thumbnails. The second one further
            // down makes no more, so Made stays at 3.
            vcl::AdvanceTimers(100);
            QCOMPARE(form_->Cache.Made, 3);
            QVERIFY(form_->Cache.Bitmap(Path("b.fits.fz.fit")) != nullptr);
            // Every listed file shows its thumbnail in the middle of its cell.
            form_->DGTh.Repaint();
            for (int32_t i = 0; i < 3; ++i) {
                const TRect cell = form_->DGTh.CellRect(i, 0);
                const QRgb middle =
                    form_->DGTh.Buffer().pixel((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
                // The middle pixel must differ from two plain fill colours; the first is what the
                // cell without a file shows below.
                QVERIFY2(middle != qRgb(0x20, 0x20, 0x20) && middle != qRgb(0x38, 0x38, 0x64), "empty cell");
            }
            // Column 3 has no file, as the three images take columns 0 to 2, so it keeps the plain
            // fill.
            QCOMPARE(form_->DGTh.Buffer().pixel(form_->DGTh.CellRect(3, 0).Left + 30, 30),
                     qRgb(0x20, 0x20, 0x20));
            vcl::AdvanceTimers(100);
            QCOMPARE(form_->Cache.Made, 3);
            form_->ShowGrid(false);
            QVERIFY(!form_->TimerThumb.Enabled());
        });
    }
};

} // namespace

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its moc code in the same file.
ORVETICA_GUI_TEST_MAIN(TestFormBrowse)
#include "tst_fBrowse.moc"
