/*
 * Follows colours from the system colour table to the screen: conversion between TColor and Qt's
 * formats, the QPalette built from the table, and a control that paints with a system colour. The
 * table and the application palette are shared by the whole process, so both are restored after
 * each test. Entries set one by one with SetSystemColor are followed by
 * ApplySystemColorsToApplication, whereas SetSysColors writes a list of them and updates the
 * palette in the same call.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/QtColors.h"
#include "vcl/SystemColors.h"
#include "vcl/SystemPalette.h"
#include "vcl/TCustomControl.h"

#include <QtTest>

#include <array>

using namespace ov::vcl;

namespace {

// A drawn control filled with the button face.
class TFaceControl : public TCustomControl
{
protected:
    // The brush gets the symbolic colour anew at each paint, so a changed table shows up after a
    // repaint without the control being told.
    void Paint() override
    {
        Canvas().Brush.Color = clBtnFace;
        Canvas().FillRect({0, 0, Width(), Height()});
    }
};

class TestSystemPalette : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, failed ones included. The table must be reset
    // first, because the application palette is then filled from it.
    void cleanup()
    {
        ResetSystemColors();
        ApplySystemColorsToApplication();
    }

    void colorsSwapToQtOrder()
    {
        // TColor keeps red in the lowest byte: 0x00332211 is red 0x11, green 0x22 and blue 0x33,
        // the reverse of Qt's order.
        QCOMPARE(ToQRgb(0x00332211), qRgb(0x11, 0x22, 0x33));
        QCOMPARE(ToQColor(0x0000FF), QColor(Qt::red));
        // The alpha of 0x44 is dropped, as a TColor has no place for it.
        QCOMPARE(FromQRgb(qRgba(0x11, 0x22, 0x33, 0x44)), TColor{0x332211});
        QCOMPARE(FromQColor(QColor(Qt::blue)), TColor{0xFF0000});
        // The top byte of a plain colour is not alpha; system colours resolve.
        QCOMPARE(qAlpha(ToQRgb(0x00808080)), 255);
        QCOMPARE(ToQRgb(clBtnFace), qRgb(0xF0, 0xF0, 0xF0));
        QCOMPARE(ToQRgb(clHighlight), qRgb(0x00, 0x78, 0xD7));
        // A round trip must give back the same value: 0x123456 becomes red 0x56, green 0x34, blue
        // 0x12 and then 0x123456 again.
        for (TColor c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xA0B0C0u})
            QCOMPARE(FromQRgb(ToQRgb(c)), c);
    }

    void paletteFollowsTheSystemColours()
    {
        QPalette palette = PaletteFromSystemColors();
        QCOMPARE(palette.color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(palette.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(0x00, 0x78, 0xD7));
        // The inactive group has the same highlight, so a selection keeps its colour when the
        // window loses focus.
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
        // Written in TColor order, so 0xA06060 is red 0x60, green 0x60 and blue 0xA0, as the
        // palette check below expects.
        SetSystemColor(COLOR_HIGHLIGHT, 0xA06060);
        ApplySystemColorsToApplication();
        // A QPalette is a value, so the copy taken earlier still holds the old colours and has to
        // be fetched again.
        palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Window), QColor(0x3E, 0x3E, 0x3E));
        QCOMPARE(palette.color(QPalette::Button), QColor(0x3E, 0x3E, 0x3E));
        QCOMPARE(palette.color(QPalette::Base), QColor(0x24, 0x24, 0x24));
        QCOMPARE(palette.color(QPalette::Text), QColor(0xEF, 0xEF, 0xEF));
        QCOMPARE(palette.color(QPalette::ButtonText), QColor(0xEF, 0xEF, 0xEF));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(0x60, 0x60, 0xA0));
        // A widget created after the push starts out with the new application palette.
        QWidget widget;
        QCOMPARE(widget.palette().color(QPalette::Window), QColor(0x3E, 0x3E, 0x3E));
    }

    void aWrittenSchemeReachesThePaletteAndTheDrawnControls()
    {
        TFaceControl control;
        control.resize(20, 10);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        // repaint() paints before it returns, so the buffer is filled when the pixel is read;
        // update() would only schedule the painting.
        control.repaint();
        QCOMPARE(control.Buffer().pixel(5, 5), qRgb(0xF0, 0xF0, 0xF0));

        // The scheme's elements in the order the look code writes them, the
        // button highlight twice: the later entry wins.
        const std::array<int32_t, 22> elements = {
            COLOR_WINDOW,        COLOR_MENU,         COLOR_BACKGROUND,      COLOR_APPWORKSPACE,
            COLOR_BTNFACE,       COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT,         COLOR_3DDKSHADOW,
            COLOR_BTNSHADOW,     COLOR_SCROLLBAR,    COLOR_WINDOWFRAME,     COLOR_CAPTIONTEXT,
            COLOR_ACTIVECAPTION, COLOR_ACTIVEBORDER, COLOR_INACTIVECAPTION, COLOR_INACTIVEBORDER,
            COLOR_BTNHIGHLIGHT,  COLOR_HIGHLIGHT,    COLOR_GRAYTEXT,        COLOR_WINDOWTEXT,
            COLOR_BTNTEXT,       COLOR_MENUTEXT};
        std::array<TColor, 22> dark;
        // Each colour belongs to the element at the same index. The thirteen entries not set below
        // keep this grey.
        dark.fill(0x303030);
        dark[0] = 0x242424;  // window
        dark[4] = 0x3E3E3E;  // button face
        dark[5] = 0x111111;  // button highlight, overwritten below
        dark[16] = 0x5A5A5A; // button highlight
        dark[17] = 0xA06060; // highlight
        dark[18] = 0x989898; // grey text
        dark[19] = dark[20] = dark[21] = 0xEFEFEF;
        // No separate push follows: the application palette checked below must already have the
        // new colours.
        SetSysColors(elements, dark);

        QCOMPARE(SysColor(clWindow), TColor{0x242424});
        QCOMPARE(SysColor(clBtnHighlight), TColor{0x5A5A5A});
        QCOMPARE(SysColor(clMenuText), TColor{0xEFEFEF});
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Base), QColor(0x24, 0x24, 0x24));
        QCOMPARE(palette.color(QPalette::Window), QColor(0x3E, 0x3E, 0x3E));
        // The palette's Light role comes from the button highlight, so it shows the later 0x5A5A5A
        // and not the 0x111111 at index 5.
        QCOMPARE(palette.color(QPalette::Light), QColor(0x5A, 0x5A, 0x5A));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(0x60, 0x60, 0xA0));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x98, 0x98, 0x98));
        // The drawn control paints in the new face at its next paint.
        control.repaint();
        QCOMPARE(control.Buffer().pixel(5, 5), qRgb(0x3E, 0x3E, 0x3E));

        // Pairs beyond the shorter list are left alone.
        const std::array<int32_t, 2> two = {COLOR_WINDOW, COLOR_BTNFACE};
        const std::array<TColor, 1> one = {0xFFFFFF};
        // Only the first pair is complete: the window turns white, while the button face has no
        // colour beside it and keeps 0x3E3E3E.
        SetSysColors(two, one);
        QCOMPARE(SysColor(clWindow), TColor{0xFFFFFF});
        QCOMPARE(SysColor(clBtnFace), TColor{0x3E3E3E});
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestSystemPalette)
#include "tst_SystemPalette.moc"
