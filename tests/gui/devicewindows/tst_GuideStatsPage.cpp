/*
 * Tests the page with the guide graphs, the error drawing and their popup menu on its own, without
 * the windows that host it. Each test gets a fresh history and a page that points to it, and
 * counts the page's callbacks instead of acting on them, except for clearing, which empties the
 * history. Input comes as synthetic mouse and wheel events, menu triggers and button clicks.
 * Results are read from the history, the global options, the drawn buffers, the clipboard and
 * saved files.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/GuideHistory.h"
#include "devicewindows/GuideStatsPage.h"
#include "ui/TDMFile.h"
#include "vcl/RecordingUiServices.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

using namespace ov;

namespace {

// Delivers the event straight to the widget and returns after it has been handled, so a check may
// follow at once. The height is fixed because only x matters for scrolling. For a move, button is
// NoButton and held tells whether the drag is still on, as Qt reports it.
void SendGraphMouse(QWidget& graph, QEvent::Type type, int32_t x, Qt::MouseButton button,
                    Qt::MouseButtons held)
{
    const QPointF at(x, 20);
    QMouseEvent event(type, at, graph.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&graph, &event);
}

// Binary mode keeps the \r\n line ends on every platform, so the text can be compared with the
// clipboard byte by byte. A file that cannot be opened gives an empty string.
std::string ReadStatsFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pixels of a buffer that are not the background (black).
int32_t LitPixels(const QImage& image)
{
    // The mask drops the alpha byte, since opaque black would otherwise count as lit.
    int32_t lit = 0;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) ++lit;
    return lit;
}

class TestGuideStatsPage : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    // Declared before the page, which holds a plain pointer to it, so that the page is destroyed
    // first.
    std::unique_ptr<TGuideHistory> history_;
    std::unique_ptr<TGuideStatsPage> page_;
    int32_t cleared_ = 0;
    int32_t copied_ = 0;
    int32_t bandChanges_ = 0;

    // Also used to reopen the page in the middle of a test: the old page is replaced, while the
    // history and the counters stay.
    void MakePage()
    {
        page_ = std::make_unique<TGuideStatsPage>();
        page_->resize(300, 420);
        page_->show();
        page_->History = history_.get();
        // The page only asks for clearing; emptying the history is left to this callback, which is
        // why a test can check both the counter and the entry count.
        page_->OnClear = [this] {
            InitGuideHistory(*history_, 0);
            ++cleared_;
        };
        page_->OnCopied = [this] { ++copied_; };
        page_->OnDeadBandChanged = [this] { ++bandChanges_; };
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        ui_.Boxes.clear();
        history_ = std::make_unique<TGuideHistory>();
        InitGuideHistory(*history_, 0);
        cleared_ = copied_ = bandChanges_ = 0;
        // Comes last because the page reads the options and takes the history pointer prepared
        // above.
        MakePage();
    }
    void cleanup()
    {
        page_.reset();
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theZoomTickFollowsTheOptionsWhenTheWindowOpens()
    {
        // Pairs of stored zoom and ticked menu item. Zooms 1 to 3 tick items 0 to 2; a value
        // outside that range, such as 0 or 7, ticks the middle one.
        const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 1}, {7, 1}};
        for (const auto& [zoom, ticked] : cases) {
            GlobalOptions.Guide.GraphZoom = zoom;
            // The tick is set when the page opens, so each case needs a new page.
            MakePage();
            for (int32_t i = 0; i < 3; ++i)
                QCOMPARE(page_->MenuZoom[static_cast<size_t>(i)]->isChecked(), i == ticked);
        }
        page_->MenuZoom[0]->trigger();
        QCOMPARE(GlobalOptions.Guide.GraphZoom, 1);
        QVERIFY(page_->MenuZoom[0]->isChecked());
        QVERIFY(!page_->MenuZoom[1]->isChecked());
    }

    void zoomNeedsEntriesInTheAutoguider()
    {
        // With this flag the zoom items stay disabled while the history is empty; a single entry
        // is enough to enable them. The menu is opened again because the state is worked out when
        // it pops up.
        page_->ZoomNeedsEntries = true;
        page_->PopupMenu();
        QVERIFY(!page_->MenuZoom[0]->isEnabled());
        page_->StatsMenu.hide();
        AddGuideHistory(*history_, 0.1, 0.2, 1000);
        page_->PopupMenu();
        QVERIFY(page_->MenuZoom[2]->isEnabled());
        page_->StatsMenu.hide();
    }

    void draggingScrollsTheGraphsInZoomSteps()
    {
        GlobalOptions.Guide.GraphZoom = 3;
        // The RA values repeat every 7 entries. The drag below scrolls by 20, which is no multiple
        // of 7, so the picture has to change.
        for (int32_t i = 0; i < 200; ++i)
            AddGuideHistory(*history_, i % 7 * 0.1, -0.2, i * 1000);
        page_->Redraw();
        // A deep copy, because later drawing goes on in the page's own buffer.
        const QImage live = page_->PBGraphRA.Buffer().copy();
        QWidget& graph = page_->PBGraphRA;
        SendGraphMouse(graph, QEvent::MouseButtonPress, 200, Qt::LeftButton, Qt::LeftButton);
        // The offset is the distance from the press divided by the zoom, without its fraction:
        // (200 - 140) / 3 = 20, and at 141 it is 59 / 3 = 19. It is measured from the press and
        // not from the last move, so going back to 170 gives 30 / 3 = 10 even after the stop at
        // -1.
        SendGraphMouse(graph, QEvent::MouseMove, 140, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(history_->ScrollBack, 20);
        QVERIFY(page_->PBGraphRA.Buffer() != live);
        SendGraphMouse(graph, QEvent::MouseMove, 141, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(history_->ScrollBack, 19);
        // Right of the live end it stops at -1.
        SendGraphMouse(graph, QEvent::MouseMove, 290, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(history_->ScrollBack, -1);
        SendGraphMouse(graph, QEvent::MouseMove, 170, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(history_->ScrollBack, 10);
        SendGraphMouse(graph, QEvent::MouseButtonRelease, 170, Qt::LeftButton, Qt::NoButton);
        // Released, moving scrolls no more.
        SendGraphMouse(graph, QEvent::MouseMove, 20, Qt::NoButton, Qt::NoButton);
        QCOMPARE(history_->ScrollBack, 10);
        // A new drag starts from the offset it left.
        SendGraphMouse(page_->PBGraphDE, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
        // The start offset of 10 plus 60 / 3 = 20 gives 30. Both graphs share one offset, so a
        // drag on the second continues what the first one left.
        SendGraphMouse(page_->PBGraphDE, QEvent::MouseMove, 40, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(history_->ScrollBack, 30);
        SendGraphMouse(page_->PBGraphDE, QEvent::MouseButtonRelease, 40, Qt::LeftButton, Qt::NoButton);
    }

    void theGraphsAndTheDrawingShowTheHistory()
    {
        page_->Redraw();
        // The empty drawings serve as the baseline, so whatever they already contain does not
        // count as plotted history.
        const int32_t emptyRA = LitPixels(page_->PBGraphRA.Buffer());
        const int32_t emptyErrors = LitPixels(page_->PBErrors.Buffer());
        for (int32_t i = 0; i < 50; ++i)
            AddGuideHistory(*history_, 0.8, -0.6, i * 1000);
        page_->Redraw();
        QCOMPARE(page_->StarsBitmap.Width, page_->PBErrors.width());
        QCOMPARE(page_->StarsBitmap.Height, page_->PBErrors.height());
        QVERIFY(LitPixels(page_->PBGraphRA.Buffer()) > emptyRA + 50);
        QVERIFY(LitPixels(page_->PBErrors.Buffer()) > emptyErrors);
        // A resized page draws at its new size.
        page_->resize(360, 500);
        page_->Redraw();
        QCOMPARE(page_->StarsBitmap.Width, page_->PBErrors.width());
        // The drawing is 8 pixels narrower than the page: 360 - 8 = 352.
        QCOMPARE(page_->PBErrors.width(), 352);
    }

    void theWheelStepsTheGraphScale()
    {
        QCOMPARE(history_->Scale, 1.0);
        // An angle delta of 120 is one wheel notch. One notch up adds 0.05; forty down at that
        // step would end at -0.95, so the last check shows the lower limit of 0.1.
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page_.get(), &up);
        QCOMPARE(history_->Scale, 1.05);
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        for (int32_t i = 0; i < 40; ++i)
            QCoreApplication::sendEvent(page_.get(), &down);
        QCOMPARE(history_->Scale, 0.1);
    }

    void deadBandButtonsStepWithinTheLimits()
    {
        QVERIFY(page_->PanDeadBand.isHidden());
        page_->MenuDeadBand->trigger();
        QVERIFY(!page_->PanDeadBand.isHidden());
        QVERIFY(page_->MenuDeadBand->isChecked());
        page_->ButRAPlus.Click();
        QCOMPARE(GlobalOptions.Guide.DontGuideRAMin, 0.31);
        page_->ButDEMinus.Click();
        QCOMPARE(GlobalOptions.Guide.DontGuideDEMin, 0.34);
        QCOMPARE(bandChanges_, 2);
        // At the lower limit of 0.05 another step down changes nothing.
        GlobalOptions.Guide.DontGuideRAMin = 0.05;
        page_->ButRAMinus.Click();
        QCOMPARE(GlobalOptions.Guide.DontGuideRAMin, 0.05);
        // The other band comes back within the limits as well.
        GlobalOptions.Guide.DontGuideDEMin = 3.0;
        GlobalOptions.Guide.DontGuideRAMin = 7.0;
        page_->ButDEPlus.Click();
        QCOMPARE(GlobalOptions.Guide.DontGuideDEMin, 3.0);
        QCOMPARE(GlobalOptions.Guide.DontGuideRAMin, 3.0);
        page_->MenuDeadBand->trigger();
        QVERIFY(page_->PanDeadBand.isHidden());
        QVERIFY(!page_->MenuDeadBand->isChecked());
    }

    void copySaveAndClear()
    {
        AddGuideHistory(*history_, 0.25, -1.5, 2000);
        page_->MenuCopy->trigger();
        // Times are stored in milliseconds and written in seconds, 2000 as 2.00, each number with
        // two decimals. The header is followed by two blank lines.
        QCOMPARE(ui_.Clipboard, std::string("RA, DEC, TIME.  [pixels, pixels, seconds]\r\n\r\n\r\n"
                                            " 0.25 -1.50    2.00\r\n"));
        QCOMPARE(copied_, 1);

        TDMFile files;
        QTemporaryDir folder;
        const QString path = folder.filePath("guide.txt");
        // Each save takes one queued answer as the path chosen in the dialog, so an answer has to
        // be pushed before every trigger.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path.toStdString()}});
        page_->MenuSave->trigger();
        const vcl::TFileDialogParams& asked = ui_.FileDialogs.back().Params;
        QVERIFY(ui_.FileDialogs.back().Save);
        QCOMPARE(asked.FileName, std::string("GuideLog.txt"));
        QCOMPARE(asked.DefaultExt, std::string("txt"));
        QCOMPARE(asked.Filter, std::string("Text files  *.txt|*.txt"));
        QCOMPARE(ReadStatsFile(path), ui_.Clipboard);

        page_->MenuClear->trigger();
        QCOMPARE(cleared_, 1);
        QCOMPARE(history_->Count, 0);
        // The same path again: an empty history writes just the header, which also shows that
        // saving replaces the old content instead of adding to it.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path.toStdString()}});
        page_->MenuSave->trigger();
        QCOMPARE(ReadStatsFile(path), std::string("RA, DEC, TIME.  [pixels, pixels, seconds]\r\n\r\n\r\n"));

        // A folder that does not exist: the write-error box.
        ui_.FileAnswers.push_back(
            vcl::TRecordingUiServices::TFileAnswer{{folder.filePath("none/guide.txt").toStdString()}});
        page_->MenuSave->trigger();
        // The count can be exact because init() empties the recorded boxes and the two good saves
        // showed none.
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Text, std::string("Cannot write file to disk"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestGuideStatsPage)
#include "tst_GuideStatsPage.moc"
