#include "gui/support/GuiTestMain.h"

#include "vcl/Application.h"

#include <QtTest>

using namespace ov::vcl;

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void processMessagesHandlesWhatWaitsAndReturns()
    {
        int handled = 0;
        QMetaObject::invokeMethod(
            qApp, [&] { ++handled; }, Qt::QueuedConnection);
        QCOMPARE(handled, 0);
        ProcessMessages();
        QCOMPARE(handled, 1);
        // Nothing waits any more: the next call returns at once.
        ProcessMessages();
        QCOMPARE(handled, 1);
    }
};

ORVETICA_GUI_TEST_MAIN(TestApplication)
#include "tst_Application.moc"
