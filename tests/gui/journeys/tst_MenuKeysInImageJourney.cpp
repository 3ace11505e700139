// Every shortcut of the main menu, pressed while an image window has the
// keys (as it has them after the user clicked it, or after Esc, Esc gave them
// back through the main window), runs its item, Image › Resize's Ctrl+W among
// them: the image window's frame keeps no key of its own that a menu item
// holds too, where Qt would warn "Ambiguous shortcut overload" and run
// neither, and keeps the others. Whatever a key opens is closed before the
// next one.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "app/mainwindow/MainMenuItems.h"
#include "documents/view/ImaPanel.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <set>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_menukeysinimagejourney {

const std::string kMenuKeysField = DataFile("fits/a8280271.fits");

QStringList& AmbiguousKeys()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler& PassedOnHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt's word that it ran neither of two shortcuts of one key, noted for the
// test; every message still goes to Qt Test's log.
void NoteAmbiguousKeys(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Ambiguous shortcut overload"))) AmbiguousKeys().append(text);
    if (PassedOnHandler() != nullptr) PassedOnHandler()(type, context, text);
}

// The main window takes the keys back and hands them to its image window,
// as it does after Esc, Esc.
bool FocusImage(TProgramFixture& program, TMainChild& image)
{
    TProgramFixture::Activate(program.Main());
    program.Main().SafeSetFocus();
    return TProgramFixture::WaitForKeysIn(image.SubWindow());
}

std::vector<QPointer<QWidget>> VisibleWindows()
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) windows.emplace_back(widget);
    return windows;
}

// Closes the windows and image windows that have come since Windows and
// Images were taken.
void CloseNewWindows(TProgramFixture& program, const std::vector<QPointer<QWidget>>& windows,
                     const QList<QMdiSubWindow*>& images)
{
    const std::set<QWidget*> before(windows.begin(), windows.end());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !before.contains(widget)) widget->close();
    TProgramFixture::Settle();
    for (QMdiSubWindow* window : program.Main().MdiArea.subWindowList()) {
        if (images.contains(window)) continue;
        // A new image (a duplicate) goes without its save question.
        if (auto* child = dynamic_cast<TMainChild*>(window->widget()); child != nullptr && child->Document)
            child->Document->ClearModified();
        window->close();
    }
    TProgramFixture::Settle();
}

} // namespace ov::test::tst_menukeysinimagejourney

namespace {

using namespace ov::test::tst_menukeysinimagejourney;

class TestMenuKeysInImageJourney : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AmbiguousKeys().clear();
        PassedOnHandler() = qInstallMessageHandler(NoteAmbiguousKeys);
    }
    void cleanup() { qInstallMessageHandler(PassedOnHandler()); }

    void everyMenuShortcutRunsItsItemFromTheImageWindow()
    {
        test::TProgramFixture program;
        program.AnswerFile(kMenuKeysField);
        QVERIFY(program.ClickMenu("Open1"));
        TMainChild* image = program.ActiveImage();
        QVERIFY(image != nullptr);
        const QPointer<QMdiSubWindow> frame = &image->SubWindow();

        int keys = 0;
        int ran = 0;
        for (const TMainMenuItem& def : MainMenuItems()) {
            if (def.Key.empty()) continue;
            ++keys;
            vcl::TMenuItem* item = &program.Main().Item(def.Name);
            const QString name = QString::fromUtf8(def.Name.data(), qsizetype(def.Name.size())) + " (" +
                                 QString::fromUtf8(def.Key.data(), qsizetype(def.Key.size())) + ")";
            QVERIFY2(item->ShortCut().toString(QKeySequence::PortableText) ==
                         QString::fromUtf8(def.Key.data(), qsizetype(def.Key.size())),
                     qPrintable(name + " has " + item->ShortCut().toString()));
            const QKeyCombination key = item->ShortCut()[0];
            QVERIFY2(!frame.isNull() && FocusImage(program, *image), qPrintable(name));
            const bool enabled = item->Enabled();
            const std::vector<QPointer<QWidget>> windows = VisibleWindows();
            const QList<QMdiSubWindow*> images = program.Main().MdiArea.subWindowList();
            bool triggered = false;
            const QMetaObject::Connection connection =
                QObject::connect(&item->Action(), &QAction::triggered, [&triggered] { triggered = true; });
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            test::TProgramFixture::Settle();
            QObject::disconnect(connection);
            QVERIFY2(AmbiguousKeys().isEmpty(), qPrintable(name + ": " + AmbiguousKeys().join("; ")));
            // A disabled item does nothing, its key included.
            QVERIFY2(triggered == enabled, qPrintable(name + (enabled ? " did not run" : " ran disabled")));
            ran += triggered ? 1 : 0;
            CloseNewWindows(program, windows, images);
        }
        // Most of the menu is there for an open image.
        QVERIFY2(keys > 50 && ran > 40, qPrintable(QString("%1 of %2").arg(ran).arg(keys)));
        QVERIFY(!frame.isNull());
        QCOMPARE(program.Main().MdiArea.subWindowList(), QList<QMdiSubWindow*>{frame.data()});

        // The frame's Close keeps the keys of its own that no item holds.
        QList<QKeySequence> frameKeys;
        for (const QAction* action : frame->actions())
            frameKeys += action->shortcuts();
        int kept = 0;
        for (const QKeySequence& close : QKeySequence::keyBindings(QKeySequence::Close)) {
            if (HoldsMainMenuShortcut(close)) continue;
            QVERIFY2(frameKeys.contains(close), qPrintable(close.toString()));
            ++kept;
        }
        QVERIFY(kept > 0);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestMenuKeysInImageJourney)
#include "tst_MenuKeysInImageJourney.moc"
