#include "gui/support/GuiTestMain.h"

#include "ui/TMyGauge.h"
#include "vcl/QtColors.h"

#include <QtTest>

using namespace ov;
using namespace ov::vcl;

class TestTMyGauge : public QObject
{
    Q_OBJECT

private slots:
    void theGaugeFillsItsShareAndClampsItsProgress()
    {
        TMyGauge gauge;
        gauge.resize(100, 10);
        gauge.SetMaxValue(1000);
        gauge.SetShowText(false);
        gauge.SetForeColor(0x00FF00);
        gauge.SetBackColor(0x404040);
        gauge.SetProgress(250);
        gauge.Repaint();
        QCOMPARE(FromQRgb(gauge.Buffer().pixel(24, 5)), TColor{0x00FF00});
        QCOMPARE(FromQRgb(gauge.Buffer().pixel(25, 5)), TColor{0x404040});
        gauge.SetProgress(5000);
        QCOMPARE(gauge.Progress(), 1000);
        QCOMPARE(FromQRgb(gauge.Buffer().pixel(99, 5)), TColor{0x00FF00});
        gauge.SetProgress(-3);
        QCOMPARE(gauge.Progress(), 0);
        gauge.SetProgress(800);
        gauge.SetMaxValue(500);
        QCOMPARE(gauge.Progress(), 500);
    }
};

ORVETICA_GUI_TEST_MAIN(TestTMyGauge)
#include "tst_TMyGauge.moc"
