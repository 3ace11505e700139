#include "gui/support/GuiTestMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QtTest>

// Proves that widget tests run headless: a widget is created, shown and
// rendered on the offscreen platform.
class TestOffscreen : public QObject
{
    Q_OBJECT

private slots:
    void runsOnOffscreenPlatform() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen")); }

    void widgetShowsAndRenders()
    {
        QLabel label(QStringLiteral("Orvetica"));
        label.resize(120, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QImage image = label.grab().toImage();
        QCOMPARE(image.width(), 120 * int(label.devicePixelRatioF()));
        QVERIFY(label.isVisible());
    }
};

ORVETICA_GUI_TEST_MAIN(TestOffscreen)
#include "tst_offscreen.moc"
