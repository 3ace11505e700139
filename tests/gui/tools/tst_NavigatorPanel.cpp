/*
 * Builds a navigator panel on an 800 by 600 image panel and checks both directions between them:
 * the image panel's size and zoom decide what the thumbnail paints, and a left press in the
 * thumbnail moves the image panel's offset. SetPicture and SizeThumbnail come before drawing,
 * placing or clicking, since the thumbnail's size follows from the picture's proportions. The
 * options are global, so init resets them before each test.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "documents/view/ImaPanel.h"
#include "tools/NavigatorPanel.h"
#include "vcl/TBitmap.h"

#include <QtTest>

using namespace ov;

// The navigator thumbnail on a real viewport: its size, its frame and view
// rectangle, and where its clicks scroll.
class TestNavigatorPanel : public QObject
{
    Q_OBJECT

    static QRgb At(const TNavigatorPanel& thumb, int32_t x, int32_t y)
    {
        // QImage::pixel gives 0xAARRGGBB; dropping the alpha byte lets the result be compared with
        // plain RRGGBB values.
        return thumb.Buffer().pixel(x, y) & 0xFFFFFFu;
    }

private slots:
    void init() { ResetGlobalOptions(); }

    void drawsTheFrameAndTheViewOnlyWhileTheImageDoesNotFit()
    {
        TImaPanel panel;
        panel.resize(800, 600);
        vcl::TBitmap picture(400, 200, vcl::TPixelFormat::pf32bit);
        auto* thumb = new TNavigatorPanel(&panel);
        GlobalOptions.Image.ThumbColor = 0x0000FF; // red
        // 4000 by 2000 exceeds the viewport, 400 by 200 fits. Both are 2:1, so both give the same
        // 202 by 101 thumbnail.
        for (const auto& [w, h, rectShown] : {std::tuple{4000, 2000, true}, std::tuple{400, 200, false}}) {
            panel.SetImageSizeAndZoom(w, h, 0);
            thumb->SetPicture(w, h, &picture);
            thumb->SizeThumbnail(100);
            QCOMPARE(thumb->width(), 202);
            QCOMPARE(thumb->height(), 101);
            thumb->Draw(false);
            QCOMPARE(At(*thumb, 0, 0), 0x707070u);
            QCOMPARE(At(*thumb, 201, 100), 0x707070u);
            const TNavigator& nav = thumb->Navigator;
            // The option keeps red in the low byte, a QRgb in the high one: 0x0000FF there is
            // 0xFF0000 here.
            QCOMPARE(At(*thumb, nav.Left, nav.Top) == 0xFF0000u, rectShown);
            // Unchanged: nothing to draw again.
            QVERIFY(!thumb->Navigator.SetViewRect(w, h, panel, 202, 101, true));
        }
        // At the bottom, above the scroll bar; in the top corner on request.
        panel.SetImageSizeAndZoom(4000, 2000, 0);
        GlobalOptions.Image.ThumbTopCorner = false;
        thumb->PlaceThumbnail();
        QCOMPARE(thumb->y(), 600 - (panel.HBarState.Visible ? panel.HBarState.Height : 0) - 101);
        GlobalOptions.Image.ThumbTopCorner = true;
        thumb->PlaceThumbnail();
        QCOMPARE(thumb->y(), 0);
    }

    void onlyTheLeftButtonScrollsAndDrags()
    {
        TImaPanel panel;
        panel.resize(800, 600);
        panel.SetImageSizeAndZoom(4000, 2000, 0);
        auto* thumb = new TNavigatorPanel(&panel);
        thumb->SetPicture(4000, 2000, nullptr);
        thumb->SizeThumbnail(100);
        thumb->show();
        int scrolled = 0;
        thumb->OnScrolled = [&](vcl::TComponent*) { ++scrolled; };
        int menus = 0;
        thumb->OnThumbMenu = [&](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
            ++menus;
        };
        const int32_t x0 = panel.OffsetX;
        QTest::mousePress(thumb, Qt::RightButton, {}, QPoint(101, 50));
        // This move would scroll if the right press had begun a drag.
        QTest::mouseMove(thumb, QPoint(150, 60));
        QTest::mouseRelease(thumb, Qt::RightButton, {}, QPoint(150, 60));
        QCOMPARE(scrolled, 0);
        QCOMPARE(panel.OffsetX, x0);
        QCOMPARE(menus, 1);
        QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(101, 50));
        QCOMPARE(scrolled, 1);
        // The press was in the middle of the 202 wide thumbnail: 101 / 202 * 4000 = 2000.
        QVERIFY(std::abs(panel.GetViewCenter().x - 2000) <= 2);
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(101, 50));
        QVERIFY(!thumb->Navigator.Dragging);
        QCOMPARE(menus, 1);
    }
};

ORVETICA_GUI_TEST_MAIN(TestNavigatorPanel)
#include "tst_NavigatorPanel.moc"
