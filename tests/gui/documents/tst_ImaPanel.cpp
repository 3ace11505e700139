/*
 * Checks the scrolling image panel through its pixels: layout of bars and paint box, mapping
 * between screen and image, the blitting paths, selection marks, mouse and bar events, and the key
 * handling of the handle panel. Most tests size the panel, set image size and zoom, install an
 * OnPBoxPaint callback that draws, and then read the paint box's buffer after Repaint. Image rows
 * count from the bottom and screen rows from the top, so expected rows are often mirrored. A
 * manual clock stands in for the platform clock as long as a panel exists.
 */
#include "gui/support/GuiTestMain.h"

#include "documents/view/ImaPanel.h"
#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"
#include "ui/THFastBar.h"
#include "ui/TVFastBar.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TPaintBox.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// Every pixel different: column and row (from the bottom) in its bytes.
TBitmap NumberedBitmap(int32_t w, int32_t h)
{
    TBitmap bitmap(w, h, TPixelFormat::pf32bit);
    // The column fills the low 12 bits and the row the next 12, so column 3 of row 2 is 0x002003.
    // Values stay unique up to 4096 pixels a side, and the top byte stays zero, as BufferPixel
    // returns it.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap.Pixels32FromBottom(y)[x] = static_cast<uint32_t>((x & 0xFFF) | (y & 0xFFF) << 12);
    return bitmap;
}

TBitmap FilledBitmap(int32_t w, int32_t h, uint32_t pixel)
{
    TBitmap bitmap(w, h, TPixelFormat::pf32bit);
    for (int32_t y = 0; y < h; ++y)
        std::fill_n(bitmap.Pixels32FromBottom(y), w, pixel);
    return bitmap;
}

// The top byte is masked off, so results compare directly with plain 24-bit colours whatever alpha
// the buffer holds.
QRgb BufferPixel(const TImaPanel& panel, int x, int y)
{
    return panel.PBox->Buffer().pixel(x, y) & 0xFFFFFFu;
}

class TestImaPanel : public QObject
{
    Q_OBJECT

    platform::TManualClock clock_{5000};
    std::unique_ptr<TImaPanel> panel_;
    int paints_ = 0;

private slots:
    void init()
    {
        platform::SetClock(&clock_);
        panel_ = std::make_unique<TImaPanel>();
        paints_ = 0;
    }
    void cleanup()
    {
        // The panel goes first, so it never outlives the clock it was created under.
        panel_.reset();
        platform::SetClock(nullptr);
    }

    void theLayoutPlacesBarsAndPaintBox()
    {
        panel_->resize(506, 506);
        panel_->SetImageSizeAndZoom(1000, 1000, 0);
        // The panel has not been shown, so isVisible would be false for its children in any case.
        // isHidden tells whether the layout itself hid the bar.
        QVERIFY(!panel_->HBar->isHidden());
        QVERIFY(!panel_->VBar->isHidden());
        // Margins of 3 on both sides and a bar of 16 leave 506 - 22 = 484 pixels. The bar then
        // covers the rest of the image, 1000 - 484 = 516, and the page is 484 / 1000 of it.
        QCOMPARE(panel_->PBox->geometry(), QRect(3, 3, 484, 484));
        QCOMPARE(panel_->HBar->Max(), 516);
        QCOMPARE(panel_->HBar->PageFraction, 0.484f);
        QCOMPARE(panel_->HBar->geometry(), QRect(2, 506 - 18, 506 - 2 - 16 - 2, 16));
        QCOMPARE(panel_->VBar->geometry(), QRect(506 - 18, 2, 16, 506 - 2 - 16 - 2));
        // Room enough: no bars, the image centred. A shown panel lays out at
        // every resize (a hidden one when it is shown).
        panel_->show();
        panel_->resize(1206, 1106);
        QVERIFY(panel_->HBar->isHidden());
        // Centred: (1206 - 1000) / 2 = 103 and (1106 - 1000) / 2 = 53.
        QCOMPARE(panel_->PBox->geometry(), QRect(103, 53, 1000, 1000));
    }

    void everyProbedPixelIsTheOneScreenToImageNames()
    {
        const TBitmap bitmap = NumberedBitmap(1000, 800);
        panel_->resize(420, 330);
        // Halftone is off, so each screen pixel shows exactly one source pixel and can be matched
        // by its number. With averaging the numbers would be blended.
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->BlitBitmap(bitmap, 0, 0, false, 0); };
        for (const double percent : {25.0, 50.0, 100.0, 200.0, 800.0}) {
            panel_->SetImageSizeAndZoom(1000, 800, PercentToZoomIndex(percent));
            // A scrolled view brings the offsets into the mapping wherever the zoomed image is
            // larger than the box.
            panel_->ScrollToImagePos(137, 93, true, false);
            panel_->PBox->Repaint();
            QCOMPARE(panel_->PBox->Buffer().size(), QSize(panel_->PBoxWidth, panel_->PBoxHeight));
            for (int y = 0; y < panel_->PBoxHeight; y += 7)
                for (int x = 0; x < panel_->PBoxWidth; x += 5) {
                    // Blitting and ScreenToImage must round alike. If they differ at some zoom,
                    // the pixel under the pointer is not the one reported, and the numbered bitmap
                    // shows it here.
                    const TPoint p = panel_->ScreenToImage(x, y);
                    QCOMPARE(BufferPixel(*panel_, x, y), bitmap.Pixels32FromBottom(p.y)[p.x]);
                }
        }
    }

    void theHalfSizeBitmapServesFiftyPercentAndBelowFortyOne()
    {
        const TBitmap full = FilledBitmap(800, 600, 0x00FF00);
        const TBitmap half = FilledBitmap(400, 300, 0xFF0000);
        panel_->resize(300, 300);
        // The two bitmaps have different plain colours, so one probed pixel tells which of them
        // PaintBitmap chose.
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->PaintBitmap(full, &half, 0); };
        struct TCase
        {
            int32_t Index;
            QRgb Pixel;
        };
        // Index -480 is 50 percent and takes the half-size bitmap, while -471, slightly larger,
        // already takes the full one. Further out the full one still serves at scale 400, and the
        // half-size one takes over again at 393.
        for (const TCase& c :
             {TCase{-480, 0xFF0000}, TCase{-471, 0x00FF00}, TCase{ScaleToZoomIndex(393), 0xFF0000},
              TCase{ScaleToZoomIndex(400), 0x00FF00}, TCase{0, 0x00FF00}}) {
            panel_->SetImageSizeAndZoom(800, 600, c.Index);
            panel_->PBox->Repaint();
            QCOMPARE(BufferPixel(*panel_, 1, 1), c.Pixel);
        }
        // Without a half-size bitmap the full one, averaged.
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->PaintBitmap(full, nullptr, 0); };
        panel_->SetImageSizeAndZoom(800, 600, -480);
        panel_->PBox->Repaint();
        QCOMPARE(BufferPixel(*panel_, 1, 1), QRgb{0x00FF00});
    }

    void zoomedOutWithHalftoneThePixelsAreAveraged()
    {
        TBitmap stripes(400, 400, TPixelFormat::pf32bit);
        for (int32_t y = 0; y < 400; ++y)
            for (int32_t x = 0; x < 400; ++x)
                stripes.Pixels32FromBottom(y)[x] = x % 2 == 0 ? 0x000000 : 0x646464;
        panel_->resize(300, 300);
        panel_->SetImageSizeAndZoom(400, 400, -480);
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->BlitBitmap(stripes, 0, 0, true, 0); };
        panel_->PBox->Repaint();
        // At 50 percent a screen pixel covers one black and one 0x64 column: (0 + 100) / 2 = 50 =
        // 0x32 in each channel.
        QCOMPARE(BufferPixel(*panel_, 10, 10), QRgb{0x323232});
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->BlitBitmap(stripes, 0, 0, false, 0); };
        panel_->PBox->Repaint();
        // Without halftone a single source column is taken, here an even one, which is black.
        QCOMPARE(BufferPixel(*panel_, 10, 10), QRgb{0x000000});
    }

    void aSelectionDrawnTwiceInXorLeavesTheBuffer()
    {
        const TBitmap bitmap = NumberedBitmap(300, 200);
        panel_->resize(400, 400);
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->BlitBitmap(bitmap, 0, 0, false, 0); };
        panel_->SetImageSizeAndZoom(300, 200, 1);
        panel_->PBox->Repaint();
        // copy() makes a deep copy, so later drawing into the buffer cannot change the reference.
        const QImage before = panel_->PBox->Buffer().copy();
        panel_->SelectionCross = true;
        for (const bool ellipse : {false, true}) {
            panel_->DrawSelection(10, 20, 80, 90, true, ellipse);
            // Guards the comparison after the second call: if nothing were drawn at all, the
            // buffer would also equal the reference.
            QVERIFY(panel_->PBox->Buffer() != before);
            panel_->DrawSelection(10, 20, 80, 90, true, ellipse);
            QCOMPARE(panel_->PBox->Buffer(), before);
        }
        panel_->SelectionFocusRect = true;
        panel_->DrawSelection(10, 20, 80, 90, true, false);
        panel_->DrawSelection(10, 20, 80, 90, true, false);
        QCOMPARE(panel_->PBox->Buffer(), before);
        panel_->DrawDottedLine(0, 0, 200, 150, true);
        panel_->DrawDottedLine(0, 0, 200, 150, true);
        QCOMPARE(panel_->PBox->Buffer(), before);
        // The canvas is left with a solid copy pen.
        QCOMPARE(panel_->PBox->Canvas().Pen.Style, psSolid);
        QCOMPARE(panel_->PBox->Canvas().Pen.Mode, pmCopy);
    }

    void aPlainSelectionFramesItsPixels()
    {
        panel_->resize(400, 400);
        panel_->SetImageSizeAndZoom(100, 100, 0);
        panel_->OnPBoxPaint = [&](TComponent*) { panel_->PBox->Canvas().FillRect({0, 0, 100, 100}); };
        // The callback fills with whatever brush is set at paint time, so the colour has to be in
        // place before Repaint.
        panel_->PBox->Canvas().Brush.Color = 0x000000;
        panel_->PBox->Repaint();
        // Pixels 10..20 by rows 79..89 from the bottom: screen rows 10..20.
        panel_->DrawSelection(10, 79, 20, 89, false, false);
        const auto isMark = [&](int x, int y) {
            const QRgb p = BufferPixel(*panel_, x, y);
            return p == 0xA0A0A0 || p == 0xE0E0E0;
        };
        // The near edges lie on the first selected pixel, 10, and the far edges one past the last,
        // 20 + 1 = 21. Pixel 22 and the inside stay black. Two greys are accepted because the
        // frame may use either at a given place.
        for (int i = 10; i <= 21; ++i) {
            QVERIFY(isMark(10, i));
            QVERIFY(isMark(21, i));
            QVERIFY(isMark(i, 10));
            QVERIFY(isMark(i, 21));
        }
        QCOMPARE(BufferPixel(*panel_, 15, 15), QRgb{0});
        QCOMPARE(BufferPixel(*panel_, 22, 15), QRgb{0});
        // Reaching past the paint box the far edges stay on it.
        panel_->DrawSelection(90, 0, 99, 9, false, false);
        // Columns 90 to 99 would put the far edge at 100, outside the box of 100 pixels, so it is
        // drawn at 99. Rows 0 to 9 from the bottom are screen rows 90 to 99 and behave the same.
        QVERIFY(isMark(99, 95));
        QVERIFY(isMark(95, 99));
    }

    void mouseEventsArriveInImagePixels()
    {
        panel_->resize(300, 300);
        panel_->SetImageSizeAndZoom(100, 80, 1);
        std::vector<TPoint> downs;
        std::vector<TPoint> moves;
        panel_->OnPBoxMouseDown = [&](TComponent* sender, TMouseButton, TShiftState, int32_t x, int32_t y) {
            QCOMPARE(sender, static_cast<TComponent*>(panel_->PBox));
            downs.push_back({x, y});
        };
        panel_->OnPBoxMouseMove = [&](TComponent*, TShiftState, int32_t x, int32_t y) {
            moves.push_back({x, y});
        };
        panel_->show();
        QTest::mousePress(panel_->PBox, Qt::LeftButton, {}, QPoint(7, 3));
        QTest::mouseRelease(panel_->PBox, Qt::LeftButton, {}, QPoint(7, 3));
        QTest::mouseMove(panel_->PBox, QPoint(41, 21));
        QCOMPARE(downs.size(), size_t{1});
        // At 200 percent the screen point (7, 3) halves to column 3 and row 1 from the top, which
        // is row 80 - 1 - 1 = 78 from the bottom.
        QCOMPARE(downs[0].x, 3);
        QCOMPARE(downs[0].y, 80 - 1 - 1);
        // back() on an empty vector is undefined, so this check must come first.
        QVERIFY(!moves.empty());
        QCOMPARE(moves.back().x, 20);
        QCOMPARE(moves.back().y, 80 - 1 - 10);
    }

    void movingABarScrollsAndPaints()
    {
        panel_->resize(306, 306);
        panel_->SetImageSizeAndZoom(1000, 1000, 0);
        panel_->OnPBoxPaint = [&](TComponent*) { ++paints_; };
        panel_->HBar->SetPosition(100);
        QCOMPARE(panel_->OffsetX, 100);
        // A position past the end is clamped to Max.
        panel_->VBar->SetPosition(50000);
        QCOMPARE(panel_->OffsetY, panel_->VBar->Max());
        QCOMPARE(paints_, 2);
        // The viewport's own moves fire nothing.
        panel_->ScrollToImagePos(10, 20, false, false);
        QCOMPARE(panel_->HBar->Position, 10);
        QCOMPARE(panel_->VBar->Position, 20);
        // Both bars moved, yet only one paint was added. If the bars reported moves made by the
        // viewport, each would ask for a paint of its own.
        QCOMPARE(paints_, 3);
        panel_->SetZoom(1);
        // The step follows the zoom: at 200 percent one image pixel is 2 screen pixels wide.
        QCOMPARE(panel_->HBar->Step, 2);
    }

    void theHandlePanelTakesEveryKey()
    {
        TForm form;
        TButton ok(&form);
        // A default button would normally be clicked by Return, so it shows whether the key got
        // past the handle panel.
        ok.SetDefault(true);
        int okClicks = 0;
        ok.OnClick = [&](TComponent*) { ++okClicks; };
        THandlePanel handle(&form);
        handle.setGeometry(0, 30, 100, 40);
        std::vector<int32_t> keys;
        handle.OnKeyDown = [&](TComponent*, int32_t& key, TShiftState) { keys.push_back(key); };
        int painted = 0;
        handle.OnPaint = [&](TComponent*) { ++painted; };
        form.show();
        form.activateWindow();
        // Keyboard focus takes effect only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        handle.setFocus();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(&handle, key);
        QCOMPARE(keys, (std::vector<int32_t>{VK_LEFT, VK_TAB, VK_RETURN, VK_ESCAPE}));
        QCOMPARE(okClicks, 0);
        // Tab was delivered as a key and did not move the focus on.
        QVERIFY(handle.hasFocus());

        handle.Canvas().Brush.Color = 0x0000FF;
        handle.Repaint();
        QVERIFY(painted > 0);
        // Drawn outside OnPaint on purpose: with EraseBackground off the buffer keeps this fill
        // through the next Repaint, and with it on the fill is replaced by the button face.
        handle.Canvas().FillRect({0, 0, 100, 40});
        handle.Repaint();
        QCOMPARE(FromQRgb(handle.Buffer().pixel(5, 5)), TColor{0x0000FF});
        handle.EraseBackground = true;
        handle.Repaint();
        QCOMPARE(FromQRgb(handle.Buffer().pixel(5, 5)), SysColor(clBtnFace));
    }

    void theBackgroundFrameAndBorderAreDrawn()
    {
        panel_->resize(200, 200);
        panel_->SetImageSizeAndZoom(50, 50, 0);
        panel_->Color = 0x404040;
        panel_->UpdateColors();
        // The border is derived from Color and is darker: 64 per channel becomes 40.
        QCOMPARE(panel_->BorderColor, TColor{0x282828});
        panel_->SetFrameColor(0x0000FF);
        const QImage& buffer = panel_->Buffer();
        QCOMPARE(FromQRgb(buffer.pixel(0, 0)), TColor{0x282828});
        // The 50 pixel image is centred from 75 to 124, so (10, 10) is plain background.
        QCOMPARE(FromQRgb(buffer.pixel(10, 10)), TColor{0x404040});
        const int frameX = panel_->PBoxLeft - 2;
        QCOMPARE(FromQRgb(buffer.pixel(frameX, panel_->PBoxTop + 5)), TColor{0x0000FF});
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestImaPanel)
#include "tst_ImaPanel.moc"
