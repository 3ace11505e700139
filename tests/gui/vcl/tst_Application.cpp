/*
 * Checks that waiting events can be handled on demand and that open modal windows can be cancelled
 * from code. The windows are really shown, and CancelModalWindows then has to close them and leave
 * the answer a user would give by backing out. Message boxes, an input dialog, a popup menu and a
 * modal form are covered.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/Application.h"
#include "vcl/TForm.h"

#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using namespace ov::vcl;

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void processMessagesHandlesWhatWaitsAndReturns()
    {
        int handled = 0;
        // A queued call only posts an event, even within one thread, so the counter stays at 0
        // until ProcessMessages delivers it.
        QMetaObject::invokeMethod(
            qApp, [&] { ++handled; }, Qt::QueuedConnection);
        QCOMPARE(handled, 0);
        ProcessMessages();
        QCOMPARE(handled, 1);
        // Nothing waits any more: the next call returns at once.
        ProcessMessages();
        QCOMPARE(handled, 1);
    }

    void modalBoxesAndDialogsAreCancelledFromTheTopDown()
    {
        QInputDialog input;
        input.setWindowModality(Qt::ApplicationModal);
        input.show();
        QMenu menu;
        menu.addAction("Rename");
        menu.popup(QPoint(10, 10));
        QMessageBox box(QMessageBox::Question, "Delete", "Delete the files ?",
                        QMessageBox::Yes | QMessageBox::No);
        // Shown last, the box lies above the input dialog and the menu, so one call has to work
        // through three windows.
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QCOMPARE(QApplication::activeModalWidget(), &box);

        CancelModalWindows();
        QVERIFY(!menu.isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // A box without Cancel says No, never its first button.
        QCOMPARE(box.standardButton(box.clickedButton()), QMessageBox::No);
        QVERIFY(!box.isVisible());
        QCOMPARE(input.result(), int(QDialog::Rejected));
        QVERIFY(!input.isVisible());
    }

    void aBoxAnswersWithCancelAbortOrItsOnlyButton()
    {
        // Cancel is preferred where the box has it, then Abort. A box with OK alone can only
        // answer OK.
        const struct
        {
            QMessageBox::StandardButtons Buttons;
            QMessageBox::StandardButton Answer;
        } cases[] = {
            {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
            {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
            {QMessageBox::Ok, QMessageBox::Ok},
        };
        for (const auto& c : cases) {
            QMessageBox box(QMessageBox::Warning, "Camera", "Exposure failed", c.Buttons);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            CancelModalWindows();
            QCOMPARE(box.standardButton(box.clickedButton()), c.Answer);
        }
    }

    void aModalFormIsCancelled()
    {
        std::unique_ptr<TForm> form(CreateForm<TForm>());
        // ShowModal returns only when the form is closed, so the cancelling has to come from
        // inside it, through this hook.
        SetModalHook([](TForm&) { CancelModalWindows(); });
        const TModalResult result = form->ShowModal();
        // The hook is global and is removed before the checks, because a failing check would leave
        // the function with it still set.
        SetModalHook(nullptr);
        QCOMPARE(result, mrCancel);
        QVERIFY(!form->isVisible());
    }
};

ORVETICA_GUI_TEST_MAIN(TestApplication)
#include "tst_Application.moc"
