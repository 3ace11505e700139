/*
 * Drives a small two-half spin button with simulated mouse events and a hand-moved clock, then
 * checks the clicks it reports and the pixels it paints. Before each test a new form holding the
 * button is built, and its click handler appends the time, the held half and the multiplier to a
 * shared list. Tests press, drag and advance the timers to fill that list, or read single canvas
 * pixels. Manual timers come on before the form is built and go off only after it is destroyed.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "platform/Clock.h"
#include "ui/TBiButton.h"
#include "vcl/SystemColors.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// One OnButtonClick as the handler saw it.
struct TClick
{
    uint32_t Ms;
    bool Up;
    bool Down;
    int32_t Multiplier;
};

class TPairForm : public TForm
{
public:
    TPairForm()
    {
        Pair.move(10, 10);
        Pair.resize(24, 16);
        Edit.move(10, 40);
        resize(120, 80);
    }

    // Only this child is a TComponent, so the form's component list has one entry. Both children
    // are members and are destroyed before the base class, which leaves Qt's parent nothing to
    // delete a second time.
    TBiButton Pair{this};
    QLineEdit Edit{this};
};

class TestTBiButton : public QObject
{
    Q_OBJECT

    platform::TManualClock clock_{1000};
    std::unique_ptr<TPairForm> form_;
    std::vector<TClick> clicks_;

    TBiButton& Pair() { return form_->Pair; }

    void Press(int x) { QTest::mousePress(&Pair(), Qt::LeftButton, {}, QPoint(x, 8)); }
    void Release(int x) { QTest::mouseRelease(&Pair(), Qt::LeftButton, {}, QPoint(x, 8)); }

private slots:
    void init()
    {
        SetManualTimers(&clock_);
        form_ = std::make_unique<TPairForm>();
        clicks_.clear();
        Pair().OnButtonClick = [this](TComponent* sender) {
            QCOMPARE(sender, static_cast<TComponent*>(&Pair()));
            clicks_.push_back({clock_.Ms(), Pair().UpPressed(), Pair().DownPressed(), Pair().Multiplier()});
        };
        form_->show();
    }

    void cleanup()
    {
        form_.reset();
        SetManualTimers(nullptr);
        SetSpinModernStyle(false);
    }

    void createdAsASmallPairListedByItsForm()
    {
        TBiButton pair;
        QCOMPARE(pair.width(), 24);
        QCOMPARE(pair.height(), 16);
        QCOMPARE(pair.Multiplier(), 1);
        QVERIFY(!pair.UpPressed() && !pair.DownPressed() && !pair.DrawGradient() && !pair.ArrowsGrey);
        QCOMPARE(form_->Components().size(), size_t(1));
        QCOMPARE(form_->Components().front(), static_cast<TComponent*>(&Pair()));
    }

    void theHalfUnderThePressIsHeld()
    {
        // Width 24 splits at 12: x 11 is the last column of the Down half, x 12 the first of the
        // Up half.
        Press(11);
        QCOMPARE(clicks_.size(), size_t(1));
        QVERIFY(clicks_[0].Down && !clicks_[0].Up);
        Release(11);
        QVERIFY(!Pair().DownPressed());
        Press(12);
        QCOMPARE(clicks_.size(), size_t(2));
        QVERIFY(clicks_[1].Up && !clicks_[1].Down);
        Release(12);
        // Only the left button acts.
        QTest::mousePress(&Pair(), Qt::RightButton, {}, QPoint(18, 8));
        QCOMPARE(clicks_.size(), size_t(2));
        QVERIFY(!Pair().UpPressed());
        QTest::mouseRelease(&Pair(), Qt::RightButton, {}, QPoint(18, 8));
    }

    void holdingRepeatsAfter500ThenEvery100Ms()
    {
        // The press clicks at once, at 1000. Then 499 + 1 ms reach 1500, 99 more stop short at
        // 1599, and 301 reach 1900.
        Press(18);
        AdvanceTimers(499);
        QCOMPARE(clicks_.size(), size_t(1));
        AdvanceTimers(1);
        AdvanceTimers(99);
        QCOMPARE(clicks_.size(), size_t(2));
        AdvanceTimers(301);
        Release(18);
        AdvanceTimers(1000);
        std::vector<uint32_t> times;
        for (const TClick& c : clicks_)
            times.push_back(c.Ms);
        // These absolute times need the clock to be still at its starting 1000. Qt Test runs the
        // slots in declaration order and the tests above advance no timers; one that did would
        // shift every value here.
        QCOMPARE(times, (std::vector<uint32_t>{1000, 1500, 1600, 1700, 1800, 1900}));
    }

    void eachPressStartsTheRepeatDelayAnew()
    {
        // Clicks at 0, 500, 600 and 700 ms make four, and the second press makes five. Its first
        // repeat is due 500 ms after that press, not 100 ms after the last repeat.
        Press(18);
        AdvanceTimers(700);
        Release(18);
        Press(3);
        QCOMPARE(clicks_.size(), size_t(5));
        AdvanceTimers(499);
        QCOMPARE(clicks_.size(), size_t(5));
        AdvanceTimers(1);
        QCOMPARE(clicks_.size(), size_t(6));
        QVERIFY(clicks_.back().Down);
        Release(3);
    }

    void repeatStopsWhenThePairCanNoLongerBeReleased()
    {
        // Qt sends no mouse release to a disabled widget, so the repeat has to end without one.
        // Only the click of the press itself is counted.
        Press(18);
        Pair().setEnabled(false);
        AdvanceTimers(2000);
        QCOMPARE(clicks_.size(), size_t(1));
    }

    void draggingOutwardRaisesTheMultiplier()
    {
        Press(18);
        // The expected values fit 1 plus the drag divided by 18, truncated toward zero: 36 gives 1
        // + 2 = 3, -18 gives 1 - 1 = 0, and -40 gives 1 - 2 = -1.
        QTest::mouseMove(&Pair(), QPoint(18 + 36, 8));
        QCOMPARE(Pair().Multiplier(), 3);
        AdvanceTimers(500);
        QCOMPARE(clicks_.back().Multiplier, 3);
        // Back past the press point: 0, then negative.
        QTest::mouseMove(&Pair(), QPoint(18 - 18, 8));
        QCOMPARE(Pair().Multiplier(), 0);
        QTest::mouseMove(&Pair(), QPoint(18 - 40, 8));
        QCOMPARE(Pair().Multiplier(), -1);
        Release(0);
        QCOMPARE(Pair().Multiplier(), 1);

        // The left half accelerates leftward.
        Press(6);
        QTest::mouseMove(&Pair(), QPoint(6 - 36, 8));
        QCOMPARE(Pair().Multiplier(), 3);
        Release(6);
    }

    void anExceptionFromTheHandlerStopsTheRepeat()
    {
        Press(18);
        // Swapped in after the press, so the first click is recorded normally and the throw comes
        // from the first repeat, out through AdvanceTimers.
        Pair().OnButtonClick = [](TComponent*) { throw std::runtime_error("step failed"); };
        bool thrown = false;
        try {
            AdvanceTimers(500);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        AdvanceTimers(1000); // no second throw: the timer stopped
        Release(18);
    }

    void aPressFocusesTheFocusControl()
    {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        Pair().SetFocusControl(&form_->Edit);
        Press(18);
        Release(18);
        QVERIFY(form_->Edit.hasFocus());

        auto other = std::make_unique<QLineEdit>(form_.get());
        other->show();
        Pair().SetFocusControl(other.get());
        // Destroying the control while it is set leaves a null pointer, and the press that follows
        // still clicks with nothing to focus.
        other.reset();
        QCOMPARE(Pair().FocusControl(), nullptr);
        Press(18);
        Release(18);
        QCOMPARE(clicks_.size(), size_t(2));
    }

    void facesAndArrowsFollowTheButtonFace()
    {
        const TColor face = SysColor(clBtnFace); // light: $F0F0F0
        Pair().Repaint();
        const TCanvas& canvas = Pair().Canvas();
        // Framed face: lit fill, top-left edges a little darker, bottom-right
        // shadow unless the modern style is on.
        QCOMPARE(canvas.Pixel(3, 13), ColorAdd(face, 0x080808));
        QCOMPARE(canvas.Pixel(0, 0), ColorSub(face, 0x101010));
        QCOMPARE(canvas.Pixel(5, 15), ColorSub(face, 0x585858));
        QCOMPARE(canvas.Pixel(11, 5), ColorSub(face, 0x585858));
        QCOMPARE(canvas.Pixel(12, 5), ColorSub(face, 0x101010));
        // Right-pointing arrow of the right half: cell at (18 - 2, 8 - 3);
        // row 3 holds shades 3 2 1 0.
        for (int col = 0; col < 4; ++col)
            QCOMPARE(canvas.Pixel(16 + col, 8), ColorSub(face, 0x686868 + (3 - col) * 0x141414));
        // The left-pointing arrow's tip is at its cell's left edge.
        QCOMPARE(canvas.Pixel(4, 8), ColorSub(face, 0x686868 + 3 * 0x141414));
        // Top-left corner of the left arrow's cell, (6 - 2, 8 - 3): the arrow leaves it unpainted,
        // so the fill shows.
        QCOMPARE(canvas.Pixel(4, 5), ColorAdd(face, 0x080808));

        SetSpinModernStyle(true);
        Pair().Repaint();
        QCOMPARE(canvas.Pixel(5, 15), ColorSub(face, 0x101010));
    }

    void aHeldHalfIsPaintedPressedAndTheOtherLeftAlone()
    {
        const TColor face = SysColor(clBtnFace);
        Pair().Repaint();
        // No Repaint follows the press or the release, so both have to bring the canvas up to date
        // themselves.
        Press(18);
        const TCanvas& canvas = Pair().Canvas();
        // TColor holds blue in its high byte, so 0x301000 lifts blue most, green less and red not
        // at all.
        QCOMPARE(canvas.Pixel(14, 13), ColorAdd(face, 0x301000));
        QCOMPARE(canvas.Pixel(12, 0), ColorAdd(ColorSub(face, 0x202020), 0x300000));
        QCOMPARE(canvas.Pixel(16, 8), ColorAdd(ColorSub(face, 0x686868 + 3 * 0x141414), 0x401000));
        QCOMPARE(canvas.Pixel(3, 13), ColorAdd(face, 0x080808));
        Release(18);
        QCOMPARE(canvas.Pixel(14, 13), ColorAdd(face, 0x080808));
    }

    void greyArrowsAndGradientFaces()
    {
        const TColor face = SysColor(clBtnFace);
        Pair().ArrowsGrey = true;
        Pair().Repaint();
        const TCanvas& canvas = Pair().Canvas();
        QCOMPARE(canvas.Pixel(3, 13), face);
        QCOMPARE(canvas.Pixel(16, 8), ColorSub(face, 0x3C3C3C + 3 * 0x040404));

        Pair().ArrowsGrey = false;
        Pair().SetDrawGradient(true);
        Pair().Repaint();
        // Bands of min(16 div 16 + 1, 3) = 2 rows from the bottom up, each a
        // step lighter; edges light at the top-left, dark at the bottom-right.
        QCOMPARE(canvas.Pixel(3, 14), face);
        // Counted from the bottom, the step is (15 - y) div 2: rows 13 and 12 give 1, row 11 gives
        // 2. Rows 0 and 15 belong to the edges.
        QCOMPARE(canvas.Pixel(3, 13), ColorAdd(face, 0x010101));
        QCOMPARE(canvas.Pixel(3, 12), ColorAdd(face, 0x010101));
        QCOMPARE(canvas.Pixel(3, 11), ColorAdd(face, 0x020202));
        QCOMPARE(canvas.Pixel(3, 0), ColorAdd(face, 0x101010));
        QCOMPARE(canvas.Pixel(3, 15), ColorSub(face, 0x202020));
    }

    void darkLookLiftsFaceAndArrows()
    {
        SetSystemColor(COLOR_BTNFACE, 0x202020);
        SetSystemColor(COLOR_WINDOW, 0x191919);
        Pair().Repaint();
        const TCanvas& canvas = Pair().Canvas();
        QCOMPARE(canvas.Pixel(3, 13), TColor(0x303030)); // face + $080808, lit by $080808
        // On a dark face the arrow is the lighter part: per channel, hex 20 + 84 = A4, less 3 x 4,
        // gives 98.
        QCOMPARE(canvas.Pixel(16, 8), ColorSub(ColorAdd(0x202020, 0x848484), 3 * 0x040404));
        ResetSystemColors();
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestTBiButton)
#include "tst_TBiButton.moc"
