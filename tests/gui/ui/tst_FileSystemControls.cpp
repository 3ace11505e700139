/*
 * Tests the folder, file, filter and drive lists against real temporary folders. The controls are
 * chained by pointers: a drive list sets the directory of its folder list, which sets that of its
 * file list, while a filter list sets the file list's mask. The tests therefore link the controls
 * first, change one end and look at the other. Drawing is checked by grabbing the control and
 * reading pixels. The style, the text shortening and the source of volumes are settings shared by
 * all the controls, so they are put back after each test.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "ui/FileControlRules.h"
#include "ui/FileSystemControls.h"
#include "vcl/QtColors.h"
#include "vcl/TEdit.h"
#include "vcl/TLabel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ov;

namespace file_system_controls_test {

// A failed QVERIFY returns only from this helper: the test is marked as failed, but its caller
// runs on.
void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The first column of row Y within X0..X1 that holds Color; -1 when none.
int FirstColumnOf(const QImage& image, int y0, int y1, int x0, int x1, vcl::TColor color)
{
    // Columns are the outer loop, so the leftmost match wins whichever row it is in. Both upper
    // bounds are exclusive.
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (vcl::FromQRgb(image.pixel(x, y)) == color) return x;
    return -1;
}

// True when at least one pixel has exactly this colour; blended edge pixels do not count.
bool Holds(const QImage& image, vcl::TColor color)
{
    return FirstColumnOf(image, 0, image.height(), 0, image.width(), color) >= 0;
}

// Also the colour of the line drawn through marked files, which the style test looks for.
constexpr vcl::TColor kGlyphOutline = 0x404040;

} // namespace file_system_controls_test

using namespace file_system_controls_test;

class TestFileSystemControls : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed test too, so a changed style or a made-up drive cannot leak into the
    // next one.
    void cleanup()
    {
        SetFileControlsModernStyle(false);
        SetFileControlsShortenText(false);
        SetVolumeLister({});
    }

    void folderListShowsThePathAndTheSubfolders()
    {
        QTemporaryDir temp;
        const QString b = temp.path() + "/a/b";
        // The names test the order and the filter: c comes before D only when case is ignored, and
        // the folder with a leading dot must not appear.
        QVERIFY(QDir().mkpath(b + "/c"));
        QVERIFY(QDir().mkpath(b + "/D"));
        QVERIFY(QDir().mkpath(b + "/.hidden"));
        TMyDirListBox dirs;
        TMyFileListBox files;
        vcl::TLabel label;
        dirs.FileList = &files;
        dirs.DirLabel = &label;
        int changes = 0;
        dirs.OnChange = [&](vcl::TComponent*) { ++changes; };
        dirs.resize(300, 400);
        // The trailing slash is dropped from the stored directory, and the whole chain of updates
        // reports a single change.
        dirs.SetDirectory(b.toStdString() + "/");
        QCOMPARE(dirs.Directory(), b.toStdString());
        QCOMPARE(files.Directory(), b.toStdString());
        QCOMPARE(label.Text(), b);
        QCOMPARE(changes, 1);

        const std::vector<std::string> path = FolderPathItems(b.toStdString());
        // The depth depends on where the system puts temporary folders, so it is computed. For
        // /tmp/x/a/b the path gives 5 items, / to b, and the two subfolders follow at 5 and 6.
        const int32_t pathCount = static_cast<int32_t>(path.size());
        QCOMPARE(dirs.ItemCount(), pathCount + 2);
        QCOMPARE(dirs.Item(0), QString("/"));
        QCOMPARE(dirs.Item(pathCount - 1), QString("b"));
        QCOMPARE(dirs.Item(pathCount), QString("c"));
        QCOMPARE(dirs.Item(pathCount + 1), QString("D"));
        QCOMPARE(dirs.ItemIndex(), pathCount - 1);
        QCOMPARE(dirs.ItemFolder(pathCount - 2), (temp.path() + "/a").toStdString());
        QCOMPARE(dirs.ItemFolder(pathCount), (b + "/c").toStdString());

        // Indents: path items by 4 a level, subfolders one level deeper than
        // the current folder. The glyphs' outline starts one pixel in.
        dirs.show();
        QCoreApplication::processEvents();
        const QImage image = dirs.viewport()->grab().toImage();
        // Takes one pixel off the outline's first column to get the indent. When no outline is
        // found the result is -2, which matches no expected value.
        const auto glyphLeft = [&](int32_t index) {
            const TRect r = dirs.ItemRect(index);
            return FirstColumnOf(image, r.Top, r.Bottom, 0, 200, kGlyphOutline) - 1;
        };
        QCOMPARE(glyphLeft(0), 2);
        QCOMPARE(glyphLeft(1), 6);
        // With a count of 4, as for /tmp/x/a/b, the subfolders start at 4 * 4 + 6 = 22, one step
        // beyond the 18 of b.
        QCOMPARE(glyphLeft(pathCount), CountBackslashes(b.toStdString()) * 4 + 6);

        // Opening an item goes to its folder.
        emit dirs.itemActivated(dirs.item(pathCount));
        // The activated item was the first subfolder, and opening it counts as the second change.
        QCOMPARE(dirs.Directory(), (b + "/c").toStdString());
        QCOMPARE(changes, 2);
    }

    void fileListListsCompressedFitsOnce()
    {
        QTemporaryDir temp;
        // The first name fits both *.fit* and *.fz and must still appear once. The capitals test
        // matching without regard to case, and the text file fits no mask.
        for (const char* name : {"m31.fits.fz", "M42.FITS.FZ", "long_compressed.fz", "m31.fz", "notes.txt"})
            Touch(temp.path() + "/" + name);
        QVERIFY(QDir().mkpath(temp.path() + "/sub"));
        TMyFileListBox files;
        vcl::TEdit edit;
        files.FileEdit = &edit;
        int changes = 0;
        files.OnChange = [&](vcl::TComponent*) { ++changes; };
        files.SetDirectory(temp.path().toStdString());
        files.SetMask("*.fit*;*.fts;*.fz");
        QCOMPARE(test::ListItems(files),
                 QStringList({"long_compressed.fz", "m31.fits.fz", "m31.fz", "M42.FITS.FZ"}));
        // A lower bound only: setting the directory and setting the mask each report a change.
        QVERIFY(changes >= 2);
        // As long as no file is chosen, the linked edit shows the mask.
        QCOMPARE(edit.Text(), QString("*.fit*;*.fts;*.fz"));

        files.SetShowGlyphs(true);
        // Folders have to pass the mask as well: [sub] is missing under the FITS masks and appears
        // under *.*, although its name has no dot.
        files.SetFileType(ftNormal | ftDirectory);
        QVERIFY(!test::ListItems(files).contains("[sub]"));
        files.SetMask("*.*");
        QCOMPARE(test::ListItems(files).first(), QString("[..]"));
        QVERIFY(test::ListItems(files).contains("[sub]"));
        // With glyphs on, the folder's entry has an object attached.
        QVERIFY(files.Object(files.IndexOf("[sub]")) != nullptr);

        files.SetMask("*.fz");
        // A full path chooses the file, and the edit then shows the bare name instead of the mask.
        files.SetFileName((temp.path() + "/m31.fz").toStdString());
        QCOMPARE(files.Item(files.ItemIndex()), QString("m31.fz"));
        QCOMPARE(files.FileName(), (temp.path() + "/m31.fz").toStdString());
        QCOMPARE(edit.Text(), QString("m31.fz"));
    }

    void filterListSetsTheMaskOfItsFileList()
    {
        QTemporaryDir temp;
        Touch(temp.path() + "/a.fit");
        Touch(temp.path() + "/b.txt");
        TMyFileListBox files;
        files.SetDirectory(temp.path().toStdString());
        TMyFilComboBox filter;
        filter.FileList = &files;
        int changes = 0;
        filter.OnChange = [&](vcl::TComponent*) { ++changes; };
        // Descriptions and masks alternate, so four parts make two entries. The first is chosen at
        // once and its mask passed on, which is the one change counted.
        filter.SetFilter("FITS files|*.fit|All files|*.*");
        QCOMPARE(filter.ItemCount(), 2);
        QCOMPARE(filter.Mask(), QString("*.fit"));
        QCOMPARE(test::ListItems(files), QStringList({"a.fit"}));
        QCOMPARE(changes, 1);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        filter.setCurrentIndex(1);
        emit filter.activated(1);
        QCOMPARE(changes, 2);
        QCOMPARE(files.Mask(), QString("*.*"));
        QCOMPARE(test::ListItems(files), QStringList({"a.fit", "b.txt"}));
    }

    void aVanishedDriveLeavesTheRootChosen()
    {
        QTemporaryDir temp;
        const std::string card = temp.path().toStdString() + "/CARD";
        QVERIFY(QDir().mkpath(QString::fromStdString(card)));
        // Installed before the drive list is made, because the list is already filled when it is
        // first read. The root is added to the one volume returned here.
        SetVolumeLister([card] { return std::vector<TVolume>{{card, "CARD", "vfat"}}; });
        TMyDrvComboBox drives;
        TMyDirListBox dirs;
        drives.DirList = &dirs;
        QCOMPARE(drives.ItemCount(), 2);
        QCOMPARE(drives.Item(0), QString("/"));
        QCOMPARE(drives.Item(1), QString::fromStdString(card) + "  [CARD]");
        drives.SetDrive(card);
        QCOMPARE(drives.ItemIndex(), 1);
        QCOMPARE(dirs.Directory(), card);

        // The lister goes on naming the card, so the refresh itself has to notice that the folder
        // is gone and fall back to the root, taking the folder list along.
        QVERIFY(QDir(QString::fromStdString(card)).removeRecursively());
        drives.RefreshDrives();
        QCOMPARE(drives.Drive(), std::string("/"));
        QCOMPARE(drives.ItemIndex(), 0);
        QCOMPARE(dirs.Directory(), std::string("/"));

        // The closed box draws the drive's glyph (the fixed drive's lamp).
        drives.resize(200, 24);
        // Searches the whole picture for the lamp's colour, so the glyph's exact place does not
        // matter.
        QVERIFY(Holds(drives.grab().toImage(), vcl::FromQRgb(qRgb(0x20, 0xD0, 0x40))));
    }

    void modernStyleHighlightsAndStrikesMarkers()
    {
        QTemporaryDir temp;
        Touch(temp.path() + "/a.fit");
        Touch(temp.path() + "/b.fit");
        // Set before the list is made, so its row height is already that of the modern style.
        SetFileControlsModernStyle(true);
        TMyFileListBox files;
        QCOMPARE(files.ItemHeight(), FontTextHeight(files.font()) + 2);
        files.resize(200, 100);
        files.SetDirectory(temp.path().toStdString());
        // What matters is that the object is not null; the list's own address is simply at hand.
        // It marks row 1, which is then drawn with a line through it.
        files.SetObject(1, &files);
        files.SetSelected(0, true);
        files.SetSelected(1, false);
        files.show();
        QCoreApplication::processEvents();
        QImage image = files.viewport()->grab().toImage();
        const TRect r0 = files.ItemRect(0);
        const TRect r1 = files.ItemRect(1);
        // Whether the window gets the focus is up to the platform, so the expected colour is
        // worked out from the actual state.
        const auto focused = [&](int32_t row) { return files.hasFocus() && files.ItemIndex() == row; };
        // Column 190 of 200 lies to the right of the short names, where only the row's background
        // shows.
        QCOMPARE(vcl::FromQRgb(image.pixel(190, r0.Top + 1)), FileCtlHighlightColor(focused(0), false));
        const int32_t mid = (r1.Top + r1.Bottom) / 2;
        // The line begins at the left edge and ends before column 190, so it does not span the
        // row.
        QCOMPARE(vcl::FromQRgb(image.pixel(0, mid)), kGlyphOutline);
        QVERIFY(vcl::FromQRgb(image.pixel(190, mid)) != kGlyphOutline);
        files.SetSelected(1, true);
        image = files.viewport()->grab().toImage();
        QCOMPARE(vcl::FromQRgb(image.pixel(190, r1.Top + 1)), FileCtlHighlightColor(focused(1), true));

        // The classic look: the platform's pale highlight.
        SetFileControlsModernStyle(false);
        // Without the marker the row has the plain highlight. A grab is a snapshot, so each change
        // needs a new one.
        files.SetObject(1, nullptr);
        image = files.viewport()->grab().toImage();
        QCOMPARE(vcl::FromQRgb(image.pixel(190, r1.Top + 1)), vcl::TColor{0xFFE0E0});
    }
};

ORVETICA_GUI_TEST_MAIN(TestFileSystemControls)
#include "tst_FileSystemControls.moc"
