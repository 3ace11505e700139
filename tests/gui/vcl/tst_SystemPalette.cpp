#include "gui/support/GuiTestMain.h"

#include "vcl/QtColors.h"
#include "vcl/SystemColors.h"
#include "vcl/SystemPalette.h"

#include <QtTest>

using namespace ov::vcl;

class TestSystemPalette : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ResetSystemColors();
        ApplySystemColorsToApplication();
    }

    void colorsSwapToQtOrder()
    {
        QCOMPARE(ToQRgb(0x00332211), qRgb(0x11, 0x22, 0x33));
        QCOMPARE(ToQColor(0x0000FF), QColor(Qt::red));
        QCOMPARE(FromQRgb(qRgba(0x11, 0x22, 0x33, 0x44)), TColor{0x332211});
        QCOMPARE(FromQColor(QColor(Qt::blue)), TColor{0xFF0000});
        // The top byte of a plain colour is not alpha; system colours resolve.
        QCOMPARE(qAlpha(ToQRgb(0x00808080)), 255);
        QCOMPARE(ToQRgb(clBtnFace), qRgb(0xF0, 0xF0, 0xF0));
        QCOMPARE(ToQRgb(clHighlight), qRgb(0x00, 0x78, 0xD7));
        for (TColor c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xA0B0C0u})
            QCOMPARE(FromQRgb(ToQRgb(c)), c);
    }

    void paletteFollowsTheSystemColours()
    {
        QPalette palette = PaletteFromSystemColors();
        QCOMPARE(palette.color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(palette.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(0x00, 0x78, 0xD7));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor(0x00, 0x78, 0xD7));
        QCOMPARE(palette.color(QPalette::Shadow), QColor(0x69, 0x69, 0x69));
        QCOMPARE(palette.color(QPalette::ToolTipBase), QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(0x6D, 0x6D, 0x6D));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x6D, 0x6D, 0x6D));

        // A dark scheme: the look code sets the table, then pushes it.
        SetSystemColor(COLOR_BTNFACE, 0x3E3E3E);
        SetSystemColor(COLOR_WINDOW, 0x242424);
        SetSystemColor(COLOR_WINDOWTEXT, 0xEFEFEF);
        SetSystemColor(COLOR_BTNTEXT, 0xEFEFEF);
        SetSystemColor(COLOR_HIGHLIGHT, 0xA06060);
        ApplySystemColorsToApplication();
        palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Window), QColor(0x3E, 0x3E, 0x3E));
        QCOMPARE(palette.color(QPalette::Button), QColor(0x3E, 0x3E, 0x3E));
        QCOMPARE(palette.color(QPalette::Base), QColor(0x24, 0x24, 0x24));
        QCOMPARE(palette.color(QPalette::Text), QColor(0xEF, 0xEF, 0xEF));
        QCOMPARE(palette.color(QPalette::ButtonText), QColor(0xEF, 0xEF, 0xEF));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(0x60, 0x60, 0xA0));
        QWidget widget;
        QCOMPARE(widget.palette().color(QPalette::Window), QColor(0x3E, 0x3E, 0x3E));
    }
};

ORVETICA_GUI_TEST_MAIN(TestSystemPalette)
#include "tst_SystemPalette.moc"
