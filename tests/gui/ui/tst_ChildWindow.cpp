/*
 * Checks the helper that gives a plain form a self-drawn caption, a frame with resize bands and a
 * place that follows the main window. Each test builds a small form with a caption panel and a
 * content widget and calls Setup before anything else, because the layout, the offsets and the
 * pinned state start there. The test then calls the helper's handlers directly or moves the real
 * form, and reads back geometry, return codes or painted pixels. Fakes for the main window, the
 * clock and the platform services are installed before each test and removed after it.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "base/Colors.h"
#include "core/documents/FakeWindows.h"
#include "platform/Clock.h"
#include "ui/CaptionGlyphs.h"
#include "ui/ChildWindow.h"
#include "ui/PaintImageCaption.h"
#include "ui/TDMFile.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TCustomControl.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;

namespace child_window_test {

// A tool window: a form with a caption panel and its content.
struct TToolWindow
{
    // The panel and the content are children of the form, which deletes them. The helper is the
    // last member, so it is destroyed first, while the form still exists.
    TToolWindow()
    {
        form.resize(400, 300);
        panel = new vcl::TCustomControl(&form);
        // Deliberately not the caption's real size, so the geometry checked after Setup can only
        // come from Setup.
        panel->resize(10, 20);
        client = new QWidget(&form);
    }

    QWidget form;
    vcl::TCustomControl* panel;
    QWidget* client;
    TChildWindow child;
};

} // namespace child_window_test

using namespace child_window_test;

class TestChildWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The fakes go in before the main form is made, and the call log is emptied last, so a
        // test sees only the calls it caused itself.
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        // The last caption press is remembered outside the window object; forgetting it keeps a
        // press in one test from affecting the next.
        ResetCaptionLastPress();
        vcl::ResetSystemColors();
        main_ = std::make_unique<test::TFakeMainForm>();
        // Left, top, right, bottom: a main window of 1200 by 900 at (100, 50).
        main_->MainBounds = {100, 50, 1300, 950};
        test::CallLog().clear();
    }
    void cleanup()
    {
        // The main form goes while the fake services are still in place, the reverse of the order
        // in init.
        main_.reset();
        // One test hands over a manual clock that is local to it. Detaching it here also covers
        // the case where that test stops at a failed check.
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void setupLaysTheWindowOut()
    {
        TToolWindow tool;
        tool.child.Setup(tool.form, *tool.panel, *tool.client, 1, 0, 40);
        QVERIFY(tool.form.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The sides take 6 pixels each, so 400 - 12 = 388. The caption starts at 3 and is 23 high,
        // the content starts at 26 and is 300 - 32 = 268 high, which leaves 6 pixels at the
        // bottom.
        QCOMPARE(tool.panel->geometry(), QRect(6, 3, 388, 23));
        QCOMPARE(tool.client->geometry(), QRect(6, 26, 388, 300 - 23 - 9));
        QCOMPARE(tool.child.CaptionBitmap.Width(), 120);
        QCOMPARE(tool.child.CaptionBitmap.Height(), 23);
        QVERIFY(tool.child.Pinned);
        // Centred over the main window and shifted by 8: 400 + 8 = 408. The vertical offset is the
        // last argument of Setup.
        QCOMPARE(tool.child.OffsetX, (1200 - 400) / 2 + 8);
        QCOMPARE(tool.child.OffsetY, 40);
        // Both follow the window's size.
        tool.form.show();
        tool.form.resize(500, 400);
        QCOMPARE(tool.panel->geometry(), QRect(6, 3, 488, 23));
        QCOMPARE(tool.client->geometry(), QRect(6, 26, 488, 400 - 23 - 9));

        tool.child.PlaceFromMain(tool.form);
        // Offsets count from the main window's top left corner, so the top is 50 + 40 = 90.
        QCOMPARE(tool.form.pos(), QPoint(100 + tool.child.OffsetX, 90));
        QCOMPARE(tool.child.SavedWidth, 500);
        int32_t width = 0;
        int32_t height = 0;
        tool.child.SaveSize(tool.form, width, height);
        QCOMPARE(width, 500);
        // A width of 100 is not accepted and the form stays 500 wide; 320 by 240 below is.
        tool.child.RestoreSize(tool.form, 100, 400);
        QCOMPARE(tool.form.size(), QSize(500, 400));
        tool.child.RestoreSize(tool.form, 320, 240);
        QCOMPARE(tool.form.size(), QSize(320, 240));
    }

    void collapsingKeepsTheCaption()
    {
        TToolWindow tool;
        tool.child.Setup(tool.form, *tool.panel, *tool.client, 1, 0, 40);
        // Larger than the collapsed height, so the form can only shrink if collapsing lifts the
        // minimum; expanding has to bring it back.
        tool.form.setMinimumSize(200, 150);
        tool.form.show();
        tool.child.ToggleCollapse(tool.form, *tool.panel, *tool.client);
        QVERIFY(tool.child.Collapsed);
        QVERIFY(!tool.client->isVisible());
        // 253 by 29: eleven caption heights wide, and the caption with 3 pixels above and below.
        QCOMPARE(tool.form.size(), QSize(11 * 23, 2 * 3 + 23));
        QCOMPARE(tool.form.minimumSize(), QSize(0, 0));
        // Marker values: a collapsed window leaves both untouched, so the small size is never
        // saved as the user's.
        int32_t width = -1;
        int32_t height = -1;
        tool.child.SaveSize(tool.form, width, height);
        QCOMPARE(width, -1);
        const QRect frame = tool.form.frameGeometry();
        // While collapsed, even the corner counts as caption: the window can be dragged there but
        // not resized.
        QCOMPARE(tool.child.NCHitTest(tool.form, HTCLIENT, frame.topLeft() + QPoint(1, 1)),
                 int32_t{HTCAPTION});
        tool.child.ToggleCollapse(tool.form, *tool.panel, *tool.client);
        QVERIFY(tool.client->isVisible());
        QCOMPARE(tool.form.size(), QSize(400, 300));
        QCOMPARE(tool.form.minimumSize(), QSize(200, 150));
        // Expanded: the resize bands of the frame.
        const QRect expanded = tool.form.frameGeometry();
        QCOMPARE(tool.child.NCHitTest(tool.form, HTCLIENT, expanded.topLeft() + QPoint(3, 3)),
                 int32_t{HTTOPLEFT});
        QCOMPARE(
            tool.child.NCHitTest(tool.form, HTCLIENT, QPoint(expanded.right() - 2, expanded.center().y())),
            int32_t{HTRIGHT});
        // In the middle no band applies, and the default result that was passed in comes back
        // unchanged.
        QCOMPARE(tool.child.NCHitTest(tool.form, HTCLIENT, expanded.center()), int32_t{HTCLIENT});
    }

    void theUsersMovesAreSnappedAndKept()
    {
        // Declared before the window and handed over before Setup, so the helper's timers run on
        // it and it outlives them.
        platform::TManualClock timers;
        vcl::SetManualTimers(&timers);
        TToolWindow tool;
        tool.child.Setup(tool.form, *tool.panel, *tool.client, 1, 0, 40);
        tool.form.show();
        // Lets the events caused by showing the form pass first, so they are not taken for a move
        // by the user.
        QCoreApplication::processEvents();
        // Stands in for docking: whatever the bounds, the window is sent to (700, 80).
        main_->Snap = [](TRect& bounds, bool borderless) {
            QVERIFY(borderless);
            bounds.Left = 700;
            bounds.Top = 80;
        };
        // Moves while the window is not active are the main window's doing.
        tool.form.move(300, 300);
        QCoreApplication::processEvents();
        // Long enough for a pending snap to fire, as the same wait shows further down; the empty
        // log proves that none was started.
        vcl::AdvanceTimers(1000);
        QVERIFY(test::CallLog().empty());
        // The user's move: the offset follows, and once the move settles the
        // window snaps to the dock.
        tool.child.Active = true;
        tool.form.move(320, 310);
        QCoreApplication::processEvents();
        // The offset follows at once, before the snap: 320 - 100 = 220 without a frame.
        QCOMPARE(tool.child.OffsetX, tool.form.x() - 100);
        vcl::AdvanceTimers(1000);
        QCOMPARE(test::CallLog(), std::vector<std::string>{"Main.SnapToDock"});
        QCOMPARE(tool.form.frameGeometry().topLeft(), QPoint(700, 80));
        // Snapping is a move as well, so the offset is taken again from the docked place, about
        // 600 and 30.
        QCOMPARE(tool.child.OffsetX, tool.form.x() - 100);
        QCOMPARE(tool.child.OffsetY, tool.form.y() - 50);
        // The main window moved: the window follows it.
        main_->MainBounds = {200, 100, 1400, 1000};
        // The offset is kept and the position recomputed: with 600 and 30, the new corner (200,
        // 100) puts the form at (800, 130).
        tool.child.ApplyOffset(tool.form);
        QCOMPARE(tool.form.pos(), QPoint(200 + tool.child.OffsetX, 100 + tool.child.OffsetY));
    }

    void captionsShowTheirTextAndButtons()
    {
        TDMFile data;
        TToolWindow tool;
        tool.child.Setup(tool.form, *tool.panel, *tool.client, 1, 0, 40);
        tool.child.CaptionText = "Statistics";
        tool.panel->Repaint();
        tool.child.PaintCaption(*tool.panel, false);
        // A real copy, because later painting goes into the same buffer.
        const QImage inactive = tool.panel->Buffer().copy();
        // The buttons fill the last 120 pixels of the caption; the positions below count from
        // here.
        const int32_t strip = tool.panel->width() - 120;
        const vcl::TColor back = CaptionBackColor(false);
        QCOMPARE(test::PixelColor(inactive, strip - 5, 1), back);
        QCOMPARE(test::PixelColor(inactive, strip + 1, 1), back);
        // The text is drawn left of the strip.
        bool text = false;
        // Looks for one pixel that differs from the background and stops there, so the test does
        // not depend on the font.
        for (int x = 0; x < 80 && !text; ++x)
            for (int y = 0; y < tool.panel->height() && !text; ++y)
                text = test::PixelColor(inactive, x, y) != back;
        QVERIFY(text);

        // Active: another background; a lit button is lighter.
        tool.child.Activate(tool.form, *tool.panel);
        const QImage active = tool.panel->Buffer().copy();
        QCOMPARE(test::PixelColor(active, strip + 1, 1), CaptionBackColor(true));
        // Offset 100 lies in button 4. Offset 91 is in the same button, where only its background
        // shows, so the lighter colour can be compared exactly.
        tool.child.CaptionMouseMove(*tool.panel, strip + 100);
        QCOMPARE(tool.child.HotButton, 4);
        QCOMPARE(test::PixelColor(tool.panel->Buffer(), strip + 91, 1),
                 ColorAdd(CaptionBackColor(true), 0x101010));
        tool.child.CaptionMouseLeave(*tool.panel);
        QCOMPARE(test::PixelColor(tool.panel->Buffer(), strip + 91, 1), CaptionBackColor(true));

        // Pressing and releasing the lock toggles it and redraws its glyph.
        const QImage locked = tool.panel->Buffer().copy(strip, 0, 30, tool.panel->height());
        tool.child.CaptionMouseDown(tool.form, *tool.panel, vcl::mbLeft, strip + 10);
        // The result names the button, and the release itself flips Pinned, which Setup had set.
        QCOMPARE(tool.child.CaptionMouseUp(*tool.panel, vcl::mbLeft, strip + 10), int32_t{crLock});
        QVERIFY(!tool.child.Pinned);
        QVERIFY(tool.panel->Buffer().copy(strip, 0, 30, tool.panel->height()) != locked);
        // Close, and a right release anywhere.
        tool.child.CaptionMouseDown(tool.form, *tool.panel, vcl::mbLeft, strip + 100);
        QCOMPARE(tool.child.CaptionMouseUp(*tool.panel, vcl::mbLeft, strip + 100), int32_t{crClose});
        // A right release needs no press before it and no particular place; 5 is far from the
        // buttons.
        QCOMPARE(tool.child.CaptionMouseUp(*tool.panel, vcl::mbRight, 5), int32_t{crCollapse});
    }

    void framesAreOutlinedInTheCaptionColour()
    {
        QImage image(50, 40, QImage::Format_RGB32);
        vcl::TCanvas canvas(image);
        // The size is exclusive: the frame's last column and row are 49 and 39.
        PaintChildFrame(canvas, 50, 40, true);
        const vcl::TColor back = CaptionBackColor(true);
        QCOMPARE(test::PixelColor(image, 0, 0), CaptionFrameColor(back, true));
        QCOMPARE(test::PixelColor(image, 49, 39), CaptionFrameColor(back, true));
        QCOMPARE(test::PixelColor(image, 25, 20), back);
        PaintChildFrame(canvas, 50, 40, false);
        QCOMPARE(test::PixelColor(image, 0, 20), CaptionFrameColor(CaptionBackColor(false), false));
    }

private:
    vcl::TRecordingUiServices ui_;
    // No test moves this clock directly, so times between presses do not depend on how fast the
    // machine is.
    platform::TManualClock clock_{100000};
    std::unique_ptr<test::TFakeMainForm> main_;
};

ORVETICA_GUI_TEST_MAIN(TestChildWindow)
#include "tst_ChildWindow.moc"
