/*
 * Tests of how button faces are painted, pixel by pixel. Reference computes the colours expected
 * at eight probe points for a look and a state, PaintFace renders the real face into an image, and
 * Painted reads the same points back for comparison. Further tests cover rounded corners, very
 * small faces, split buttons and the flat face, and some drive a real TXMButton with mouse events
 * and grabs. The look build, the modern style and the system colours are shared settings, so they
 * are reset after each test.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "ui/ButtonLook.h"
#include "ui/PaintButtonFace.h"
#include "ui/QKButton.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"

#include <QtTest>

#include <string>

using namespace ov;

namespace paint_button_face_test {

constexpr int32_t kWidth = 60;
constexpr int32_t kHeight = 24;
constexpr vcl::TColor kLightFace = 0xF0F0F0;
constexpr vcl::TColor kDarkFace = 0x3E3E3E;

// Add and Sub take one step for the whole colour, while Plus and Minus take a packed colour with
// its own amount per channel. All four use the library's arithmetic, so the tests check which
// steps are applied, not the arithmetic itself.
vcl::TColor Add(vcl::TColor c, int32_t g)
{
    return ColorShadeAdd(c, g);
}

vcl::TColor Sub(vcl::TColor c, int32_t g)
{
    return ColorShadeSub(c, g);
}

vcl::TColor Plus(vcl::TColor c, vcl::TColor d)
{
    return ColorAdd(c, d);
}

vcl::TColor Minus(vcl::TColor c, vcl::TColor d)
{
    return ColorSub(c, d);
}

// One row of the state table. The flags are copied into a TFaceState for painting, and the name
// goes into the failure message.
struct TState
{
    const char* Name;
    bool Enabled;
    bool Pressed;
    bool Hot;
    bool Focused;
};

// The colours at the probes of a face, written out from the looks' table.
struct TProbes
{
    // Reference and Painted both fill this struct by position, so a change in the order of the
    // fields must be made in both.
    vcl::TColor Top;        // row 0, middle column
    vcl::TColor Second;     // row 1
    vcl::TColor Middle;     // middle row
    vcl::TColor SecondLast; // row h - 2
    vcl::TColor Last;       // row h - 1
    vcl::TColor Left;       // column 0, middle row
    vcl::TColor Right;      // column w - 1, middle row
    vcl::TColor Corner;     // pixel (0, 0)
};

// Darkens the base by up to depth on the way down, then lifts the result by a fixed amount. At the
// middle row, 12, t is 10 / 19, so a depth of 11 takes off 6 and a lift of 2 leaves the base less
// 4.
vcl::TColor Ramp(vcl::TColor base, int32_t depth, int32_t lift, int32_t y)
{
    // Lighter at the top, darker at the bottom, from row 2 to row h - 3.
    const double t = y <= 2 ? 0.0 : y >= kHeight - 3 ? 1.0 : (y - 2.0) / (kHeight - 5.0);
    return Add(Sub(base, RoundClamped(t * depth)), lift);
}

// Builds the expected colours in the same order for all looks: base b0, hover tint b, edge, then
// the rows. The edge starts from b0 and not from b, so the hover tint of the face doesn't leak
// into it.
TProbes Reference(TFaceLook look, const TState& s)
{
    const int32_t mid = kHeight / 2;
    TProbes p{};
    switch (look) {
    case TFaceLook::Win7: {
        const vcl::TColor f = kLightFace;
        const vcl::TColor b0 = s.Enabled ? f : Sub(f, 2);
        // A press overrides hovering: "pressed hot" gets no hover tint.
        const vcl::TColor b = s.Hot && !s.Pressed ? Plus(b0, 0x040404) : b0;
        vcl::TColor tl = Sub(b0, s.Enabled ? 68 : 60);
        vcl::TColor br = Sub(b0, s.Enabled ? 120 : 88); // not the modern style
        const bool focus = s.Focused || s.Pressed;
        // Focus and press share one edge colour and come before hover. For an enabled face, tl
        // goes from 0xACACAC to 0xC46C6C: 64 off each channel, then 0x58 added to the high one.
        if (focus) {
            tl = Plus(Sub(tl, 64), 0x580000);
            br = Plus(Sub(br, 64), 0x600000);
        } else if (s.Hot) {
            tl = Plus(Sub(tl, 32), 0x380000);
            br = Plus(Sub(br, 32), 0x300000);
        }
        const int32_t k = s.Enabled ? 11 : 8;
        const auto row = [&](int32_t y) {
            vcl::TColor r = Ramp(b, k, 2, y);
            // A face that is focused and hot keeps the hover rows and shows the focus in its edge
            // alone. A press tints the rows whether the mouse is over the button or not.
            if (focus && (s.Pressed || !s.Hot)) r = Plus(Add(r, 6), 0x080400);
            return r;
        };
        // The inner line is lighter than the base, but darker when pressed, which makes the face
        // look sunken. A disabled face that is up gets 238 + 16 - 8 = 246 per channel.
        vcl::TColor highlight = s.Pressed ? Sub(b, 16) : Add(b, 16);
        if (!s.Enabled) highlight = Sub(highlight, 8);
        // The top and left edges take tl, the bottom and right edges br. The corner is square, so
        // it shows tl as well.
        p = {tl, highlight, row(mid), Sub(row(kHeight - 2), 6), br, tl, br, tl};
        break;
    }
    case TFaceLook::Win10: {
        const vcl::TColor f = kLightFace;
        const vcl::TColor b0 = s.Enabled ? Sub(f, 12) : Sub(f, 2);
        const vcl::TColor b = s.Hot && !s.Pressed ? Plus(b0, 0x120C04) : b0;
        vcl::TColor e = Sub(b0, s.Enabled ? 50 : 40);
        vcl::TColor inner = Sub(b, 3);
        if (s.Pressed || s.Focused) {
            e = Plus(Sub(e, 64), 0x580000);
            inner = Plus(Sub(inner, 16), 0x180000);
        } else if (s.Hot) {
            e = Plus(Sub(e, 32), 0x380000);
            inner = Plus(Sub(inner, 8), 0x0C0000);
        }
        const int32_t k = s.Enabled ? 6 : 4;
        // The ramp matters for the middle probe alone, because the second and the second last row
        // belong to the inner frame.
        vcl::TColor r = Ramp(b, k, k / 2, mid);
        if (s.Pressed) r = Plus(Sub(r, 24), 0x281E00);
        p = {e, inner, r, inner, e, e, e, e};
        break;
    }
    case TFaceLook::Win11: {
        const vcl::TColor f = kLightFace;
        vcl::TColor b0 = s.Enabled ? Add(f, 10) : Sub(f, 2);
        if (s.Enabled && ((f >> 8) & 0xFF) < 0xE8) b0 = Plus(b0, 0x010101);
        // Hovering shifts the hue instead of just lightening: 0xFAFAFA becomes 0xFEF4E2.
        const vcl::TColor b = s.Hot && !s.Pressed ? Minus(Plus(b0, 0x040000), 0x000618) : b0;
        vcl::TColor e = Sub(b0, s.Enabled ? 64 : 36);
        if (s.Pressed || s.Focused)
            e = Plus(Sub(e, 64), 0x580000);
        else if (s.Hot)
            e = Plus(Sub(e, 34), 0x3C0000);
        const int32_t k = s.Enabled ? 6 : 4;
        const auto row = [&](int32_t y) {
            vcl::TColor r = Ramp(b, k, k / 2, y);
            // True for any press, and for focus without hover. The Dark look uses the same
            // condition.
            if ((s.Pressed || s.Focused) && (s.Pressed || !s.Hot)) {
                r = Add(r, 3);
                if (s.Pressed) r = Plus(Minus(r, 0x001024), 0x0C0000);
            }
            return r;
        };
        // This look has no inner frame, so its second and second last rows come from the ramp. The
        // corner is rounded and shows the face colour f.
        p = {e, row(1), row(mid), row(kHeight - 2), e, e, e, f};
        break;
    }
    case TFaceLook::Dark: {
        const vcl::TColor f = kDarkFace;
        const vcl::TColor b0 = s.Enabled ? Add(f, 24) : Add(f, 8);
        const vcl::TColor b = s.Hot && !s.Pressed ? Plus(b0, 0x1C1008) : b0;
        // On a dark face the edge is lighter than the base, not darker: 62 + 24 = 86 for the base
        // and 86 + 32 = 118 for the edge.
        vcl::TColor e = Add(b0, s.Enabled ? 32 : 20);
        if (s.Pressed || s.Focused)
            e = Plus(e, 0x380802);
        else if (s.Hot)
            e = Plus(e, 0x401008);
        const int32_t k = s.Enabled ? 4 : 2;
        const auto row = [&](int32_t y) {
            vcl::TColor r = Ramp(b, k, k / 2, y);
            if ((s.Pressed || s.Focused) && (s.Pressed || !s.Hot)) {
                r = Add(r, 6);
                if (s.Pressed) r = Plus(r, 0x240804);
            }
            return r;
        };
        p = {e, row(1), row(mid), row(kHeight - 2), e, e, e, f};
        break;
    }
    }
    return p;
}

// Samples the points in the order of the fields of TProbes. The image must have the default size,
// since the positions come from kWidth and kHeight.
TProbes Painted(const QImage& image)
{
    const auto at = [&](int32_t x, int32_t y) { return vcl::FromQRgb(image.pixel(x, y)); };
    const int32_t x = kWidth / 2;
    const int32_t mid = kHeight / 2;
    return {at(x, 0),           at(x, 1),   at(x, mid),          at(x, kHeight - 2),
            at(x, kHeight - 1), at(0, mid), at(kWidth - 1, mid), at(0, 0)};
}

QImage PaintFace(TFaceLook look, vcl::TColor face, const TFaceState& state, int32_t w = kWidth,
                 int32_t h = kHeight)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a pixel the painter leaves out fails the
    // comparison.
    image.fill(Qt::magenta);
    vcl::TCanvas canvas(image);
    PaintButtonFace(look, canvas, {0, 0, w, h}, face, state);
    return image;
}

// Gives the digits without leading zeros, which is enough for failure messages.
std::string Hex(vcl::TColor c)
{
    return QString::number(c, 16).toStdString();
}

} // namespace paint_button_face_test

class TestPaintButtonFace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Build 0 goes back to the detected look, which the test of the default build relies on.
        SetLookBuild(0);
        SetButtonsModernStyle(false);
        vcl::ResetSystemColors();
    }

    void everyLookAndStateFollowsTheTable()
    {
        using namespace paint_button_face_test;
        // Disabled appears both up and pressed, and hot appears together with focus and with
        // press, because those pairs decide which flag wins.
        const TState states[] = {
            {"up", true, false, false, false},        {"pressed", true, true, false, false},
            {"hot", true, false, true, false},        {"focused", true, false, false, true},
            {"focused hot", true, false, true, true}, {"pressed hot", true, true, true, false},
            {"disabled", false, false, false, false}, {"disabled pressed", false, true, false, false},
        };
        const std::pair<TFaceLook, const char*> looks[] = {{TFaceLook::Win7, "Win7"},
                                                           {TFaceLook::Win10, "Win10"},
                                                           {TFaceLook::Win11, "Win11"},
                                                           {TFaceLook::Dark, "Dark"}};
        for (const auto& [look, lookName] : looks) {
            for (const TState& s : states) {
                TFaceState state;
                state.Enabled = s.Enabled;
                state.Pressed = s.Pressed;
                state.Hot = s.Hot;
                state.Focused = s.Focused;
                const vcl::TColor face = look == TFaceLook::Dark ? kDarkFace : kLightFace;
                const TProbes want = Reference(look, s);
                const TProbes got = Painted(PaintFace(look, face, state));
                const std::string where = std::string(lookName) + " " + s.Name;
                // Each pair holds the painted colour first and the expected one second, which is
                // the order the message prints them in.
                const std::pair<const char*, std::pair<vcl::TColor, vcl::TColor>> probes[] = {
                    {"top", {got.Top, want.Top}},          {"second", {got.Second, want.Second}},
                    {"middle", {got.Middle, want.Middle}}, {"second last", {got.SecondLast, want.SecondLast}},
                    {"last", {got.Last, want.Last}},       {"left", {got.Left, want.Left}},
                    {"right", {got.Right, want.Right}},    {"corner", {got.Corner, want.Corner}}};
                for (const auto& [probe, colors] : probes)
                    QVERIFY2(colors.first == colors.second, (where + " " + probe + ": " + Hex(colors.first) +
                                                             " instead of " + Hex(colors.second))
                                                                .c_str());
            }
        }
    }

    void theWindows7LookDrawsItsInnerHighlightAndModernBorder()
    {
        using namespace paint_button_face_test;
        TFaceState state;
        const QImage plain = PaintFace(TFaceLook::Win7, kLightFace, state);
        // The highlight column beside the left edge.
        QCOMPARE(vcl::FromQRgb(plain.pixel(1, kHeight / 2)), Add(kLightFace, 16));
        SetButtonsModernStyle(true);
        const QImage modern = PaintFace(TFaceLook::Win7, kLightFace, state);
        // The modern style takes 112 off the bottom edge instead of 120, which gives 240 - 112 =
        // 128 per channel.
        QCOMPARE(vcl::FromQRgb(modern.pixel(kWidth / 2, kHeight - 1)), Sub(kLightFace, 112));
    }

    void roundedLooksSoftenOnlyTheirRoundSides()
    {
        using namespace paint_button_face_test;
        TFaceState state;
        // Rounding is switched per side, as for a button that joins a neighbour on its right, so
        // one image shows both kinds of corner.
        state.RoundRight = false;
        const QImage image = PaintFace(TFaceLook::Win11, kLightFace, state);
        const vcl::TColor b = Add(kLightFace, 10);
        const vcl::TColor e = Sub(b, 64);
        // Round left: the corner pixel takes the face, the curve blends.
        QCOMPARE(vcl::FromQRgb(image.pixel(0, 0)), kLightFace);
        // Each curve pixel mixes the edge with what lies behind it: the face at (1, 0), the base
        // at (2, 1), and a mix of the two at (1, 1), which the curve crosses.
        QCOMPARE(vcl::FromQRgb(image.pixel(1, 0)), ColorBlend(e, kLightFace, 60));
        QCOMPARE(vcl::FromQRgb(image.pixel(1, 1)), ColorBlend(e, ColorBlend(kLightFace, b, 128), 200));
        QCOMPARE(vcl::FromQRgb(image.pixel(2, 1)), ColorBlend(e, b, 100));
        QCOMPARE(vcl::FromQRgb(image.pixel(0, kHeight - 1)), kLightFace);
        // Square right: the edge reaches the corners.
        QCOMPARE(vcl::FromQRgb(image.pixel(kWidth - 1, 0)), e);
        QCOMPARE(vcl::FromQRgb(image.pixel(kWidth - 1, kHeight - 1)), e);
    }

    void tinyFacesAreOnlyFilled()
    {
        using namespace paint_button_face_test;
        TFaceState state;
        // Pressed gives strong tints, so a face that was painted after all would not pass as a
        // plain fill.
        state.Pressed = true;
        for (const TFaceLook look : {TFaceLook::Win10, TFaceLook::Win11, TFaceLook::Dark}) {
            const QImage image = PaintFace(look, kLightFace, state, 40, 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 40; ++x)
                    QCOMPARE(vcl::FromQRgb(image.pixel(x, y)), kLightFace);
        }
        // The Windows 7 look draws down to 4 pixels.
        const QImage win7 = PaintFace(TFaceLook::Win7, kLightFace, state, 40, 4);
        QVERIFY(vcl::FromQRgb(win7.pixel(20, 0)) != kLightFace);
        // Width has its own limit: at 3 pixels wide even the Windows 7 look just fills, although
        // the height of 20 is ample.
        const QImage thin = PaintFace(TFaceLook::Win7, kLightFace, state, 3, 20);
        QCOMPARE(vcl::FromQRgb(thin.pixel(1, 10)), kLightFace);
    }

    void splitFacesLightThePressedHalfAndShowNotches()
    {
        using namespace paint_button_face_test;
        TFaceState state;
        state.Split = true;
        state.Pressed = true;
        // The sign names the half, negative for left and positive for right.
        state.SplitPress = -4;
        const QImage image = PaintFace(TFaceLook::Dark, kDarkFace, state);
        const int32_t y = kHeight / 2;
        // Left pressed: the left half keeps the row, the right half is the face + 2.
        QCOMPARE(vcl::FromQRgb(image.pixel(kWidth - 5, y)), Add(kDarkFace, 2));
        QVERIFY(vcl::FromQRgb(image.pixel(4, y)) != Add(kDarkFace, 2));
        // The notches in the base colour at the middle column.
        const vcl::TColor base = Add(kDarkFace, 24);
        const int32_t m = kWidth / 2;
        // The notches are two small wedges pointing inwards. The upper one narrows from row 1 to
        // its tip at (m, 3), the lower one from row h - 2 to its tip at (m, h - 4).
        for (const QPoint p : {QPoint(m - 2, 1), QPoint(m + 2, 1), QPoint(m, 3), QPoint(m - 2, kHeight - 2),
                               QPoint(m, kHeight - 4)})
            QCOMPARE(vcl::FromQRgb(image.pixel(p)), base);
        // One pixel beside the upper tip must not have the base colour, which shows that the notch
        // has narrowed there.
        QVERIFY(vcl::FromQRgb(image.pixel(m - 1, 3)) != base);
    }

    void aSplitPressOnTheRightStaysLitForThreePaints()
    {
        // This build selects the Windows 10 look, whose enabled base is the face less 12.
        SetLookBuild(15000);
        TXMButton button;
        button.resize(80, 24);
        button.SplitHalves = true;
        // The button is 80 wide, so x = 60 lies in the right half and x = 10 in the left one.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(60, 12));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 12));
        // The release doesn't clear the value. It is the painting that counts it down, so the half
        // stays lit for a moment after a quick click.
        QCOMPARE(button.SplitPress, 4);
        // Released and not focused: the idle (left) half is the base less 6.
        const vcl::TColor idle = ColorShadeSub(ColorShadeSub(0xF0F0F0, 12), 6);
        // The first grab takes the count from 4 to 2, the next two to 1 and 0. The half is still
        // lit in the image that brings it to 0.
        for (const int32_t left : {2, 1, 0}) {
            const QImage image = button.grab().toImage();
            QCOMPARE(button.SplitPress, left);
            QCOMPARE(vcl::FromQRgb(image.pixel(10, 12)), idle);
            QVERIFY(vcl::FromQRgb(image.pixel(70, 12)) != idle);
        }
        // With the count at 0 the next paint draws both halves alike.
        const QImage after = button.grab().toImage();
        QCOMPARE(vcl::FromQRgb(after.pixel(10, 12)), vcl::FromQRgb(after.pixel(70, 12)));
        // A press on the left half stores -4; without split halves 0.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 12));
        QCOMPARE(button.SplitPress, -4);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 12));
        button.SplitHalves = false;
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(70, 12));
        QCOMPARE(button.SplitPress, 0);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(70, 12));
    }

    void theWindows7LookOnTheDefaultBuildHasSquareCorners()
    {
        TXMButton button;
        button.resize(75, 23);
        const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
        // Detected: the Windows 11 look, rounded.
        QCOMPARE(vcl::FromQRgb(button.grab().toImage().pixel(0, 0)), face);
        SetLookBuild(5000);
        const QImage square = button.grab().toImage();
        // A square corner shows the edge itself: the face less 68 at the top left and less 120 at
        // the bottom right, as in the Windows 7 rows of Reference.
        QCOMPARE(vcl::FromQRgb(square.pixel(0, 0)), ColorShadeSub(face, 68));
        QCOMPARE(vcl::FromQRgb(square.pixel(74, 22)), ColorShadeSub(face, 120));
        // The same button must follow the change back without being recreated, so the look is
        // chosen when it paints.
        SetLookBuild(0);
        QCOMPARE(vcl::FromQRgb(button.grab().toImage().pixel(0, 0)), face);
    }

    void theFlatFaceFramesAndBandsItsColour()
    {
        QImage image(30, 22, QImage::Format_RGB32);
        vcl::TCanvas canvas(image);
        PaintFlatExFace(canvas, {0, 0, 30, 22}, 0xF0F0F0);
        // The image was never filled, and QImage doesn't clear its pixels, so the corner has this
        // colour because the painter set it.
        QCOMPARE(vcl::FromQRgb(image.pixel(0, 0)), vcl::TColor{0xF0F0F0});
        QCOMPARE(vcl::FromQRgb(image.pixel(0, 10)), vcl::TColor{0xD0D0D0});
        QCOMPARE(vcl::FromQRgb(image.pixel(28, 10)), vcl::TColor{0xEAEAEA});
        QCOMPARE(vcl::FromQRgb(image.pixel(1, 0)), vcl::TColor{0xE4E4E4});
        // Bands of (22 + 8) div 16 + 1 = 2 rows, lighter upward by 2.
        QCOMPARE(vcl::FromQRgb(image.pixel(10, 19)), vcl::TColor{0xF0ECE8});
        QCOMPARE(vcl::FromQRgb(image.pixel(10, 17)), vcl::TColor{0xF2EEEA});
        // On a dark colour the lines are lighter.
        PaintFlatExFace(canvas, {0, 0, 30, 22}, 0x303030);
        // The left line becomes 0x805C4C here, while on the light face it was 0xD0D0D0, darker
        // than its surroundings.
        QCOMPARE(vcl::FromQRgb(image.pixel(0, 10)), ColorAdd(0x303030, 0x502C1C));
    }
};

ORVETICA_GUI_TEST_MAIN(TestPaintButtonFace)
#include "tst_PaintButtonFace.moc"
