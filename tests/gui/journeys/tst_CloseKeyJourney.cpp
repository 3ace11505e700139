// Ctrl+F4 closes an image window wherever the keys are in it (the image,
// its status line, or where the main window put them), after the save
// question of a modified image, and the window menu's Close names the key.
// A desktop walk: the platform gives a window's Close its own keys (on Linux
// desktops Ctrl+W alone, which Image › Resize holds), so only a real desktop
// shows whether the image window still takes Ctrl+F4.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "documents/view/ImaPanel.h"
#include "documents/view/fSave.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <string>

using namespace ov;

namespace ov::test::tst_closekeyjourney {

const std::string kCloseKeyField = DataFile("fits/a8280271.fits");

QStringList& CloseKeyAmbiguities()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler& CloseKeyPassedOnHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt's word that it ran neither of two shortcuts of one key, noted for the
// test; every message still goes to Qt Test's log.
void NoteCloseKeyAmbiguities(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Ambiguous shortcut overload"))) CloseKeyAmbiguities().append(text);
    if (CloseKeyPassedOnHandler() != nullptr) CloseKeyPassedOnHandler()(type, context, text);
}

// The main window takes the keys back and hands them to its image window,
// as it does after Esc, Esc.
bool GiveKeysToImage(TProgramFixture& program, TMainChild& image)
{
    TProgramFixture::Activate(program.Main());
    program.Main().SafeSetFocus();
    return TProgramFixture::WaitForKeysIn(image.SubWindow());
}

// Where a user leaves the keys in an image window before pressing a key.
enum class TKeysIn
{
    ClickedImage,
    ClickedStatusLine,
    GivenByMainWindow
};

// The keys are in the image window once the window system has handed the
// main window the keys, which on a busy desktop comes after the click.
bool PutKeysIn(TProgramFixture& program, TMainChild& image, TKeysIn where)
{
    // A click brings the main window to the front too.
    TProgramFixture::Activate(program.Main());
    switch (where) {
    case TKeysIn::ClickedImage:
        QTest::mouseClick(image.ImPanel->PBox, Qt::LeftButton, Qt::NoModifier,
                          image.ImPanel->PBox->rect().center());
        break;
    case TKeysIn::ClickedStatusLine:
        QTest::mouseClick(image.LabStat, Qt::LeftButton, Qt::NoModifier, image.LabStat->rect().center());
        break;
    case TKeysIn::GivenByMainWindow:
        return GiveKeysToImage(program, image);
    }
    return TProgramFixture::WaitForKeysIn(image.SubWindow());
}

void PressCtrlF4()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    TProgramFixture::Settle();
}

} // namespace ov::test::tst_closekeyjourney

namespace {

class TestCloseKeyJourney : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        using namespace ov::test::tst_closekeyjourney;
        CloseKeyAmbiguities().clear();
        CloseKeyPassedOnHandler() = qInstallMessageHandler(NoteCloseKeyAmbiguities);
    }
    void cleanup() { qInstallMessageHandler(ov::test::tst_closekeyjourney::CloseKeyPassedOnHandler()); }

    void ctrlF4ClosesTheImageWindowWhereverTheKeysAreInIt_data()
    {
        using namespace ov::test::tst_closekeyjourney;
        QTest::addColumn<int>("where");
        QTest::newRow("clicked image") << int(TKeysIn::ClickedImage);
        QTest::newRow("clicked status line") << int(TKeysIn::ClickedStatusLine);
        QTest::newRow("given by the main window") << int(TKeysIn::GivenByMainWindow);
    }
    void ctrlF4ClosesTheImageWindowWhereverTheKeysAreInIt()
    {
        using namespace ov::test::tst_closekeyjourney;
        QFETCH(int, where);
        test::TProgramFixture program;
        program.AnswerFile(kCloseKeyField);
        QVERIFY(program.ClickMenu("Open1"));
        TMainChild* image = program.ActiveImage();
        QVERIFY(image != nullptr);
        const QPointer<QMdiSubWindow> frame = &image->SubWindow();
        // The window menu's Close names the key.
        QCOMPARE(frame->systemMenu()->actions().constLast()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));

        QVERIFY2(PutKeysIn(program, *image, TKeysIn(where)),
                 qPrintable(test::TProgramFixture::DescribeKeys()));
        PressCtrlF4();
        QTRY_VERIFY(frame.isNull() || !frame->isVisible());
        QTRY_VERIFY(program.Main().MdiArea.subWindowList().isEmpty());
        QVERIFY(CloseKeyAmbiguities().isEmpty());
    }

    // A modified image asks first: Cancel keeps the window, Don't save
    // closes it.
    void ctrlF4AsksBeforeClosingAModifiedImage()
    {
        using namespace ov::test::tst_closekeyjourney;
        test::TProgramFixture program;
        program.AnswerFile(kCloseKeyField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("RightRot1"));
        TMainChild* image = program.ActiveImage();
        QVERIFY(image != nullptr);
        const QPointer<QMdiSubWindow> frame = &image->SubWindow();
        int asked = 0;
        program.AnswerForms([&asked](vcl::TForm& form) {
            auto* question = dynamic_cast<TFormSave*>(&form);
            QVERIFY(question != nullptr);
            ++asked;
            QTest::mouseClick(asked == 1 ? &question->ButCancel : &question->ButDontSave, Qt::LeftButton);
        });

        QVERIFY2(PutKeysIn(program, *image, TKeysIn::ClickedImage),
                 qPrintable(test::TProgramFixture::DescribeKeys()));
        PressCtrlF4();
        QCOMPARE(asked, 1);
        QVERIFY(!frame.isNull() && frame->isVisible());

        QVERIFY2(PutKeysIn(program, *image, TKeysIn::ClickedImage),
                 qPrintable(test::TProgramFixture::DescribeKeys()));
        PressCtrlF4();
        QCOMPARE(asked, 2);
        QTRY_VERIFY(frame.isNull() || !frame->isVisible());
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCloseKeyJourney)
#include "tst_CloseKeyJourney.moc"
