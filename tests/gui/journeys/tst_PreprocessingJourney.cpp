// Preprocessing as a user runs it in the real program: Tools ›
// Preprocessing, the frames of a small stack picked in the window's browser
// by double click and keys, OK with the mouse; the stacked result comes up
// as the active image window, listed in the Window menu, also when the image
// that was active before is maximized. Return in the browser's folder list
// opens the folder without closing the window.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ProgramFixture.h"

#include "base/options/TOVOptions.h"
#include "preprocessing/fPreproc.h"

#include <QMdiSubWindow>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ov;

namespace ov::test::tst_preprocessingjourney {

// A 32 x 32 16-bit FITS frame at Level, with five stars when Stars.
void WriteStackFrame(const std::string& path, int32_t level, bool stars)
{
    constexpr int32_t kSide = 32;
    std::string header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                   32",
                             "NAXIS2  =                   32", "END"}) {
        std::string line = card;
        line.resize(80, ' ');
        header += line;
    }
    header.resize(2880, ' ');
    const int32_t spots[5][2] = {{6, 7}, {20, 10}, {15, 25}, {26, 22}, {10, 16}};
    std::string data;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            double value = level + (x * 7 + y * 13) % 5;
            if (stars)
                for (const auto& spot : spots)
                    value += 3000.0 *
                             std::exp(-((x - spot[0]) * (x - spot[0]) + (y - spot[1]) * (y - spot[1])) / 3.0);
            const auto v = static_cast<int16_t>(std::lround(value));
            data += static_cast<char>((v >> 8) & 0xFF);
            data += static_cast<char>(v & 0xFF);
        }
    data.resize(5760, '\0');
    std::ofstream(path, std::ios::binary) << header << data;
}

// The series of file Name in the preprocessing browser goes, by a double
// click and a key, into the list of Key.
void AddSeries(TFormPreproc& form, const QString& name, Qt::Key key)
{
    const QList<QListWidgetItem*> found = form.LBFiles.findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    const QPoint at = form.LBFiles.visualItemRect(found[0]).center();
    QTest::mouseDClick(form.LBFiles.viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(&form.LBFiles, key);
}

bool WindowMenuLists(TMainForm& main, const QString& displayName)
{
    for (int32_t i = 0; i < main.Window1.Count(); ++i)
        if (main.Window1.Items(i)->Caption() == displayName) return true;
    return false;
}

} // namespace ov::test::tst_preprocessingjourney

namespace {

using namespace ov::test::tst_preprocessingjourney;

class TestPreprocessingJourney : public QObject
{
    Q_OBJECT

private slots:
    void aSmallStackComesUpAsTheActiveImage()
    {
        test::TProgramFixture program;
        const std::string folder = program.Path("frames");
        std::filesystem::create_directories(folder);
        for (int32_t i = 1; i <= 4; ++i)
            WriteStackFrame(folder + "/light" + std::to_string(i) + ".fit", 1000, true);
        for (int32_t i = 1; i <= 3; ++i) {
            WriteStackFrame(folder + "/dark" + std::to_string(i) + ".fit", 100, false);
            WriteStackFrame(folder + "/flat" + std::to_string(i) + ".fit", 20000, false);
        }
        // The browser opens on the folder the user keeps the frames in.
        GlobalOptions.Files.RememberLastFolder = false;
        GlobalOptions.Files.PreprocDir = folder;
        int32_t windows = 0;
        program.AnswerForms([&windows](vcl::TForm& form) {
            auto* preproc = dynamic_cast<TFormPreproc*>(&form);
            QVERIFY(preproc != nullptr);
            ++windows;
            if (preproc->LBImages.ItemCount() == 0) {
                AddSeries(*preproc, "dark1.fit", Qt::Key_2);
                AddSeries(*preproc, "flat1.fit", Qt::Key_3);
                AddSeries(*preproc, "light1.fit", Qt::Key_1);
            }
            QCOMPARE(preproc->LBImages.ItemCount(), 4);
            QCOMPARE(preproc->LBDark.ItemCount(), 3);
            QCOMPARE(preproc->LBFlat.ItemCount(), 3);
            QCOMPARE(test::ClickWhereShown(preproc->ButOK), static_cast<QWidget*>(&preproc->ButOK));
        });

        QVERIFY(program.ClickMenu("PreProcess1"));
        QCOMPARE(windows, 1);
        TMainChild* first = program.ActiveImage();
        QVERIFY(first != nullptr);
        QCOMPARE(first->GetDocument()->GetDisplayName(), std::string("#1 Preprocessing01.fit"));
        QVERIFY(first->SubWindow().isVisible());
        QVERIFY(WindowMenuLists(program.Main(), "#1 Preprocessing01.fit"));
        // The stars of the lights are in the stack, the dark and flat taken out.
        const TAImage& stacked = *first->GetDocument()->Image;
        QCOMPARE(stacked.Width(), 32);
        QVERIFY2(stacked.Maximum > 1000.0f, qPrintable(QString::number(stacked.Maximum)));

        // Maximized by a double click on its title bar, the first result
        // gives way to the next one.
        QMdiSubWindow& frame = first->SubWindow();
        const QPoint title(frame.width() / 3,
                           frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame) / 2);
        QTest::mouseMove(&frame, title);
        QTest::mouseDClick(&frame, Qt::LeftButton, {}, title);
        QVERIFY(frame.isMaximized());
        QVERIFY(program.ClickMenu("PreProcess1"));
        QCOMPARE(windows, 2);
        TMainChild* second = program.ActiveImage();
        QVERIFY(second != nullptr);
        QCOMPARE(second->GetDocument()->GetDisplayName(), std::string("#2 Preprocessing02.fit"));
        QVERIFY(second->SubWindow().isMaximized());
        QVERIFY(WindowMenuLists(program.Main(), "#2 Preprocessing02.fit"));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // Return on a folder of the browser's folder list opens it, as a double
    // click does, and leaves the window open: the OK button takes Return
    // only where no control does. Esc then cancels.
    void returnInTheFolderListOpensTheFolder()
    {
        test::TProgramFixture program;
        const std::string folder = program.Path("frames");
        const std::string night = folder + "/night";
        std::filesystem::create_directories(night);
        WriteStackFrame(folder + "/light1.fit", 1000, true);
        WriteStackFrame(night + "/light2.fit", 1000, true);
        GlobalOptions.Files.RememberLastFolder = false;
        GlobalOptions.Files.PreprocDir = folder;
        bool walked = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* preproc = dynamic_cast<TFormPreproc*>(&form);
            QVERIFY(preproc != nullptr);
            // A frame to stack, so that OK would start the run.
            QTest::mouseClick(&preproc->ButReset, Qt::LeftButton);
            AddSeries(*preproc, "light1.fit", Qt::Key_1);
            QCOMPARE(preproc->LBImages.ItemCount(), 1);
            TMyDirListBox& folders = preproc->LBDir;
            QCOMPARE(folders.Directory(), folder);
            const QList<QListWidgetItem*> found =
                folders.findItems(QStringLiteral("night"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            QTest::mouseClick(folders.viewport(), Qt::LeftButton, {},
                              folders.visualItemRect(found[0]).center());
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(&folders),
                                      test::kWindowSystemWait);
            program.Key(Qt::Key_Return);
            QCOMPARE(preproc->ModalResult(), vcl::mrNone);
            QVERIFY(preproc->isVisible());
            QCOMPARE(folders.Directory(), night);
            QCOMPARE(preproc->LBFiles.Directory(), night);
            QCOMPARE(preproc->LBFiles.findItems(QStringLiteral("light2.fit"), Qt::MatchExactly).size(), 1);
            program.Key(Qt::Key_Escape);
            walked = preproc->ModalResult() == vcl::mrCancel;
        });
        QVERIFY(program.ClickMenu("PreProcess1"));
        QVERIFY(walked);
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPreprocessingJourney)
#include "tst_PreprocessingJourney.moc"
