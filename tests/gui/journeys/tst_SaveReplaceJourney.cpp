// Saving over an existing file as a user does it: a name typed without its
// extension in a save dialog ("x" under the FITS type, where x.fit exists)
// brings the question whether x.fit is to be replaced, and No keeps the file
// byte for byte; a typed extension the type does not list ("x.foo") gives
// way to the type's, and the program asks about that file itself. The
// script window's save dialog asks the same about x.txt.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "script/fScript.h"
#include "ui/QKButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace ov;

namespace ov::test::tst_savereplacejourney {

const std::string kSavedImage = DataFile("fits/a8280271.fits");
const QByteArray kKeptBytes = "the night's only frame";

// Answers No to each question with a No button that comes up while it
// lives (Qt's own question of a file dialog, which no runner sees) and
// notes its text.
class TNoToReplacing : public QObject
{
public:
    TNoToReplacing() { QApplication::instance()->installEventFilter(this); }
    ~TNoToReplacing() override { QApplication::instance()->removeEventFilter(this); }
    TNoToReplacing(const TNoToReplacing&) = delete;
    TNoToReplacing& operator=(const TNoToReplacing&) = delete;

    QStringList Asked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (event->type() == QEvent::Show && box != nullptr && box->button(QMessageBox::No) != nullptr) {
            Asked << box->text();
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::No)->click(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Plays the user in the next save dialog: goes to Folder, moves TypeSteps
// entries down the type list, types Name over the name box and presses
// Return. The questions that came go to Asked (answered No); a dialog still
// open then is cancelled.
void TypeNameAndSave(TProgramFixture& program, const QString& folder, int typeSteps, const QString& name,
                     QStringList& asked)
{
    program.AnswerDialog([folder, typeSteps, name, &asked](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        files->show();
        if (!QTest::qWaitForWindowExposed(files)) return int(QDialog::Rejected);
        files->setDirectory(folder);
        auto* types = files->findChild<QComboBox*>("fileTypeCombo");
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        if (types == nullptr || edit == nullptr) return int(QDialog::Rejected);
        for (int i = 0; i < typeSteps; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        const TNoToReplacing no;
        QTest::keyClick(edit, Qt::Key_Return);
        TProgramFixture::Settle();
        asked << no.Asked;
        if (files->isVisible()) files->reject();
        return files->result();
    });
}

// The next box through the program's services notes its text and is
// answered No.
void AnswerNo(TProgramFixture& program, QStringList& asked)
{
    program.AnswerDialog([&asked](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr || box->button(QMessageBox::No) == nullptr) return int(QDialog::Rejected);
        asked << box->text();
        box->button(QMessageBox::No)->click();
        return box->result();
    });
}

void Cancel(TProgramFixture& program)
{
    program.AnswerDialog([](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    });
}

// Name in Folder holds the kept bytes, and nothing else is there.
void ExpectKeptAlone(const QTemporaryDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kKeptBytes);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void Keep(const QTemporaryDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kKeptBytes), kKeptBytes.size());
}

} // namespace ov::test::tst_savereplacejourney

namespace {

using namespace ov::test::tst_savereplacejourney;

class TestSaveReplaceJourney : public QObject
{
    Q_OBJECT

private slots:
    void aTypedNameIsAskedAboutWithTheExtensionTheSaveAdds_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("typeSteps");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::newRow("FITS") << "Save16bit1" << 0 << "x.fit"
                              << "x";
        QTest::newRow("PNG-FITS") << "Save16bit1" << 3 << "x.png"
                                  << "x";
        QTest::newRow("JPEG view") << "SaveView1" << 0 << "x.jpg"
                                   << "x";
        QTest::newRow("16-bit TIFF view") << "SaveView1" << 4 << "x.tif"
                                          << "x";
    }

    void aTypedNameIsAskedAboutWithTheExtensionTheSaveAdds()
    {
        QFETCH(QString, menu);
        QFETCH(int, typeSteps);
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QTemporaryDir folder;
        Keep(folder, existing);
        test::TProgramFixture program;
        program.AnswerFile(kSavedImage);
        QVERIFY(program.ClickMenu("Open1"));

        QStringList asked;
        TypeNameAndSave(program, folder.path(), typeSteps, typed, asked);
        QVERIFY(program.ClickMenu(menu.toStdString()));
        QCOMPARE(asked, QStringList{existing + " already exists.\nDo you want to replace it?"});
        ExpectKeptAlone(folder, existing);
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // "x.foo" under the FITS type is written as x.fit: the dialog asked
    // about x.foo, which does not exist, so the program asks about x.fit,
    // and a No brings the dialog back.
    void aTypedExtensionGivingWayAsksAboutTheFileWritten()
    {
        QTemporaryDir folder;
        Keep(folder, "x.fit");
        test::TProgramFixture program;
        program.AnswerFile(kSavedImage);
        QVERIFY(program.ClickMenu("Open1"));

        QStringList dialogAsked;
        QStringList programAsked;
        TypeNameAndSave(program, folder.path(), 0, "x.foo", dialogAsked);
        AnswerNo(program, programAsked);
        Cancel(program);
        QVERIFY(program.ClickMenu("Save16bit1"));
        QVERIFY(dialogAsked.isEmpty());
        QCOMPARE(programAsked, QStringList{"x.fit already exists.\nDo you want to replace it?"});
        ExpectKeptAlone(folder, "x.fit");
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void theScriptWindowAsksBeforeReplacingAScript()
    {
        QTemporaryDir folder;
        Keep(folder, "x.txt");
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("DefineScript1"));
        TFormScript* script = ScriptWindow();
        QVERIFY(script != nullptr && script->isVisible());
        test::TProgramFixture::Activate(*script);
        QStringList asked;
        TypeNameAndSave(program, folder.path(), 0, "x", asked);
        QTest::mouseClick(script->ButMenu, Qt::LeftButton);
        QMenu* menu = script->MenuMain;
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
        QAction* save = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Save") save = action;
        QVERIFY(save != nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
        test::TProgramFixture::Settle();
        QCOMPARE(asked, QStringList{"x.txt already exists.\nDo you want to replace it?"});
        ExpectKeptAlone(folder, "x.txt");
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestSaveReplaceJourney)
#include "tst_SaveReplaceJourney.moc"
