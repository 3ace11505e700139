#include "gui/support/GuiTestMain.h"

#include "gui/support/ToolWindowTestSupport.h"

#include "app/dialogs/fFullScr.h"
#include "platform/Clock.h"
#include "tools/NavigatorPanel.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/TForm.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace ov;

namespace ov::test::full_screen {

// Where the view takes keys.
QWidget* KeyTarget(TFormFullScreen& form)
{
    return form.focusWidget() != nullptr ? form.focusWidget() : &form;
}

// A key pressed and released.
void Key(TFormFullScreen& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(KeyTarget(form), key, modifiers);
}

bool Open(const TFormFullScreen& form)
{
    return form.isVisible() && form.ModalResult() == vcl::mrNone;
}

} // namespace ov::test::full_screen

class TestFullScreen : public QObject, public test::TToolWindowFixture
{
    Q_OBJECT

    QWidget mainWindow_;

    TAstroDocument* OpenRamp(int32_t w, int32_t h)
    {
        return Open(w, h, [](int32_t x, int32_t y) { return static_cast<float>(x + y); });
    }

    // Shows the view of Document centred on (X, Y); Inside runs while it is
    // open, and the view is closed afterwards if Inside left it open.
    static void Show(TAstroDocument* document, int32_t x, int32_t y,
                     const std::function<void(TFormFullScreen&)>& inside)
    {
        bool ran = false;
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto* form = dynamic_cast<TFormFullScreen*>(&shown);
            if (form == nullptr) return;
            ran = true;
            inside(*form);
            if (test::full_screen::Open(*form)) form->Close();
        });
        ShowFullScreen(document, x, y);
        vcl::SetModalHook(nullptr);
        QVERIFY(ran);
    }

private slots:
    void init()
    {
        Init();
        mainWindow_.setGeometry(20, 20, 400, 300);
        vcl::SetApplicationMainWindow(&mainWindow_);
        FullScreenZoom() = 0;
        FullScreenThumbnail() = false;
        GlobalOptions.Image.SameZoomFullScreen = false;
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::SetApplicationMainWindow(nullptr);
        Cleanup({});
    }

    // The first view of a run opens at 100 %, the next at the zoom the last
    // one was left at; "Same zoom of image" takes the image window's, and
    // its check is kept in the options however the view closed.
    void firstViewAtZeroThenTheLastZoom()
    {
        TAstroDocument* document = OpenRamp(3000, 2000);
        document->SetZoom(-3);
        int32_t zoom = 99;
        Show(document, 1500, 1000, [&](TFormFullScreen& form) {
            zoom = form.ImPanel->GetZoom();
            QVERIFY(!form.SameZoom1.Checked());
            QCOMPARE(form.N2001.Tag, 1);
            form.N2001.Click();
            QCOMPARE(form.ImPanel->GetZoom(), 1);
        });
        QCOMPARE(zoom, 0);
        QCOMPARE(FullScreenZoom(), 1);
        Show(document, 1500, 1000, [&](TFormFullScreen& form) {
            zoom = form.ImPanel->GetZoom();
            form.SameZoom1.Click();
        });
        QCOMPARE(zoom, 1);
        QVERIFY(GlobalOptions.Image.SameZoomFullScreen);
        Show(document, 1500, 1000, [&](TFormFullScreen& form) { zoom = form.ImPanel->GetZoom(); });
        QCOMPARE(zoom, -3);
    }

    // Zoomed out so far that the image would sit more than 10 pixels inside
    // the screen: the view fits it instead; a large image keeps the zoom.
    void smallImageFitsTheScreen()
    {
        FullScreenZoom() = -2;
        TAstroDocument* small = OpenRamp(120, 90);
        Show(small, 60, 45, [&](TFormFullScreen& form) {
            QVERIFY(form.width() > 200);
            const TImaPanel& panel = *form.ImPanel;
            QVERIFY(panel.GetZoom() > 0);
            const double scale = panel.GetScale();
            QVERIFY(120 * scale <= form.width());
            QVERIFY(90 * scale <= form.height());
            QVERIFY(120 * scale > form.width() / 2 || 90 * scale > form.height() / 2);
        });
        FullScreenZoom() = -2;
        TAstroDocument* large = OpenRamp(4000, 3000);
        Show(large, 2000, 1500, [&](TFormFullScreen& form) { QCOMPARE(form.ImPanel->GetZoom(), -2); });
    }

    // A click on the image pans (nothing moves); a click on the black
    // around it closes the view.
    void clickBesideTheImageCloses()
    {
        TAstroDocument* document = OpenRamp(120, 90);
        Show(document, 60, 45, [&](TFormFullScreen& form) {
            const TImaPanel& panel = *form.ImPanel;
            QCOMPARE(panel.GetZoom(), 0);
            QVERIFY(panel.PBoxLeft > 5 && panel.PBoxTop > 5);
            QTest::mouseClick(panel.PBox, Qt::LeftButton, {}, QPoint(60, 45));
            QVERIFY(test::full_screen::Open(form));
            QTest::mouseClick(form.ImPanel, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(!test::full_screen::Open(form));
        });
    }

    // Arrows move the view 2 pixels and never past the image's edges.
    void arrowsStopAtTheEdges()
    {
        TAstroDocument* document = OpenRamp(2000, 1500);
        Show(document, 1999, 0, [&](TFormFullScreen& form) {
            const TImaPanel& panel = *form.ImPanel;
            const int32_t maxX =
                2000 - static_cast<int32_t>(std::nearbyint(panel.PBoxWidth / panel.GetScale()));
            const int32_t maxY =
                1500 - static_cast<int32_t>(std::nearbyint(panel.PBoxHeight / panel.GetScale()));
            for (int32_t i = 0; i < 8; ++i) {
                test::full_screen::Key(form, Qt::Key_Right);
                test::full_screen::Key(form, Qt::Key_Down);
            }
            QCOMPARE(panel.OffsetX, maxX);
            QCOMPARE(panel.OffsetY, maxY);
            test::full_screen::Key(form, Qt::Key_Left);
            QCOMPARE(panel.OffsetX, maxX - 2);
        });
        Show(document, 0, 1499, [&](TFormFullScreen& form) {
            const TImaPanel& panel = *form.ImPanel;
            for (int32_t i = 0; i < 8; ++i) {
                test::full_screen::Key(form, Qt::Key_Left);
                test::full_screen::Key(form, Qt::Key_Up);
            }
            QCOMPARE(panel.OffsetX, 0);
            QCOMPARE(panel.OffsetY, 0);
            test::full_screen::Key(form, Qt::Key_Down);
            QCOMPARE(panel.OffsetY, 2);
        });
    }

    // Escape and Space close on release; V, F11 and numeric / on press, but
    // not with Ctrl.
    void closingKeys()
    {
        TAstroDocument* document = OpenRamp(500, 400);
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool closes;
        } cases[] = {
            {Qt::Key_Escape, Qt::NoModifier, true},    {Qt::Key_Space, Qt::NoModifier, true},
            {Qt::Key_V, Qt::NoModifier, true},         {Qt::Key_V, Qt::ControlModifier, false},
            {Qt::Key_F11, Qt::NoModifier, true},       {Qt::Key_F11, Qt::ControlModifier, false},
            {Qt::Key_Slash, Qt::KeypadModifier, true}, {Qt::Key_Q, Qt::NoModifier, false},
        };
        for (const auto& c : cases) {
            bool open = true;
            Show(document, 250, 200, [&](TFormFullScreen& form) {
                test::full_screen::Key(form, c.key, c.modifiers);
                open = test::full_screen::Open(form);
            });
            QVERIFY2(open != c.closes, QKeySequence(c.key | c.modifiers).toString().toUtf8());
        }
        // Pressed alone, Escape leaves the view open until it is released.
        Show(document, 250, 200, [&](TFormFullScreen& form) {
            QWidget* target = test::full_screen::KeyTarget(form);
            QTest::keyPress(target, Qt::Key_Escape);
            QVERIFY(test::full_screen::Open(form));
            QTest::keyRelease(target, Qt::Key_Escape);
            QVERIFY(!test::full_screen::Open(form));
        });
    }

    // A middle click toggles the thumbnail; a middle press, a wheel turn and
    // the release do not. The thumbnail's state carries to the next view.
    void middleClickTogglesTheThumbnailUnlessTheWheelTurned()
    {
        GlobalOptions.WheelZoomMode = true;
        TAstroDocument* document = OpenRamp(2000, 1500);
        Show(document, 1000, 750, [&](TFormFullScreen& form) {
            QWidget* box = form.ImPanel->PBox;
            const QPoint at(box->width() / 2, box->height() / 2);
            QVERIFY(!form.ThumbnailVisible());
            QTest::mouseClick(box, Qt::MiddleButton, {}, at);
            QVERIFY(form.ThumbnailVisible());
            QCOMPARE(form.PanThumb->width(), 202);
            QTest::mousePress(box, Qt::MiddleButton, {}, at);
            const int32_t zoom = form.ImPanel->GetZoom();
            QWheelEvent wheel(at, box->mapToGlobal(at), {}, QPoint(0, 120), Qt::MiddleButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&form, &wheel);
            QCOMPARE(form.ImPanel->GetZoom(), zoom + 1);
            QTest::mouseRelease(box, Qt::MiddleButton, {}, at);
            QVERIFY(form.ThumbnailVisible());
        });
        QVERIFY(FullScreenThumbnail());
        Show(document, 1000, 750, [&](TFormFullScreen& form) {
            QVERIFY(form.ThumbnailVisible());
            test::full_screen::Key(form, Qt::Key_Z);
            QVERIFY(!form.ThumbnailVisible());
        });
        QVERIFY(!FullScreenThumbnail());
    }

    // The thumbnail's menu sizes it (and keeps the size), moves it to the
    // other corner and picks its frame colour; A moves a shown one.
    void thumbnailMenuAndKeys()
    {
        TAstroDocument* document = OpenRamp(2000, 1000);
        GlobalOptions.Image.ThumbTopCorner = false;
        Ui.ColorAnswers.push_back(0x00FF00);
        Show(document, 1000, 500, [&](TFormFullScreen& form) {
            test::full_screen::Key(form, Qt::Key_A);
            QVERIFY(form.ThumbnailVisible());
            QVERIFY(!GlobalOptions.Image.ThumbTopCorner);
            const int32_t bottom = form.PanThumb->y();
            QVERIFY(bottom > 0);
            test::full_screen::Key(form, Qt::Key_A);
            QVERIFY(GlobalOptions.Image.ThumbTopCorner);
            QCOMPARE(form.PanThumb->y(), 0);
            form.ThuMove1.Click();
            QCOMPARE(form.PanThumb->y(), bottom);
            const struct
            {
                int32_t size;
                vcl::TTBItem* checked;
                int32_t width;
            } sizes[] = {{150, &form.Thu150, 302}, {200, &form.Thu200, 402}, {120, &form.Thu100, 202}};
            for (const auto& c : sizes) {
                form.SetThumbnailSize(c.size);
                for (vcl::TTBItem* item : {&form.Thu100, &form.Thu150, &form.Thu200})
                    QCOMPARE(item->Checked(), item == c.checked);
                QCOMPARE(form.PanThumb->width(), c.width);
                QCOMPARE(form.PanThumb->height(), c.width / 2);
                QCOMPARE(GlobalOptions.Image.ThumbSize, c.size);
            }
            const int32_t before = GlobalOptions.Image.ThumbColor;
            form.ThuColor1.Click();
            QCOMPARE(Ui.ColorDialogs.at(0), static_cast<vcl::TColor>(before));
            QCOMPARE(GlobalOptions.Image.ThumbColor, 0x00FF00);
            form.TheClose1.Click();
            QVERIFY(!form.ThumbnailVisible());
        });
    }

    // F12 swaps the palette between kinds 0 and 1; with Ctrl it fits, with
    // Shift nothing happens.
    void f12SwapsThePalette()
    {
        TAstroDocument* document = OpenRamp(3000, 2000);
        Show(document, 1500, 1000, [&](TFormFullScreen& form) {
            QCOMPARE(document->PaletteKind(), 0);
            test::full_screen::Key(form, Qt::Key_F12);
            QCOMPARE(document->PaletteKind(), 1);
            test::full_screen::Key(form, Qt::Key_F12, Qt::ShiftModifier);
            QCOMPARE(document->PaletteKind(), 1);
            QCOMPARE(form.ImPanel->GetZoom(), 0);
            test::full_screen::Key(form, Qt::Key_F12, Qt::ControlModifier);
            QVERIFY(form.ImPanel->GetZoom() < 0);
            QCOMPARE(document->PaletteKind(), 1);
            test::full_screen::Key(form, Qt::Key_F12);
            QCOMPARE(document->PaletteKind(), 0);
        });
    }

    // Shift+C puts the view on the clipboard and a note on the view, which
    // the view's repaint removes 2 seconds later.
    void copyLeavesANoteForTwoSeconds()
    {
        platform::TManualClock clock(1000);
        vcl::SetManualTimers(&clock);
        TAstroDocument* document = OpenRamp(3000, 2000);
        Show(document, 1500, 1000, [&](TFormFullScreen& form) {
            QCoreApplication::processEvents();
            const QImage before = form.ImPanel->PBox->Buffer().copy();
            test::full_screen::Key(form, Qt::Key_C, Qt::ShiftModifier);
            QVERIFY(Ui.ClipboardBitmap != nullptr);
            QCOMPARE(Ui.ClipboardBitmap->Width(), form.ImPanel->PBox->width());
            QVERIFY(form.ImPanel->PBox->Buffer() != before);
            QVERIFY(form.TimerRedraw.Enabled());
            vcl::AdvanceTimers(1999);
            QVERIFY(form.TimerRedraw.Enabled());
            vcl::AdvanceTimers(1);
            QVERIFY(!form.TimerRedraw.Enabled());
            QCoreApplication::processEvents();
            QCOMPARE(form.ImPanel->PBox->Buffer(), before);
            // Ctrl+Shift+C copies nothing.
            Ui.ClipboardBitmap.reset();
            test::full_screen::Key(form, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
            QVERIFY(Ui.ClipboardBitmap == nullptr);
        });
        vcl::SetManualTimers(nullptr);
    }

    // A document closed while the view is open leaves it with nothing to
    // show or step: keys and paints then do nothing.
    void closedDocumentIsLeftAlone()
    {
        TAstroDocument* document = OpenRamp(500, 400);
        Show(document, 250, 200, [&](TFormFullScreen& form) {
            QVERIFY(form.Document() == document);
            form.ShowThumbnail();
            QCoreApplication::processEvents();
            document->Close();
            QCoreApplication::processEvents();
            QVERIFY(form.Document() == nullptr);
            test::full_screen::Key(form, Qt::Key_PageUp);
            test::full_screen::Key(form, Qt::Key_F12);
            test::full_screen::Key(form, Qt::Key_Right);
            form.Redraw();
            form.PanThumb->repaint();
            QCoreApplication::processEvents();
        });
    }
};

ORVETICA_GUI_TEST_MAIN(TestFullScreen)
#include "tst_fFullScr.moc"
