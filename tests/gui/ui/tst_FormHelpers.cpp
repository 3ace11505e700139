#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "ui/FormHelpers.h"
#include "ui/QKButton.h"
#include "ui/ScreenFonts.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QScreen>
#include <QtTest>

using namespace ov;

namespace form_helpers_test {

// The pixel (x, y) of a 32-bit bitmap as $00BBGGRR.
vcl::TColor PixelOf(const vcl::TBitmap& bitmap, int32_t x, int32_t y)
{
    // A pixel is four bytes in the order blue, green, red, unused. The bytes FF 00 00 are pure
    // blue and give 0xFF0000.
    const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    return static_cast<vcl::TColor>(p[2]) | static_cast<vcl::TColor>(p[1]) << 8 |
           static_cast<vcl::TColor>(p[0]) << 16;
}

} // namespace form_helpers_test

using namespace form_helpers_test;

class TestFormHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vcl::SetUiServices(&ui_);
        ui_.KeysDown.clear();
    }
    void cleanup() { vcl::SetUiServices(nullptr); }

    void formPicturesHaveATitledMargin()
    {
        QWidget form;
        form.resize(120, 80);
        // Makes the form paint its palette colour, a blue that reads 0xFF0000 in the picture.
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        form.setPalette(palette);
        CopyFormToClipboard(form, 0xC0FFC0, "M31 statistics");
        QVERIFY(ui_.ClipboardBitmap != nullptr);
        const vcl::TBitmap& picture = *ui_.ClipboardBitmap;
        const int32_t m = 6;
        // The margin is 6: 120 + 12 = 132 wide and 80 + 30 + 1 = 111 high. The form fills columns
        // 6 to 125 and rows 25 to 104, with the title's space above and 6 rows below.
        QCOMPARE(picture.Width(), 120 + 2 * m);
        QCOMPARE(picture.Height(), 80 + 5 * m + 1);
        // Frame, margin, and the client area at (m, 4m + 1).
        QCOMPARE(PixelOf(picture, 0, 0), ColorSub(0xC0FFC0, 0x181818));
        QCOMPARE(PixelOf(picture, picture.Width() - 1, picture.Height() - 1), ColorSub(0xC0FFC0, 0x181818));
        QCOMPARE(PixelOf(picture, 2, picture.Height() - 3), vcl::TColor{0xC0FFC0});
        QCOMPARE(PixelOf(picture, m, 4 * m + 1), vcl::TColor{0xFF0000});
        QCOMPARE(PixelOf(picture, m + 119, 4 * m + 80), vcl::TColor{0xFF0000});
        QCOMPARE(PixelOf(picture, m - 1, 4 * m + 1), vcl::TColor{0xC0FFC0});

        vcl::TPaintBox box;
        box.resize(30, 20);
        box.OnPaint = [&](vcl::TComponent*) {
            box.Canvas().Brush.Color = 0x123456;
            box.Canvas().FillRect({0, 0, 30, 20});
        };
        // The box is never shown, so it is painted explicitly before its picture is taken.
        box.Repaint();
        CopyPaintBoxToClipboard(box);
        QCOMPARE(ui_.ClipboardBitmap->Width(), 30);
        QCOMPARE(PixelOf(*ui_.ClipboardBitmap, 29, 19), vcl::TColor{0x123456});
    }

    void coloursArePickedIntoTheirEdits()
    {
        vcl::TEdit edit;
        edit.SetText("#FF8000");
        // Colours have red in the lowest byte, so this answer is pure red and comes back as
        // #FF0000.
        ui_.ColorAnswers.push_back(0x0000FF);
        QVERIFY(PickColorToEdit(edit, 0x000000));
        // Preset in $00BBGGRR: orange is 0x0080FF.
        QCOMPARE(ui_.ColorDialogs.back(), vcl::TColor{0x0080FF});
        QCOMPARE(edit.Text(), QString("#FF0000"));
        edit.SetText("not a colour");
        // No value stands for a cancelled dialog. The text cannot be read as a colour, so the
        // dialog opens with the second argument, and the text stays.
        ui_.ColorAnswers.push_back(std::nullopt);
        QVERIFY(!PickColorToEdit(edit, 0x00FF00));
        QCOMPARE(ui_.ColorDialogs.back(), vcl::TColor{0x00FF00});
        QCOMPARE(edit.Text(), QString("not a colour"));
        QCOMPARE(HashTextOfColor(0x0A0B0C), QString("#0C0B0A"));
    }

    void formsArePlacedOnTheirMonitor()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        vcl::TForm form;
        form.resize(200, 100);
        form.move(40, 50);
        form.Position = vcl::poScreenCenter;
        // The place (0, 0) changes nothing: both the position and the centring mode remain.
        form.PlaceAt(0, 0);
        QCOMPARE(form.pos(), QPoint(40, 50));
        QCOMPARE(form.Position, vcl::poScreenCenter);
        // Shift and Ctrl held: the person wants the platform's place.
        ui_.SetKeyDown(vcl::VK_SHIFT, true);
        ui_.SetKeyDown(vcl::VK_CONTROL, true);
        form.PlaceAt(70, 80);
        QCOMPARE(form.pos(), QPoint(40, 50));
        ui_.KeysDown.clear();
        form.PlaceAt(70, 80);
        QCOMPARE(form.pos(), QPoint(70, 80));
        // An explicit place also ends the centring mode.
        QCOMPARE(form.Position, vcl::poDesigned);
        // Beyond the right and bottom edges: moved just far enough back.
        form.PlaceAt(screen.right() - 50, screen.bottom() - 20);
        // At 50 from the right edge, a form 200 wide would reach 149 pixels too far, as right() is
        // the last column inside; it is moved back by just that much.
        QCOMPARE(form.frameGeometry().right(), screen.right());
        QCOMPARE(form.frameGeometry().bottom(), screen.bottom());

        QWidget other;
        other.setGeometry(100, 100, 400, 300);
        form.CenterOnForm(&other);
        // Half the difference in size on each axis: (400 - 200) / 2 and (300 - 100) / 2 are both
        // 100. Without a form to centre on, the place stays as it is.
        QCOMPARE(form.pos(), QPoint(100 + 100, 100 + 100));
        form.CenterOnForm(nullptr);
        QCOMPARE(form.pos(), QPoint(200, 200));

        vcl::TEdit edit(&form);
        vcl::TLabel label(&form);
        QVERIFY(!form.ActiveIsEdit());
        edit.setFocus();
        QVERIFY(form.ActiveIsEdit());

        // Without a main window nothing is covered; with one, its monitor.
        vcl::TForm cover;
        cover.FillMainMonitor();
        QVERIFY(!cover.isVisible());
        QWidget main;
        main.setGeometry(10, 10, 300, 200);
        vcl::SetApplicationMainWindow(&main);
        cover.FillMainMonitor();
        // Taken back before the checks, because a failed check returns at once and would leave the
        // application pointing at a local widget.
        vcl::SetApplicationMainWindow(nullptr);
        QVERIFY(cover.isVisible());
        QCOMPARE(cover.frameGeometry(), screen);
    }

    void controlHelpers()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        vcl::TCanvas canvas(image);
        canvas.Pen.Color = 0x000000;
        // Both corners are part of the frame, so column 7 and row 8 are drawn. The mask in the
        // checks drops the unused top byte of each pixel.
        CanvasFrameLines(canvas, 1, 2, 7, 8);
        for (const QPoint& p :
             {QPoint(1, 2), QPoint(7, 2), QPoint(7, 8), QPoint(1, 8), QPoint(4, 2), QPoint(1, 5)})
            QCOMPARE(image.pixel(p) & 0xFFFFFFu, 0u);
        QCOMPARE(image.pixel(4, 5) & 0xFFFFFFu, 0xFFFFFFu);

        QWidget parent;
        vcl::TGroupBox group(&parent);
        group.setGeometry(5, 5, 50, 70);
        QWidget other(&parent);
        other.setGeometry(20, 30, 150, 10);
        group.TakeBoundsOf(other);
        // Place and width come from the other control, while the group keeps its own height of 70
        // rather than 10.
        QCOMPARE(group.geometry(), QRect(20, 30, 150, 70));

        TXMButton button;
        button.resize(80, 24);
        vcl::TBitmap glyph(16, 16, vcl::TPixelFormat::pf32bit);
        button.SetBitmap(glyph);
        button.CenterGlyph();
        QCOMPARE(button.OffX(), (80 - 16) / 2);

        vcl::TLabel a, b;
        SetLabelsFontSize({&a, &b}, 14);
        QCOMPARE(b.font().pointSize(), 14);
        // A null entry is skipped. isHidden is asked because a label that was never shown is not
        // visible in any case.
        SetControlsVisible({&a, nullptr}, false);
        QVERIFY(a.isHidden());
        QFont font;
        SetBold(font, true);
        QVERIFY(font.bold());

        ui_.Fonts = {"DejaVu Sans", "DejaVu Sans Mono"};
        // Font names are compared without regard to case, and AUTO then picks the monospaced font
        // from this list.
        QVERIFY(FontInstalled("dejavu sans mono"));
        QCOMPARE(ChooseMonoFont("AUTO"), std::string("DejaVu Sans Mono"));
    }

private:
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestFormHelpers)
#include "tst_FormHelpers.moc"
