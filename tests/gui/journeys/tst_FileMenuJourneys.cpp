// The File menu as a user meets it: the save dialogs list every file of the
// chosen type whatever extension it goes by (.fts, .fits, .fz, .jpeg, .tiff
// as well), and an existing file picked there is the one written; a recent
// entry opens every image of a multi-image FITS file, as File › Open does,
// and comes to the top of the list.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_filemenujourneys {

const std::string kStarField = DataFile("fits/a8280271.fits");

// The names the file dialog lists (enabled) in its folder, sorted.
QStringList Listed(const QFileDialog& dialog)
{
    const auto* view = dialog.findChild<QListView*>("listView");
    if (view == nullptr || view->model() == nullptr) return {};
    const QAbstractItemModel& model = *view->model();
    QStringList names;
    for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, view->rootIndex());
        if (model.flags(index).testFlag(Qt::ItemIsEnabled)) names << index.data().toString();
    }
    names.sort();
    return names;
}

// The next file dialog shows Folder under each of its types in turn; what
// it listed under type i goes to Shown[i], once it equals Expected[i] or
// the listing has had its time. The dialog is then cancelled.
void ListEachType(TProgramFixture& program, const QString& folder, const std::vector<QStringList>& expected,
                  std::vector<QStringList>& shown)
{
    program.AnswerDialog([folder, expected, &shown](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        files->show();
        files->setDirectory(folder);
        const QStringList types = files->nameFilters();
        for (qsizetype i = 0; i < types.size(); ++i) {
            files->selectNameFilter(types[i]);
            const QStringList wanted = i < qsizetype(expected.size()) ? expected[size_t(i)] : QStringList();
            // A type whose listing never matches is shown as it stands.
            if (!QTest::qWaitFor([&] { return Listed(*files) == wanted; }, 5000))
                qWarning() << "listed" << Listed(*files) << "for" << wanted;
            shown.push_back(Listed(*files));
        }
        files->hide();
        return int(QDialog::Rejected);
    });
}

// File › Reopen and the recent entry Index, with the mouse; false when a
// menu on the way did not open. Clicked runs as the click returns, before
// the events it left are handled. (The entry's own item is made anew once
// the list changed, as it does when the file opened, so what the click did
// is read from the windows, not from the item.)
bool ChooseRecentEntry(TProgramFixture& program, int32_t index, const std::function<void()>& clicked = {})
{
    vcl::TMenuItem& reopen = program.Main().Item("Reopen1");
    if (index < 0 || index >= reopen.Count()) return false;
    TProgramFixture::Activate(program.Main());
    auto* bar = static_cast<QMenuBar*>(program.Main().MainMenu1.Bar());
    QAction* file = &reopen.Parent()->Action();
    QAction* entry = &reopen.Items(index)->Action();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
    QMenu* fileMenu = file->menu();
    QMenu* recent = reopen.Action().menu();
    bool opened = fileMenu != nullptr && recent != nullptr &&
                  QTest::qWaitFor([fileMenu] { return fileMenu->isVisible(); }, 5000);
    if (opened) {
        const QPoint at = fileMenu->actionGeometry(&reopen.Action()).center();
        QTest::mouseMove(fileMenu, at);
        QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, at);
        opened = QTest::qWaitFor([recent] { return recent->isVisible(); }, 5000);
    }
    if (opened) {
        const QPoint at = recent->actionGeometry(entry).center();
        QTest::mouseMove(recent, at);
        QTest::mouseClick(recent, Qt::LeftButton, Qt::NoModifier, at);
        if (clicked) clicked();
    }
    while (QApplication::activePopupWidget() != nullptr)
        QApplication::activePopupWidget()->close();
    TProgramFixture::Settle();
    return opened;
}

int ImageWindows(const TProgramFixture& program)
{
    return int(program.Main().MdiArea.subWindowList().size());
}

} // namespace ov::test::tst_filemenujourneys

namespace {

using namespace ov::test::tst_filemenujourneys;

class TestFileMenuJourneys : public QObject
{
    Q_OBJECT

private slots:
    void theSaveDialogsListEveryFileOfTheChosenType()
    {
        QTemporaryDir folder;
        const QStringList all = {"a.fit",  "b.fts", "c.fits", "d.fz",  "e.png",  "f.tif",
                                 "g.tiff", "h.txt", "i.raw",  "j.jpg", "k.jpeg", "l.bmp"};
        for (const QString& name : all) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));

        const QStringList fits = {"a.fit", "b.fts", "c.fits"};
        const QStringList tiff = {"f.tif", "g.tiff"};
        const std::vector<QStringList> data = {
            fits, {"a.fit", "c.fits", "d.fz"}, fits, {"e.png"}, tiff, {"h.txt"}, {"i.raw"}, all};
        std::vector<QStringList> shown;
        ListEachType(program, folder.path(), data, shown);
        QVERIFY(program.ClickMenu("Save16bit1"));
        QCOMPARE(shown, data);

        const std::vector<QStringList> view = {{"j.jpg", "k.jpeg"}, {"e.png"}, {"e.png"}, tiff, tiff,
                                               {"l.bmp"},           all};
        shown.clear();
        ListEachType(program, folder.path(), view, shown);
        QVERIFY(program.ClickMenu("SaveView1"));
        QCOMPARE(shown, view);

        // The existing "c.fits" picked under the FITS type is the file
        // written, not a "c.fit" beside it.
        program.AnswerFile(folder.filePath("c.fits").toStdString(), "FITS, *.fit");
        QVERIFY(program.ClickMenu("Save16bit1"));
        QVERIFY(QFileInfo(folder.filePath("c.fits")).size() > 2880);
        QVERIFY(!QFileInfo::exists(folder.filePath("c.fit")));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void aRecentMultiImageFileOpensEveryImage()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("test0.fits");
        QVERIFY(QFile::copy(QString::fromStdString(test::DataFile("fits/test0.fits")), path));
        test::TProgramFixture program;
        program.AnswerFile(path.toStdString());
        QVERIFY(program.ClickMenu("Open1"));
        QCOMPARE(ImageWindows(program), 4);
        program.AnswerBox(QMessageBox::Ok);
        QVERIFY(program.ClickMenu("Closeall1"));
        QCOMPARE(ImageWindows(program), 0);

        vcl::TMenuItem& reopen = program.Main().Item("Reopen1");
        QCOMPARE(reopen.Count(), 1);
        QCOMPARE(reopen.Items(0)->Caption(), path);
        QVERIFY(ChooseRecentEntry(program, 0));
        QCOMPARE(ImageWindows(program), 4);
        QStringList titles;
        for (const QMdiSubWindow* window : program.Main().MdiArea.subWindowList())
            titles << window->windowTitle();
        titles.sort();
        for (const char* name : {"test0.fits", "test0_2.fits", "test0_3.fits", "test0_4.fits"})
            QVERIFY2(titles.filter(QString::fromUtf8(name)).size() == 1, qPrintable(titles.join(", ")));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // A recent entry opens its file, which moves to the top of the list:
    // the menu is made anew only once the click that did it has returned
    // (opening the other images of the file lets events through meanwhile),
    // so the clicked item outlives its own click.
    void aChosenRecentEntryOutlivesItsClickAndComesToTheTop()
    {
        QTemporaryDir folder;
        const QString older = folder.filePath("older.fits");
        const QString newer = folder.filePath("newer.fits");
        QVERIFY(QFile::copy(QString::fromStdString(test::DataFile("fits/test0.fits")), older));
        QVERIFY(QFile::copy(QString::fromStdString(kStarField), newer));
        test::TProgramFixture program;
        for (const QString& path : {older, newer}) {
            program.AnswerFile(path.toStdString());
            QVERIFY(program.ClickMenu("Open1"));
        }
        vcl::TMenuItem& reopen = program.Main().Item("Reopen1");
        QCOMPARE(reopen.Count(), 2);
        QCOMPARE(reopen.Items(0)->Caption(), newer);
        QCOMPARE(reopen.Items(1)->Caption(), older);

        const QPointer<QAction> chosen = &reopen.Items(1)->Action();
        bool aliveAfterClick = false;
        QVERIFY(ChooseRecentEntry(program, 1, [&] { aliveAfterClick = !chosen.isNull(); }));
        QVERIFY(aliveAfterClick);
        QCOMPARE(ImageWindows(program), 4 + 1 + 4);
        // Once the events were handled the menu shows the opened file on top.
        QCOMPARE(reopen.Count(), 2);
        QCOMPARE(reopen.Items(0)->Caption(), older);
        QCOMPARE(reopen.Items(1)->Caption(), newer);
        QVERIFY(chosen.isNull());
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFileMenuJourneys)
#include "tst_FileMenuJourneys.moc"
