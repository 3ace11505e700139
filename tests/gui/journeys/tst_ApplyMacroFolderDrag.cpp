// Macro › Apply Macro on a desktop whose drags really carry the mouse from
// one list to the other: a folder of the folder list dragged onto the image
// list adds all its files, whatever the file-type filter shows, and a batch
// over them stops with the "Open" box at the first file that is no image;
// Esc where a drag left the focus acts as that list's key, and the folder
// dragged is the input folder at the next opening.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ListDragSupport.h"
#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"
#include "base/image/TAImage.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_applymacrofolderdrag {

// Entries one a line, so a failure shows them.
QString Lines(const std::vector<std::string>& entries)
{
    QStringList lines;
    for (const std::string& entry : entries)
        lines.push_back(QString::fromStdString(entry));
    return lines.join('\n');
}

// Drags the row of From that shows Text onto the middle of Onto as a user
// does: press, move off the row, and once the drag is under way carry the
// mouse over Onto and let go there. Whether the drag reached Onto.
bool DragRowOnto(QListWidget& from, const QString& text, QAbstractScrollArea& onto)
{
    QWidget* target = onto.viewport();
    const QPoint over = target->rect().center();
    bool reached = false;
    // The drag runs an event loop of its own until the button comes up: the
    // rest of the gesture happens in there.
    QTimer carry;
    carry.setInterval(20);
    QObject::connect(&carry, &QTimer::timeout, &from, [&] {
        QDrag* drag = test::DragUnderWay(from);
        if (drag == nullptr) return;
        carry.stop();
        QTest::mouseMove(target, over - QPoint(4, 4));
        QTest::mouseMove(target, over);
        reached = QTest::qWaitFor([&] { return drag->target() == target; }, test::kWindowSystemWait);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, over);
    });
    carry.start();
    const bool pressed = test::PressAndDragRow(from, text).has_value();
    carry.stop();
    return pressed && reached;
}

// A small FITS image the batch can open.
void WriteFits(const std::string& path)
{
    TAImage image;
    image.Resize(6, 4, false);
    image.Main->SetPixel(2, 1, 100.0F);
    QVERIFY(image.SaveToFits(path, false));
}

} // namespace ov::test::tst_applymacrofolderdrag

namespace {

using namespace ov::test::tst_applymacrofolderdrag;

class TestApplyMacroFolderDrag : public QObject
{
    Q_OBJECT

private slots:
    void aFolderDraggedOntoTheImageListAddsAllItsFiles()
    {
        test::TProgramFixture program;
        const std::string input = program.Path("input");
        const std::string night = input + "/night";
        QVERIFY(QDir().mkpath(QString::fromStdString(night + "/calibration")));
        WriteFits(night + "/a.fit");
        QImage picture(QSize(5, 3), QImage::Format_Grayscale8);
        picture.fill(40);
        QVERIFY(picture.save(QString::fromStdString(night + "/b.png")));
        for (const std::string& file : {night + "/c.txt", night + "/calibration/dark.fits"})
            test::MakeSmallFile(file);

        bool batched = false;
        QString boxTitle;
        QString boxText;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* apply = dynamic_cast<TFormAppMacro*>(&form);
            if (apply == nullptr) return;
            program.AnswerFile(input);
            QTest::mouseClick(&apply->ButInputDir, Qt::LeftButton);
            QCOMPARE(apply->LBDir.Directory(), input);
            // The box the batch shows at the text file.
            program.AnswerDialog([&](QDialog& dialog) {
                auto* box = qobject_cast<QMessageBox*>(&dialog);
                if (box == nullptr) return int(QDialog::Rejected);
                boxTitle = box->windowTitle();
                boxText = box->text();
                box->button(QMessageBox::Ok)->click();
                return box->result();
            });
            QVERIFY(apply->CBFilter.currentText().startsWith(QStringLiteral("FITS")));
            QVERIFY(QTest::qWaitForWindowExposed(apply, test::kWindowSystemWait));
            QVERIFY(DragRowOnto(apply->LBDir, QStringLiteral("night"), apply->LBImages));
            QCOMPARE(Lines(apply->ImageEntries()),
                     Lines({night + "/a.fit", night + "/b.png", night + "/c.txt"}));
            QCOMPARE(apply->LabImage.Text(), QStringLiteral("Images 3"));
            QCOMPARE(apply->LBDir.Directory(), input);
            // No macro, nothing saved: each image is opened and closed again.
            QVERIFY(!apply->CBSaveImages.Checked());
            QVERIFY(apply->ButOk.isEnabled());
            QTest::mouseClick(&apply->ButOk, Qt::LeftButton);
            batched = apply->ModalResult() == vcl::mrOk;
        });
        QVERIFY(program.ClickMenu("ApMacro1"));
        QVERIFY(batched);
        for (int i = 0; i < 100 && (boxTitle.isEmpty() || !program.Main().isEnabled()); ++i)
            program.Wait(200);
        QVERIFY(program.Main().isEnabled());
        QCOMPARE(boxTitle, QStringLiteral("Open"));
        QVERIFY2(boxText.contains(QString::fromStdString(night + "/c.txt")), qPrintable(boxText));
        // The batch has ended: the images before the text file are closed.
        QVERIFY(program.Main().MdiArea.subWindowList().isEmpty());
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // A drag leaves the focus on the list it started in. There Esc clears
    // the file list's selection, as the list's other keys act on it, and the
    // window stays; Esc elsewhere closes it. A folder dragged from the
    // folder list is where the next opening starts.
    void escapeAndTheInputFolderAfterADrag()
    {
        test::TProgramFixture program;
        const std::string input = program.Path("input");
        const std::string night = input + "/night";
        QVERIFY(QDir().mkpath(QString::fromStdString(night)));
        for (const std::string& file : {input + "/m42_001.fit", night + "/m42_002.fit"})
            test::MakeSmallFile(file);

        struct TDragCase
        {
            const char* What;
            QListWidget& (*List)(TFormAppMacro&);
            QString Row;
            // Esc in the list leaves the window open.
            bool EscapeStays;
        };
        const std::vector<TDragCase> cases = {
            {"a file of the file list", [](TFormAppMacro& f) -> QListWidget& { return f.LBFiles; },
             QStringLiteral("m42_001.fit"), true},
            {"a folder of the folder list", [](TFormAppMacro& f) -> QListWidget& { return f.LBDir; },
             QStringLiteral("night"), false},
        };
        for (const TDragCase& c : cases) {
            bool closed = false;
            program.AnswerForms([&](vcl::TForm& form) {
                auto* apply = dynamic_cast<TFormAppMacro*>(&form);
                if (apply == nullptr) return;
                if (&c == &cases.front()) {
                    program.AnswerFile(input);
                    QTest::mouseClick(&apply->ButInputDir, Qt::LeftButton);
                }
                QVERIFY2(apply->LBDir.Directory() == input, c.What);
                QVERIFY(QTest::qWaitForWindowExposed(apply, test::kWindowSystemWait));
                QVERIFY2(DragRowOnto(c.List(*apply), c.Row, apply->LBImages), c.What);
                // The window system hands the keys back once the drag is over.
                QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == &c.List(*apply), c.What,
                                          test::kWindowSystemWait);
                if (c.EscapeStays) {
                    QVERIFY(apply->LBFiles.SelCount() > 0);
                    program.Key(Qt::Key_Escape);
                    QVERIFY2(apply->isVisible() && apply->ModalResult() == vcl::mrNone, c.What);
                    QCOMPARE(apply->LBFiles.SelCount(), 0);
                    // Esc with the focus on the image list.
                    QListWidget& images = apply->LBImages;
                    QVERIFY(images.count() > 0);
                    QTest::mouseClick(images.viewport(), Qt::LeftButton, Qt::NoModifier,
                                      images.visualItemRect(images.item(0)).center());
                    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(&images),
                                              test::kWindowSystemWait);
                }
                program.Key(Qt::Key_Escape);
                closed = apply->ModalResult() == vcl::mrCancel;
            });
            QVERIFY(program.ClickMenu("ApMacro1"));
            QVERIFY2(closed, c.What);
        }
        std::string reopened;
        program.AnswerForms([&](vcl::TForm& form) {
            if (auto* apply = dynamic_cast<TFormAppMacro*>(&form)) reopened = apply->LBDir.Directory();
        });
        QVERIFY(program.ClickMenu("ApMacro1"));
        QCOMPARE(reopened, night);
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestApplyMacroFolderDrag)
#include "tst_ApplyMacroFolderDrag.moc"
