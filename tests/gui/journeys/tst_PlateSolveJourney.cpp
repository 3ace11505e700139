// Tools › Plate solve as a user meets it in the real program: a field typed
// below the smallest the search takes is not raised in silence (a box says
// what was changed and why, and the dialog stays for another look); the
// failure then names what was searched; the object and the parameters kept
// with "Save parameters" come back after the program is started again.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "astrometry/fFindCenter.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace ov;

namespace ov::test::tst_platesolvejourney {

const std::string kPlateSolveField = DataFile("fits/a8280271.fits");

// Replaces the text of an edit as a user does: a click, select all, typing.
void TypeInto(QWidget& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(6, edit.height() / 2));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

// The next message box: its text goes to Text, and OK answers it.
void KeepBoxText(TProgramFixture& program, QString& text)
{
    program.AnswerDialog([&text](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) text = box->text();
        return int(QMessageBox::Ok);
    });
}

} // namespace ov::test::tst_platesolvejourney

namespace {

using namespace ov::test::tst_platesolvejourney;

class TestPlateSolveJourney : public QObject
{
    Q_OBJECT

private slots:
    void aFieldBelowTheLimitIsToldNotTakenSilently()
    {
        test::TProgramFixture program;
        program.AnswerFile(kPlateSolveField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);

        QString missingFile, limitNote, failure;
        // The test program's folder holds no plate-solving star file.
        KeepBoxText(program, missingFile);
        KeepBoxText(program, limitNote);
        KeepBoxText(program, failure);
        int shown = 0;
        QString fieldAfterNote;
        bool stayedOpen = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormFindCenter*>(&form);
            if (dialog == nullptr) return;
            ++shown;
            TypeInto(dialog->EdFieldX, "3");
            QTest::mouseClick(&dialog->ButOk, Qt::LeftButton);
            test::TProgramFixture::Settle();
            stayedOpen = dialog->isVisible() && dialog->ModalResult() == vcl::mrNone;
            fieldAfterNote = dialog->EdFieldX.Text();
            QTest::mouseClick(&dialog->ButOk, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("FindCenterPlate1"));
        QCOMPARE(shown, 1);
        QVERIFY2(missingFile.contains("PlateSolve9.dat"), qPrintable(missingFile));
        QVERIFY2(limitNote.startsWith(
                     "Field (arcmin): 3 is below the smallest value allowed, 5; it was set to 5."),
                 qPrintable(limitNote));
        QVERIFY(stayedOpen);
        QCOMPARE(fieldAfterNote, QStringLiteral("5.0"));
        QVERIFY2(failure.contains("Parameters:  5.0 +- 2%"), qPrintable(failure));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void aLimitedValueIsToldOnce_data()
    {
        QTest::addColumn<bool>("deleteKey");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<QString>("note");
        const QString typed = "Field (arcmin): 3 is below the smallest value allowed, 5; it was set to 5.";
        const QString deleted = "Field (arcmin): .0 is below the smallest value allowed, 5; it was set to 5.";
        QTest::newRow("typed, OK") << false << false << typed;
        QTest::newRow("typed, Tab, OK") << false << true << typed;
        QTest::newRow("Delete key, OK") << true << false << deleted;
        QTest::newRow("Delete key, Tab, OK") << true << true << deleted;
    }

    // However the number was changed, and whether or not the focus left the
    // box before OK, the box says once what the limits made of it.
    void aLimitedValueIsToldOnce()
    {
        QFETCH(bool, deleteKey);
        QFETCH(bool, tab);
        QFETCH(QString, note);
        test::TProgramFixture program;
        program.AnswerFile(kPlateSolveField);
        QVERIFY(program.ClickMenu("Open1"));
        QString missingFile, limitNote;
        KeepBoxText(program, missingFile);
        KeepBoxText(program, limitNote);
        QString fieldAfterNote;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormFindCenter*>(&form);
            if (dialog == nullptr) return;
            TNumEdit& field = dialog->EdFieldX;
            if (deleteKey) {
                // "15.0" less its first two characters.
                QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(6, field.height() / 2));
                QTest::keyClick(&field, Qt::Key_Home);
                QTest::keyClick(&field, Qt::Key_Delete);
                QTest::keyClick(&field, Qt::Key_Delete);
            } else {
                TypeInto(field, "3");
            }
            if (tab) QTest::keyClick(&field, Qt::Key_Tab);
            QTest::mouseClick(&dialog->ButOk, Qt::LeftButton);
            test::TProgramFixture::Settle();
            fieldAfterNote = field.Text();
            QTest::mouseClick(&dialog->ButCancel, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("FindCenterPlate1"));
        QVERIFY2(missingFile.contains("PlateSolve9.dat"), qPrintable(missingFile));
        QVERIFY2(limitNote.startsWith(note) && limitNote.count("Field (arcmin)") == 1, qPrintable(limitNote));
        QCOMPARE(fieldAfterNote, QStringLiteral("5.0"));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void theKeptParametersComeBackAfterARestart()
    {
        QTemporaryDir home;
        {
            test::TProgramFixture program({}, home.path());
            program.AnswerFile(kPlateSolveField);
            QVERIFY(program.ClickMenu("Open1"));
            program.AnswerBox(QMessageBox::Ok);
            program.AnswerBox(QMessageBox::Ok);
            program.AnswerForms([&](vcl::TForm& form) {
                auto* dialog = dynamic_cast<TFormFindCenter*>(&form);
                if (dialog == nullptr) return;
                TypeInto(*dialog->CBObject.lineEdit(), "m 42");
                TypeInto(dialog->EdFieldX, "23.5");
                TypeInto(dialog->EdErrorPerc, "10");
                QTest::mouseClick(&dialog->ButSaveParams, Qt::LeftButton);
                QTest::mouseClick(&dialog->ButOk, Qt::LeftButton);
            });
            QVERIFY(program.ClickMenu("FindCenterPlate1"));
            QVERIFY(program.ClickMenu("Exit1"));
            QVERIFY(program.Ended());
        }
        test::TProgramFixture program({}, home.path());
        program.AnswerFile(kPlateSolveField);
        QVERIFY(program.ClickMenu("Open1"));
        program.AnswerBox(QMessageBox::Ok);
        QString object, field, tolerance;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormFindCenter*>(&form);
            if (dialog == nullptr) return;
            object = dialog->CBObject.currentText();
            field = dialog->EdFieldX.Text();
            tolerance = dialog->EdErrorPerc.Text();
            QTest::mouseClick(&dialog->ButCancel, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("FindCenterPlate1"));
        QCOMPARE(object, QStringLiteral("M 42"));
        QCOMPARE(field, QStringLiteral("23.5"));
        QCOMPARE(tolerance, QStringLiteral("10"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPlateSolveJourney)
#include "tst_PlateSolveJourney.moc"
