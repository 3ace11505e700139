// Preprocessing from the main window as a person runs it: Tools ›
// Preprocessing, the frames picked in the window's browser by double click
// and keys, OK with the mouse. The result window comes up current, shown and
// listed in the Window menu, also when a maximized image was current.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "preprocessing/IFormPreConfirm.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/fPreConfirm.h"
#include "preprocessing/fPreproc.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

using namespace ov;

namespace ov::test::tst_preprocresultwindow {

// A 32 x 32 16-bit FITS frame at Level, with five stars when Stars.
void WriteFrame(const std::string& path, int32_t level, bool stars)
{
    constexpr int32_t kSide = 32;
    std::string header;
    for (const std::string& card :
         {std::string("SIMPLE  =                    T"), std::string("BITPIX  =                   16"),
          std::string("NAXIS   =                    2"), std::string("NAXIS1  =                   32"),
          std::string("NAXIS2  =                   32"), std::string("END")}) {
        std::string line = card;
        // A FITS card is exactly 80 characters with no line ends, so each one is padded with
        // spaces.
        line.resize(80, ' ');
        header += line;
    }
    // The header fills a whole 2880-byte block: six cards take 480 bytes and spaces fill the rest.
    // The pixel data must start on that boundary.
    header.resize(2880, ' ');
    const int32_t spots[5][2] = {{6, 7}, {20, 10}, {15, 25}, {26, 22}, {10, 16}};
    std::string data;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // A small fixed pattern of 0 to 4 keeps the background from being perfectly flat, and
            // is the same in each run. At x = 1, y = 0 it adds 7 % 5 = 2, so level 1000 gives
            // 1002.
            double value = level + (x * 7 + y * 13) % 5;
            if (stars)
                for (const auto& spot : spots)
                    value += 3000.0 *
                             std::exp(-((x - spot[0]) * (x - spot[0]) + (y - spot[1]) * (y - spot[1])) / 3.0);
            const auto v = static_cast<int16_t>(std::lround(value));
            // FITS stores 16-bit values with the high byte first, so the bytes are split by hand
            // and do not depend on the machine's byte order.
            data += static_cast<char>((v >> 8) & 0xFF);
            data += static_cast<char>(v & 0xFF);
        }
    // The pixels take 32 * 32 * 2 = 2048 bytes; zeros pad them to 5760, a multiple of the
    // 2880-byte block.
    data.resize(5760, '\0');
    std::ofstream(path, std::ios::binary) << header << data;
}

// The document of the main window's current image window, or null.
TAstroDocument* CurrentDocument(TMainForm& main)
{
    // With no current window, or with one whose widget is not a TMainChild, the result is null, so
    // callers check it before use.
    QMdiSubWindow* current = main.MdiArea.currentSubWindow();
    auto* child = current != nullptr ? dynamic_cast<TMainChild*>(current->widget()) : nullptr;
    return child != nullptr ? child->GetDocument() : nullptr;
}

bool WindowMenuLists(TMainForm& main, const std::string& displayName)
{
    // The caption has to match the display name exactly, with its "#1 " prefix; a caption with
    // anything added would not count.
    for (int32_t i = 0; i < main.Window1.Count(); ++i)
        if (main.Window1.Items(i)->Caption() == QString::fromStdString(displayName)) return true;
    return false;
}

} // namespace ov::test::tst_preprocresultwindow

using namespace ov::test::tst_preprocresultwindow;

class TestPreprocResultWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> frames_;
    // The services are declared before the main window and so outlive it, as vcl holds just a
    // plain pointer to them. The same order is kept by hand in cleanup().
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TMainForm> main_;

    // Tools › Preprocessing; the window is answered by Answer and left by
    // OK, clicked where the window shows it.
    void RunPreprocessing(const std::function<void(TFormPreproc&)>& answer)
    {
        // The answer is installed before the menu is used, because choosing the entry runs the
        // modal window and returns after it has closed. A failed check inside the lambda leaves
        // the lambda only, not the test.
        test::AnswerModals([&answer](vcl::TForm& shown) {
            auto* form = dynamic_cast<TFormPreproc*>(&shown);
            QVERIFY(form != nullptr);
            answer(*form);
            // ClickWhereShown() returns the widget that was hit, so this fails if something else
            // lies over the OK button.
            QCOMPARE(test::ClickWhereShown(form->ButOK), static_cast<QWidget*>(&form->ButOK));
        });
        QVERIFY(test::ChooseFromMenuBar(*main_->menuBar(), "Tools", "Preprocessing"));
        // The hook refers to the caller's answer by reference, so it is removed before that
        // reference ends. If the check above returns early, cleanup() removes it.
        vcl::SetModalHook(nullptr);
        QApplication::processEvents();
    }

    // The series of file Name in the browser goes into the list of Key.
    static void AddSeries(TFormPreproc& form, const QString& name, Qt::Key key)
    {
        const QList<QListWidgetItem*> found = form.LBFiles.findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // The item's rectangle is in the coordinates of the viewport, so the double click goes
        // there, while the key goes to the list itself.
        const QPoint at = form.LBFiles.visualItemRect(found[0]).center();
        QTest::mouseDClick(form.LBFiles.viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(&form.LBFiles, key);
    }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        frames_ = std::make_unique<QTemporaryDir>();
        // The settings folder is redirected before the options are reset and initialised, so that
        // the test works with an empty folder of its own.
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ResetPreprocSession();
        const std::string folder = frames_->path().toStdString();
        // Four lights against three darks and three flats: a list filled with the wrong series
        // shows up in the light count.
        for (int32_t i = 1; i <= 4; ++i)
            WriteFrame(folder + "/light" + std::to_string(i) + ".fit", 1000, true);
        for (int32_t i = 1; i <= 3; ++i) {
            WriteFrame(folder + "/dark" + std::to_string(i) + ".fit", 100, false);
            WriteFrame(folder + "/flat" + std::to_string(i) + ".fit", 20000, false);
        }
        // The browser has to open in the folder of the frames just written, since AddSeries()
        // looks files up by name and never changes the folder.
        GlobalOptions.Files.RememberLastFolder = false;
        GlobalOptions.Files.PreprocDir = folder;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        InitializeCommands();
        InstallFormPreproc();
        InstallFormPreConfirm();
        main_.reset(vcl::CreateForm<TMainForm>());
        main_->Show();
        // As the end of the start-up does.
        main_->setEnabled(true);
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    // The order matters. The main window goes while the factories, commands and services still
    // exist; each form is released before its factory is emptied; and the services pointer is
    // cleared before the object behind it is destroyed.
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        main_.reset();
        vcl::TFormFactory<IFormPreproc>::Release();
        vcl::TFormFactory<IFormPreproc>::Install(nullptr);
        vcl::TFormFactory<IFormPreConfirm>::Release();
        vcl::TFormFactory<IFormPreConfirm>::Install(nullptr);
        FinalizeCommands();
        vcl::SetUiServices(nullptr);
        ui_.reset();
        ResetPreprocSession();
        qunsetenv("ORVETICA_CONFIG_DIR");
    }

    void theStackedResultIsCurrentShownAndListed()
    {
        RunPreprocessing([](TFormPreproc& form) {
            // One double-clicked file stands for its whole numbered series: dark1.fit brings in
            // three frames, light1.fit four. The keys 2, 3 and 1 send them to the darks, flats and
            // lights.
            AddSeries(form, "dark1.fit", Qt::Key_2);
            AddSeries(form, "flat1.fit", Qt::Key_3);
            AddSeries(form, "light1.fit", Qt::Key_1);
            QCOMPARE(form.LBImages.ItemCount(), 4);
            QCOMPARE(form.LBDark.ItemCount(), 3);
            QCOMPARE(form.LBFlat.ItemCount(), 3);
        });
        TAstroDocument* first = CurrentDocument(*main_);
        QVERIFY(first != nullptr);
        QCOMPARE(first->GetDisplayName(), std::string("#1 Preprocessing01.fit"));
        QVERIFY(main_->MdiArea.currentSubWindow()->isVisible());
        QVERIFY(WindowMenuLists(*main_, first->GetDisplayName()));

        // Maximized by a double click on its title bar, the first result
        // gives way to the next one.
        QMdiSubWindow* frame = main_->MdiArea.currentSubWindow();
        // A third of the way along the frame and half the title bar down, the point is on the bar
        // but away from both its ends.
        const QPoint title(frame->width() / 3,
                           frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame) / 2);
        QTest::mouseMove(frame, title);
        QTest::mouseDClick(frame, Qt::LeftButton, {}, title);
        QVERIFY(frame->isMaximized());
        // Nothing is added this time: the session is reset only in init() and cleanup(), so the
        // second run finds the four lights of the first one still listed.
        RunPreprocessing([](TFormPreproc& form) { QCOMPARE(form.LBImages.ItemCount(), 4); });
        TAstroDocument* second = CurrentDocument(*main_);
        QVERIFY(second != nullptr);
        QCOMPARE(second->GetDisplayName(), std::string("#2 Preprocessing02.fit"));
        QVERIFY(main_->MdiArea.currentSubWindow()->isVisible());
        // The maximized state passes on to the new result, which must not come up behind the old
        // image or at normal size.
        QVERIFY(main_->MdiArea.currentSubWindow()->isMaximized());
        QVERIFY(WindowMenuLists(*main_, second->GetDisplayName()));
        // Message boxes are recorded instead of shown, so an empty list proves that neither run
        // raised a warning on the way.
        QVERIFY(ui_->Boxes.empty());
    }
};

ORVETICA_GUI_TEST_MAIN(TestPreprocResultWindow)
#include "tst_PreprocResultWindow.moc"
