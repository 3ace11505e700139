#include "gui/support/GuiTestMain.h"

#include "ui/TMyGauge.h"
#include "vcl/QtColors.h"

#include <QtTest>

using namespace ov;

namespace my_gauge_test {

vcl::TColor At(const TMyGauge& gauge, int x, int y)
{
    return vcl::FromQRgb(gauge.Buffer().pixel(x, y));
}

// The middle row (weight 256) shows the colours themselves.
constexpr vcl::TColor kFore = 0x28D008;
constexpr vcl::TColor kBack = 0xCCCCCC;

} // namespace my_gauge_test

class TestTMyGauge : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndClamping()
    {
        TMyGauge gauge;
        QCOMPARE(gauge.width(), 200);
        QCOMPARE(gauge.height(), 20);
        QCOMPARE(gauge.MinValue(), 0);
        QCOMPARE(gauge.MaxValue(), 1000);
        QCOMPARE(gauge.ForeColor(), vcl::TColor{0x28D008});
        QCOMPARE(gauge.ForeIncrColor(), vcl::TColor{0x701880});
        QCOMPARE(gauge.BackColor(), vcl::TColor{0xCCCCCC});
        QVERIFY(gauge.ShowText());
        gauge.SetProgress(5000);
        QCOMPARE(gauge.Progress(), 1000);
        gauge.SetMinValue(100);
        gauge.SetProgress(-3);
        QCOMPARE(gauge.Progress(), 100);
        gauge.SetMinValue(300);
        QCOMPARE(gauge.Progress(), 300);
        gauge.SetProgress(800);
        gauge.SetMaxValue(500);
        QCOMPARE(gauge.Progress(), 500);
    }

    void theBarFillsItsShare()
    {
        using namespace my_gauge_test;
        TMyGauge gauge;
        gauge.SetShowText(false);
        gauge.Repaint();
        // At the minimum no column is filled.
        QCOMPARE(gauge.FilledWidth(), 1);
        QCOMPARE(At(gauge, 1, 10), kBack);
        // Half: round(1 + 0.5 x 197) = 100, halves to even.
        gauge.SetProgress(500);
        QCOMPARE(gauge.FilledWidth(), 100);
        QCOMPARE(At(gauge, 1, 10), kFore);
        QCOMPARE(At(gauge, 100, 10), kFore);
        QCOMPARE(At(gauge, 101, 10), kBack);
        gauge.SetProgress(1000);
        QCOMPARE(At(gauge, 198, 10), kFore);
        // Equal bounds: an empty bar.
        gauge.SetMinValue(1000);
        QCOMPARE(gauge.Fraction(), 0.0f);
        QCOMPARE(gauge.FilledWidth(), 1);
        QCOMPARE(At(gauge, 1, 10), kBack);
    }

    void rowsAreShadedAndFramed()
    {
        using namespace my_gauge_test;
        TMyGauge gauge;
        gauge.SetShowText(false);
        gauge.SetProgress(500);
        gauge.Repaint();
        // Row 5: halfway to the edge colour, plus ForeIncrColor above the middle.
        QCOMPARE(At(gauge, 50, 5), vcl::TColor{0xA2F399});
        // Empty part, row 5: back blended with back + 0x1C1C1C, plus 0x0E0E0E.
        QCOMPARE(At(gauge, 150, 5), vcl::TColor{0xE8E8E8});
        // Row 2 takes 0x040404 more, the last row 0x080808.
        QCOMPARE(At(gauge, 150, 2), vcl::TColor{0xF4F4F4});
        QCOMPARE(At(gauge, 150, 18), vcl::TColor{0xEAEAEA});
        // The frame around the face 0xF0F0F0.
        QCOMPARE(At(gauge, 0, 0), vcl::TColor{0xDCDCDC});
        QCOMPARE(At(gauge, 1, 0), vcl::TColor{0xC4C4C4});
        QCOMPARE(At(gauge, 0, 1), vcl::TColor{0xC4C4C4});
        QCOMPARE(At(gauge, 50, 0), vcl::TColor{0xB0B0B0});
        QCOMPARE(At(gauge, 0, 10), vcl::TColor{0xA8A8A8});
        QCOMPARE(At(gauge, 199, 10), vcl::TColor{0xA8A8A8});
        QCOMPARE(At(gauge, 50, 19), vcl::TColor{0xA0A0A0});
        QCOMPARE(At(gauge, 199, 19), vcl::TColor{0xDCDCDC});
        // BackShade is taken off the back colour at the next paint.
        gauge.BackShade = 0x202020;
        QCOMPARE(At(gauge, 150, 10), kBack);
        gauge.Repaint();
        QCOMPARE(At(gauge, 150, 10), vcl::TColor{0xACACAC});
    }

    void theTextIsThePercentageOrTheCaption()
    {
        TMyGauge gauge;
        gauge.SetProgress(500);
        const QImage percent = gauge.Buffer().copy();
        gauge.SetShowText(false);
        const QImage bare = gauge.Buffer().copy();
        QVERIFY(percent != bare);
        gauge.SetShowText(true);
        QCOMPARE(gauge.Buffer(), percent);
        // The caption shows only after a repaint, and an empty one brings the
        // percentage back.
        gauge.CaptionText = QStringLiteral("Pause");
        QCOMPARE(gauge.Buffer(), percent);
        gauge.Repaint();
        QVERIFY(gauge.Buffer() != percent);
        QVERIFY(gauge.Buffer() != bare);
        gauge.CaptionText.clear();
        gauge.Repaint();
        QCOMPARE(gauge.Buffer(), percent);
    }
};

ORVETICA_GUI_TEST_MAIN(TestTMyGauge)
#include "tst_TMyGauge.moc"
