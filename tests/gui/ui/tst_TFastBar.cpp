/*
 * Drives a THFastBar and a TVFastBar without showing a window, by direct calls and by QTest mouse
 * events, and checks the position, the thumb's pixels and the painted colours. init puts the
 * timers on a manual clock, so a held button repeats when a test moves that clock with
 * AdvanceTimers. TMoveLog collects what OnMove reports, and the tests compare the whole list,
 * which catches an extra call as well as a missing one. The expected thumb pixels all follow from
 * one calculation: the track between the two 16-pixel buttons, less the thumb's length, shared out
 * over 0..Max.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "platform/Clock.h"
#include "ui/THFastBar.h"
#include "ui/TVFastBar.h"
#include "vcl/SystemColors.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TPositions = std::vector<int32_t>;

// Records the position at every OnMove.
struct TMoveLog
{
    // The handler keeps this and a reference to the bar, so a log must stay where it was built and
    // is declared after its bar.
    explicit TMoveLog(TFastBar& bar)
    {
        bar.OnMove = [this, &bar](TComponent* sender) {
            // A failed QCOMPARE returns from the lambda and not from the test, so a wrong sender
            // also leaves its position out of the list.
            QCOMPARE(sender, &bar);
            Positions.push_back(bar.Position);
        };
    }
    TPositions Positions;
};

// The default bar's colours: the button face as track.
TColor Track()
{
    // Looked up at each call and not kept in a constant, because a test may change the system
    // colours.
    return SysColor(clBtnFace);
}
TColor Frame()
{
    // This takes the bar's own shade constant; coloursFollowTheSchemeAndTheThumbColour checks the
    // result against plain numbers.
    return ColorSub(Track(), FastBarDarkShade);
}
TColor Face()
{
    return ColorAdd(Track(), FastBarFaceShade(Track()));
}

class TestFastBar : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetManualTimers(&clock_); }
    void cleanup()
    {
        // QTest runs cleanup after a failed test too, so neither the manual clock nor a changed
        // system colour reaches the next one.
        SetManualTimers(nullptr);
        ResetSystemColors();
    }

    // A thumb starts at 16 + travel * Position div Max, where the travel is 168 less the thumb's
    // final length. At fraction 0.05 the length is raised to 16, so the travel is 152 and position
    // 200 gives 16 + 76 = 92. At fraction 1 the travel is 0 and the thumb fills the track at any
    // position.
    void defaultsAndThumbGeometry()
    {
        THFastBar bar;
        QCOMPARE(bar.size(), QSize(200, 16));
        QCOMPARE(TVFastBar().size(), QSize(16, 200));
        QCOMPARE(bar.Position, 100);
        QCOMPARE(bar.Max(), 400);
        QCOMPARE(bar.Step, 1);
        QCOMPARE(bar.PageFraction, 0.25f);
        QVERIFY(!bar.RepeatTimer().Enabled());
        struct Case
        {
            int32_t position;
            float fraction;
            int32_t start, length;
        };
        // Track 168 pixels between the buttons.
        const std::vector<Case> cases = {
            {100, 0.25f, 47, 42},                        // 126 * 100 div 400 = 31
            {0, 0.25f, 16, 42},   {400, 0.25f, 142, 42}, // thumb ends at the right button
            {200, 0.05f, 92, 16},                        // 8.4 pixels: at least 16
            {400, 1.0f, 16, 168},
        };
        for (const Case& c : cases) {
            bar.Position = c.position;
            bar.PageFraction = c.fraction;
            QCOMPARE(bar.ThumbRect().Start, c.start);
            QCOMPARE(bar.ThumbRect().Length, c.length);
        }
    }

    // Assigning the Position field goes past the range check and OnMove, while SetPosition limits
    // the value to 0..Max first and then reports a change. So 500 is logged as 400, and the 400
    // after it is silent.
    void maxStepAndPositionAreKeptValid()
    {
        THFastBar bar;
        TMoveLog log(bar);
        for (int32_t max : {0, -5}) {
            bar.SetMax(max);
            QCOMPARE(bar.Max(), 1);
        }
        bar.Position = 1;
        // With Max 1, position 1 is the far end: 16 + 126 * 1 div 1 = 142.
        QCOMPARE(bar.ThumbRect().Start, 142);
        bar.SetMax(400);
        bar.SetStep(0);
        QCOMPARE(bar.Step, 1);
        bar.SetStep(-3);
        QCOMPARE(bar.Step, 1);
        bar.SetStep(25);
        QCOMPARE(bar.Step, 25);
        // OnMove only when the stored position changes.
        for (int32_t position : {1, 500, 400, -3, 0, 7})
            bar.SetPosition(position);
        QCOMPARE(log.Positions, (TPositions{400, 0, 7}));
        // MoveClick(true) steps towards 0 and false towards Max. From 7 with a step of 25 the
        // first call would reach -18 and stops at 0.
        bar.MoveClick(true);
        bar.MoveClick(false);
        bar.MoveClick(false);
        QCOMPARE(log.Positions, (TPositions{400, 0, 7, 0, 25, 50}));
    }

    // The press itself steps once, the first repeat follows after 200 ms and later ones every 100
    // ms. The 300 ms after the first repeat therefore bring three steps, from 98 to 95.
    void arrowButtonsStepAndRepeatWhileHeld()
    {
        THFastBar bar;
        TMoveLog log(bar);
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(15, 8));
        QCOMPARE(bar.Position, 99);
        // A plain click moves once: the first repeat comes after 200 ms.
        AdvanceTimers(199);
        QCOMPARE(bar.Position, 99);
        AdvanceTimers(1);
        QCOMPARE(bar.Position, 98);
        AdvanceTimers(300);
        QCOMPARE(bar.Position, 95);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(15, 8));
        QVERIFY(!bar.RepeatTimer().Enabled());
        AdvanceTimers(1000);
        QCOMPARE(bar.Position, 95);
        // The right button steps from pixel 185 on; 184 still pages.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(184, 8));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(185, 8));
        QCOMPARE(log.Positions, (TPositions{99, 98, 97, 96, 95, 175, 176}));
    }

    // The thumb starts at 41, 66, 91 and 116 after the four pages. Its end first passes the
    // pointer at 150 with the last one, and from then on the held press moves nothing.
    void pagingRepeatsUntilTheThumbReachesThePointer()
    {
        THFastBar bar;
        bar.Position = 0; // thumb on 16..58
        TMoveLog log(bar);
        // Each page is round(0.25 * 0.8 * 400) = 80.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(150, 8));
        QCOMPARE(log.Positions, (TPositions{80}));
        AdvanceTimers(200);
        AdvanceTimers(100);
        AdvanceTimers(100); // thumb on 116..158, under the pointer
        QCOMPARE(log.Positions, (TPositions{80, 160, 240, 320}));
        QVERIFY(bar.ThumbRect().Start < 150);
        AdvanceTimers(1000);
        QCOMPARE(bar.Position, 320);
        // The tick grabbed the thumb, but while the press repeats it does not drag.
        QTest::mouseMove(&bar, QPoint(40, 8));
        QCOMPARE(bar.Position, 320);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(40, 8));
        QTest::mouseMove(&bar, QPoint(20, 8));
        QCOMPARE(log.Positions, (TPositions{80, 160, 240, 320}));
        // Backwards: a press before the thumb pages down.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 8));
        QCOMPARE(bar.Position, 240);
    }

    // The press at 60 grips the thumb 13 pixels from its start, and that distance is taken off
    // each later pointer position. The repeated move to 80 gives 161 again and is not logged; the
    // moves far outside end at 0 and 400.
    void theThumbDrags()
    {
        THFastBar bar; // thumb on 47..89
        TMoveLog log(bar);
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(60, 8));
        QVERIFY(log.Positions.empty());
        QVERIFY(!bar.RepeatTimer().Enabled());
        // Travel round(0.75 * 168) = 126: (80 - 13 - 16) * 400 div 126 = 161.
        QTest::mouseMove(&bar, QPoint(80, 8));
        QTest::mouseMove(&bar, QPoint(80, 8));
        QTest::mouseMove(&bar, QPoint(-100, 8));
        QTest::mouseMove(&bar, QPoint(900, 8));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(900, 8));
        QTest::mouseMove(&bar, QPoint(80, 8));
        QCOMPARE(log.Positions, (TPositions{161, 0, 400}));
    }

    // At 47 pixels the buttons leave 15, less than the smallest thumb of 16, so a click between
    // them does nothing. At 48 the thumb just fits and fills the track.
    void narrowBarHasNoThumbButItsButtonsStep()
    {
        THFastBar bar;
        bar.resize(47, 16);
        QVERIFY(bar.TooSmall());
        TMoveLog log(bar);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(24, 8));
        QVERIFY(log.Positions.empty());
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(40, 8));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(2, 8));
        QCOMPARE(log.Positions, (TPositions{101, 100}));
        bar.Repaint();
        for (int x = 16; x < 31; ++x)
            QCOMPARE(bar.Canvas().Pixel(x, 8), Track());
        bar.resize(48, 16);
        QVERIFY(!bar.TooSmall());
        bar.Repaint();
        QCOMPARE(bar.Canvas().Pixel(bar.ThumbRect().Start, 8), Frame());
    }

    // The thumb covers pixels 47 to 88, its first and last being frame; 89 is track again. The
    // right button is painted from 184 on, although clicks count for it from 185.
    void paintsButtonsTrackAndThumb()
    {
        THFastBar bar; // thumb on 47..89
        bar.Repaint();
        TCanvas& c = bar.Canvas();
        QCOMPARE(c.Pixel(0, 0), Frame());
        QCOMPARE(c.Pixel(15, 8), Frame());
        QCOMPARE(c.Pixel(11, 8), Face());
        // The left arrow: its tip, its back and its shaft, e = 7.
        for (const TPoint p : {TPoint{5, 8}, TPoint{8, 5}, TPoint{8, 10}, TPoint{7, 7}})
            QCOMPARE(c.Pixel(p.x, p.y), TColor{0});
        QCOMPARE(c.Pixel(193, 8), TColor{0}); // the right arrow's tip
        QCOMPARE(c.Pixel(30, 8), Track());
        QCOMPARE(c.Pixel(46, 8), Track());
        QCOMPARE(c.Pixel(47, 8), Frame());
        QCOMPARE(c.Pixel(60, 0), Frame());
        QCOMPARE(c.Pixel(60, 8), Face());
        QCOMPARE(c.Pixel(88, 8), Frame());
        QCOMPARE(c.Pixel(89, 8), Track());
        QCOMPARE(c.Pixel(183, 8), Track());
        QCOMPARE(c.Pixel(184, 8), Frame());
    }

    // The same numbers hold along y. The click at y = 5 steps up to 99, where the thumb still
    // covers 47 to 88, so y = 150 lies beyond it and pages by 80 to 179.
    void verticalBarIsTurned()
    {
        TVFastBar bar;
        TMoveLog log(bar);
        bar.Repaint();
        TCanvas& c = bar.Canvas();
        QCOMPARE(c.Pixel(8, 6), TColor{0});   // the top arrow's tip, d = 7
        QCOMPARE(c.Pixel(8, 193), TColor{0}); // the bottom arrow's tip
        QCOMPARE(c.Pixel(8, 30), Track());
        QCOMPARE(c.Pixel(8, 47), Frame());
        QCOMPARE(c.Pixel(8, 60), Face());
        // Only y counts: x = 150 would page on a horizontal bar.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(150, 5));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(8, 150));
        QCOMPARE(log.Positions, (TPositions{99, 179}));
    }

    // Colours hold red in the lowest byte. The track 0x303030 has red 48, so the face is 0x303030
    // + 0x383838 = 0x686868. With 0x484848 red is 72 and the shade drops to 0x282828, giving
    // 0x707070; ThumbColor is then added to the thumb and the button faces alike.
    void coloursFollowTheSchemeAndTheThumbColour()
    {
        // A dark track (red channel 71 or below) gets a stronger face shade.
        SetSystemColor(COLOR_BTNFACE, 0x303030);
        THFastBar bar;
        bar.Repaint();
        QCOMPARE(bar.Canvas().Pixel(30, 8), TColor{0x303030});
        QCOMPARE(bar.Canvas().Pixel(60, 8), TColor{0x686868});
        QCOMPARE(bar.Canvas().Pixel(47, 8), TColor{0x141414});
        bar.TrackColor = 0x484848;
        bar.ThumbColor = 0x000010;
        bar.Repaint();
        QCOMPARE(bar.Canvas().Pixel(60, 8), TColor{0x707080});
        QCOMPARE(bar.Canvas().Pixel(11, 8), TColor{0x707080});
        // 0x47 is 71 and 0x48 is 72, the two sides of the limit, with green and blue at 0 to show
        // that red alone decides.
        QCOMPARE(FastBarFaceShade(0x000047), TColor{0x383838});
        QCOMPARE(FastBarFaceShade(0x000048), TColor{0x282828});
    }

private:
    // One test object runs all the slots, so this clock is not set back between tests. They rely
    // on the time since their own press, not on its reading.
    platform::TManualClock clock_;
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFastBar)
#include "tst_TFastBar.moc"
