#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "ui/TMXTrack.h"
#include "vcl/SystemColors.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// Rows of a 20-pixel-high horizontal bar: the knob's offset across it is 5.
constexpr int T = 5;
constexpr TColor Grey(uint8_t level)
{
    return TColor{level} * 0x010101u;
}
// The disc's centre pixel, on the value's pixel four rows below the knob's top.
constexpr TColor KnobCentre = Grey(0xd4);

TColor PixelAt(TMXTrack& track, int x, int y)
{
    return track.Canvas().Pixel(x, y);
}

// How many pixels of row Y have Colour.
int CountInRow(TMXTrack& track, int y, TColor colour)
{
    int count = 0;
    for (int x = 0; x < track.Width(); ++x)
        count += PixelAt(track, x, y) == colour ? 1 : 0;
    return count;
}

class TestMXTrack : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ResetSystemColors(); }

    void defaults()
    {
        TMXTrack track;
        QCOMPARE(track.MinValue(), 0);
        QCOMPARE(track.MaxValue(), 10);
        QCOMPARE(track.Value(), 5);
        QCOMPARE(track.Increment, 2);
        QCOMPARE(track.Marks(), 0);
        QCOMPARE(track.BarColor(), clWindow);
        QVERIFY(!track.Vertical());
        QVERIFY(!track.FlipMarks());
        QCOMPARE(track.size(), QSize(160, 20));
    }

    void settersKeepTheValueInRange()
    {
        struct Step
        {
            char what; // n: MinValue, x: MaxValue, v: Value
            int32_t to;
            int32_t min, max, value;
        };
        const std::vector<Step> steps = {
            {'n', -1000, -1000, 10, 5},  {'x', 1000, -1000, 1000, 5}, {'v', 2000, -1000, 1000, 1000},
            {'x', 500, -1000, 500, 500}, {'n', 600, 600, 600, 600},   {'x', -20, -20, -20, -20},
            {'v', 7, -20, -20, -20},     {'x', 40, -20, 40, -20},     {'n', 0, 0, 40, 0},
            {'v', -3, 0, 40, 0},
        };
        TMXTrack track;
        int changes = 0;
        track.OnChange = [&](TComponent*) { ++changes; };
        for (const Step& s : steps) {
            if (s.what == 'n') track.SetMinValue(s.to);
            if (s.what == 'x') track.SetMaxValue(s.to);
            if (s.what == 'v') track.SetValue(s.to);
            const std::string where = std::string(1, s.what) + " " + std::to_string(s.to);
            QVERIFY2(track.MinValue() == s.min && track.MaxValue() == s.max && track.Value() == s.value,
                     where.c_str());
        }
        // Setting from code is never a change by the user.
        QCOMPARE(changes, 0);
    }

    void valuesAndPixels()
    {
        TMXTrack track; // 160 pixels: values 0..10 on pixels 4..155
        QCOMPARE(track.ValueToPixel(0), 4);
        QCOMPARE(track.ValueToPixel(10), 155);
        QCOMPARE(track.ValueToPixel(1), 19);   // 15.1
        QCOMPARE(track.ValueToPixel(5), 80);   // 75.5, half to even
        QCOMPARE(track.ValueToPixel(-5), 4);   // raised to 4
        QCOMPARE(track.ValueToPixel(30), 155); // lowered to length - 5
        QCOMPARE(track.PixelToValue(80), 5);
        QCOMPARE(track.PixelToValue(4), 0);
        QCOMPARE(track.PixelToValue(-200), 0);
        QCOMPARE(track.PixelToValue(5000), 10);
        // A half rounds to the even neighbour, down here: 2.5 -> 2.
        track.resize(14, 20);
        track.SetMaxValue(2);
        QCOMPARE(track.ValueToPixel(1), 6);
        // A range of one value sits at the start.
        track.SetMinValue(2);
        QCOMPARE(track.ValueToPixel(2), 4);
        // The extreme ranges do not overflow.
        track.resize(160, 20);
        track.SetMinValue(INT32_MIN);
        track.SetMaxValue(INT32_MAX);
        QCOMPARE(track.ValueToPixel(INT32_MIN), 4);
        QCOMPARE(track.ValueToPixel(INT32_MAX), 155);
        QCOMPARE(track.PixelToValue(155), INT32_MAX);
        QCOMPARE(track.PixelToValue(4), INT32_MIN);
    }

    void keysStepByIncrementAndTwice()
    {
        struct Case
        {
            bool vertical;
            Qt::Key key;
            int32_t value; // from 5, Increment 2
        };
        const std::vector<Case> cases = {
            {false, Qt::Key_Left, 3},   {false, Qt::Key_Right, 7}, {false, Qt::Key_Up, 1},
            {false, Qt::Key_PageUp, 1}, {false, Qt::Key_Down, 9},  {false, Qt::Key_PageDown, 9},
            {true, Qt::Key_Down, 9},    {true, Qt::Key_Up, 1},     {true, Qt::Key_Right, 7},
            {false, Qt::Key_Home, 5},   {false, Qt::Key_A, 5},
        };
        for (const Case& c : cases) {
            TMXTrack track;
            track.SetVertical(c.vertical);
            int changes = 0;
            track.OnChange = [&](TComponent* sender) {
                QCOMPARE(sender, &track);
                ++changes;
            };
            QTest::keyClick(&track, c.key);
            QCOMPARE(track.Value(), c.value);
            QCOMPARE(changes, c.value == 5 ? 0 : 1);
        }
    }

    void userStepsAtALimitStillReportAChange()
    {
        TMXTrack track;
        int changes = 0;
        track.OnChange = [&](TComponent*) { ++changes; };
        track.SetValue(10);
        QTest::keyClick(&track, Qt::Key_Right);
        QCOMPARE(track.Value(), 10);
        QCOMPARE(changes, 1);
        track.SetValue(0);
        QTest::keyClick(&track, Qt::Key_PageUp);
        QCOMPARE(track.Value(), 0);
        QCOMPARE(changes, 2);
        // A click beyond the knob of a bar whose only value is its maximum.
        track.SetMinValue(10);
        QCOMPARE(track.ValueToPixel(10), 4);
        QTest::mouseClick(&track, Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(track.Value(), 10);
        QCOMPARE(changes, 3);
    }

    void clicksBesideTheKnobStepAndNearItDrag()
    {
        TMXTrack track; // the knob of 5 on pixel 80
        std::vector<int32_t> changes;
        track.OnChange = [&](TComponent*) { changes.push_back(track.Value()); };
        QTest::mouseClick(&track, Qt::LeftButton, {}, QPoint(85, 10));
        QTest::mouseClick(&track, Qt::LeftButton, {}, QPoint(90, 10)); // knob now on 110
        QCOMPARE(changes, (std::vector<int32_t>{7, 5}));
        // Within 4 pixels the press grips the knob; moves follow with the grip kept.
        changes.clear();
        QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(84, 10));
        QVERIFY(changes.empty());
        QTest::mouseMove(&track, QPoint(99, 10));  // knob to 95: 6.03
        QTest::mouseMove(&track, QPoint(100, 10)); // 6.09: no change, no call
        QTest::mouseMove(&track, QPoint(400, 10));
        QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(400, 10));
        QTest::mouseMove(&track, QPoint(20, 10));
        QCOMPARE(changes, (std::vector<int32_t>{6, 10}));
        QCOMPARE(track.Value(), 10);
    }

    void verticalBarTakesTheVerticalPointer()
    {
        TMXTrack track;
        track.SetVertical(true);
        track.resize(20, 160);
        QTest::mouseClick(&track, Qt::LeftButton, {}, QPoint(10, 120));
        QCOMPARE(track.Value(), 7);
        // x = 120 would be beyond the knob on a horizontal bar.
        QTest::mouseClick(&track, Qt::LeftButton, {}, QPoint(120, 30));
        QCOMPARE(track.Value(), 5);
    }

    void paintsGrooveKnobAndTicks()
    {
        TMXTrack track;
        track.SetMarks(10);
        track.Repaint();
        const TColor face = SysColor(clBtnFace);
        const TColor shadow = SysColor(clBtnShadow);
        // The knob's disc centred on pixel 80; its transparent corner shows the face.
        QCOMPARE(PixelAt(track, 80, T + 4), KnobCentre);
        QCOMPARE(PixelAt(track, 78, T), Grey(0x9e));
        QCOMPARE(PixelAt(track, 76, T), face);
        QCOMPARE(PixelAt(track, 76, T + 4), Grey(0x93));
        // The groove: bar colour inside, dark upper edge, light lower edge.
        QCOMPARE(PixelAt(track, 30, T + 4), SysColor(clWindow));
        QCOMPARE(PixelAt(track, 30, T + 2), ColorSub(face, 0x808080));
        QCOMPARE(PixelAt(track, 0, T + 4), ColorSub(face, 0x808080));
        QCOMPARE(PixelAt(track, 30, T + 6), ColorSub(face, 0x303030));
        QCOMPARE(PixelAt(track, 159, T + 4), ColorSub(face, 0x303030));
        QCOMPARE(PixelAt(track, 30, T + 8), face);
        // Eleven ticks, three pixels high above the groove, from pixel 4 to 155.
        for (int y : {T - 1, T - 2, T - 3})
            QCOMPARE(CountInRow(track, y, shadow), 11);
        QCOMPARE(CountInRow(track, T - 4, shadow), 0);
        for (int x : {4, 19, 34, 80, 140, 155})
            QCOMPARE(PixelAt(track, x, T - 2), shadow);
        QCOMPARE(PixelAt(track, 5, T - 2), face);

        // A value from code moves the knob at once, without an event loop.
        track.SetValue(10);
        QCOMPARE(PixelAt(track, 155, T + 4), KnobCentre);
        QCOMPARE(PixelAt(track, 80, T + 4), SysColor(clWindow));
    }

    void ticksFlipAndDisappear()
    {
        TMXTrack track;
        const TColor shadow = SysColor(clBtnShadow);
        track.SetMarks(10);
        track.SetFlipMarks(true);
        track.Repaint();
        QCOMPARE(CountInRow(track, T - 2, shadow), 0);
        for (int y : {T + 9, T + 10, T + 11})
            QCOMPARE(CountInRow(track, y, shadow), 11);
        // One interval, or a spacing below 2 pixels, draws none.
        for (int32_t marks : {1, 100}) {
            track.SetMarks(marks);
            track.Repaint();
            QCOMPARE(CountInRow(track, T + 10, shadow), 0);
        }
        track.SetMarks(75); // 152 / 75 is just above 2
        track.Repaint();
        QCOMPARE(CountInRow(track, T + 10, shadow), 76);
    }

    void verticalBarIsTurned()
    {
        TMXTrack track;
        track.SetVertical(true);
        track.resize(20, 160);
        track.SetMarks(10);
        track.Repaint();
        QCOMPARE(PixelAt(track, T + 4, 80), KnobCentre);
        QCOMPARE(PixelAt(track, T + 4, 30), SysColor(clWindow));
        QCOMPARE(PixelAt(track, T - 2, 19), SysColor(clBtnShadow));
    }

    void coloursFollowTheSystemColours()
    {
        SetSystemColor(COLOR_BTNFACE, 0x202020);
        SetSystemColor(COLOR_WINDOW, 0x101010);
        TMXTrack track;
        track.Repaint();
        QCOMPARE(PixelAt(track, 30, 0), TColor{0x202020});
        QCOMPARE(PixelAt(track, 30, T + 4), TColor{0x101010});
        QCOMPARE(PixelAt(track, 30, T + 2), TColor{0});
        track.SetBarColor(0x0000FF);
        track.Repaint();
        QCOMPARE(PixelAt(track, 30, T + 4), TColor{0x0000FF});
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestMXTrack)
#include "tst_TMXTrack.moc"
