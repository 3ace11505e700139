#pragma once

// Journeys through the real program. The fixture builds the program inside
// the test application the way ProgramMain does (TProgramWindows: every
// factory, the splash, the main window, the shared windows), in configuration
// and user folders of its own, and lets the splash end, so that a journey
// starts where a user starts: the main window enabled, no image open. The
// journey then acts only as a user does — menus, toolbar buttons and keys
// through Qt Test events, dialogs answered as they come up — and checks what
// a user would see (an enabled item, a window's title and pixels, a file).
//
//   void OpenAndBlur()
//   {
//       test::TProgramFixture program;
//       program.AnswerFile(test::DataFile("fits/a8280271.fits"));
//       QVERIFY(program.ClickMenu("Open1"));
//       QVERIFY(program.ActiveImage() != nullptr);
//       QVERIFY(program.Main().Item("Gauss1").Enabled());
//   }
//
// Answers. The program's Qt boxes and dialogs (message boxes, file and folder
// dialogs, the Open dialog) take the queued answers in order (AnswerDialog,
// AnswerFile, AnswerBox); one shown with no answer left is cancelled and
// counted in UnansweredDialogs. Modal program forms (ShowModal) are answered
// by the function given to AnswerForms, once each is shown and active.
//
// Tables. The fixture's program folder is the test program's; a journey
// that needs the tables the program ships beside itself (the atlas's stars,
// deep-sky objects and names, the planetary series) calls ShipProgramTables.
//
// Time. Timers run in virtual time (Wait); the clock the program reads moves
// with them. Nothing waits for a real timer. What the window system does (a
// window shown, framed or activated, the keys handed over) comes when it
// comes: a journey waits for it, up to kWindowSystemWait, and never looks
// once after a settle.
//
// One fixture at a time; it restores the test application's state when it
// goes (the program's windows freed, the commands finalised, the services
// and timers given back).

#include "app/mainwindow/MainForm.h"
#include "app/startup/ProgramWindows.h"
#include "app/startup/SingleInstance.h"
#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/PlanetSeries.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "atlas/THipCatalog.h"
#include "atlas/TLedaCatalog.h"
#include "atlas/TNGCIC.h"
#include "base/options/TOVOptions.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "platform/Clock.h"
#include "ui/QKDialogs.h"
#include "vcl/QtUiServices.h"
#include "vcl/TForm.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"
#include "vcl/TToolbarButton.h"
#include "vcl/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// How long a journey waits for the window system: a desktop on a busy machine
// answers within seconds, a fault never.
constexpr int kWindowSystemWait = 20000;

// A file of the test data folder (tests/data).
inline std::string DataFile(const std::string& name)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + name;
}

class TProgramFixture
{
public:
    // Builds and starts the program with these command-line parameters; the
    // splash has gone and the main window is enabled when this returns.
    explicit TProgramFixture(const std::vector<std::string>& parameters = {})
        : TProgramFixture(parameters, {})
    {
    }
    // The same with its configuration and user folders (and Path) in Home,
    // so that a second run finds what the first one stored there.
    TProgramFixture(const std::vector<std::string>& parameters, const QString& home)
        : home_(home.isEmpty() ? folder_.path() : home)
    {
        qputenv("ORVETICA_CONFIG_DIR", QDir(home_).filePath("config").toUtf8());
        qputenv("ORVETICA_USER_DIR", QDir(home_).filePath("user").toUtf8());
        QDir(home_).mkpath("config");
        QDir(home_).mkpath("user");
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetLiveLastValues();
        InstanceMode = InstanceFirst;
        services_ = std::make_unique<vcl::TQtUiServices>([this](QDialog& dialog) { return Answer(dialog); });
        vcl::SetUiServices(services_.get());
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        vcl::SetModalHook([this](vcl::TForm& form) { AnswerForm(form); });
        program_ = std::make_unique<TProgramWindows>(parameters);
        program_->OnEnded = [this] { ended_ = true; };
        Main().OpenDialog().Runner = [this](QDialog& dialog) { return Answer(dialog); };
        program_->Show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main(), kWindowSystemWait));
        // The splash ends after a few of its ticks and enables the main window.
        for (int i = 0; i < 50 && (program_->Splash() != nullptr || !Main().isEnabled()); ++i)
            Wait(200);
        QVERIFY(Main().isEnabled());
        Main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Main(), kWindowSystemWait));
    }

    ~TProgramFixture()
    {
        Settle();
        program_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vcl::SetModalHook(nullptr);
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
    }

    TProgramFixture(const TProgramFixture&) = delete;
    TProgramFixture& operator=(const TProgramFixture&) = delete;

    TMainForm& Main() const { return program_->Main(); }
    // The main window has closed and the program has ended.
    bool Ended() const { return ended_; }
    // A path in a scratch folder of the fixture's own, for files a journey
    // writes.
    std::string Path(const std::string& name) const
    {
        return QDir(home_).filePath(QString::fromStdString(name)).toStdString();
    }

    // The program's folder holds the tables it ships, as the installed
    // program has them beside it: they are copied into a folder of the
    // fixture's own, which becomes the program's folder, and read afresh
    // from there when next needed.
    void ShipProgramTables()
    {
        namespace fs = std::filesystem;
        const fs::path resources = fs::path(ORVETICA_TEST_DATA) / ".." / ".." / "resources";
        const fs::path folder = Path("program");
        fs::create_directories(folder / "Catalog");
        for (const char* table : {"orvetic6.dat", "orveticA.dat", "orveticB.dat", "Catalog/hdraper.dat",
                                  "Catalog/hipparcos.dat", "Catalog/pgc-leda-comp.dat"})
            fs::copy_file(resources / "atlas" / table, folder / table);
        fs::copy_file(resources / "ephemerides" / "orvetic7.dat", folder / "orvetic7.dat");
        GlobalOptions.ProgramFolder = folder.string() + "/";
        ResetDeepSkyTable();
        ResetDeepSkyLists();
        ResetNGCInstance();
        ResetStarDesignations();
        ResetHipCatalog();
        ResetHDStarCatalog();
        ResetLedaCatalog();
        ResetGCVSCatalog();
        ResetPlanetSeries();
    }

    // --- What a user does ---

    // Opens the menus down to the item with the mouse and clicks it, holding
    // Modifiers for that last click; false when the item did nothing (it, or
    // a menu on the way, is disabled or hidden). Menus left open are closed.
    bool ClickMenu(std::string_view name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        vcl::TMenuItem& leaf = Main().Item(name);
        std::vector<vcl::TMenuItem*> chain;
        for (vcl::TMenuItem* item = &leaf; item != nullptr && item != &Main().MainMenu1.Items();
             item = item->Parent())
            chain.insert(chain.begin(), item);
        bool triggered = false;
        const QMetaObject::Connection connection =
            QObject::connect(&leaf.Action(), &QAction::triggered, [&triggered] { triggered = true; });
        Activate(Main());
        QWidget* host = Main().MainMenu1.Bar();
        for (size_t i = 0; i < chain.size(); ++i) {
            QAction* action = &chain[i]->Action();
            const QRect box = i == 0 ? static_cast<QMenuBar*>(host)->actionGeometry(action)
                                     : static_cast<QMenu*>(host)->actionGeometry(action);
            if (!action->isVisible() || box.isEmpty()) break;
            const bool last = i + 1 == chain.size();
            QTest::mouseMove(host, box.center());
            QTest::mouseClick(host, Qt::LeftButton, last ? modifiers : Qt::NoModifier, box.center());
            if (last) break;
            QMenu* menu = action->menu();
            if (menu == nullptr || !QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) break;
            host = menu;
        }
        QObject::disconnect(connection);
        ClosePopups();
        Settle();
        return triggered;
    }

    // Clicks the toolbar button made from the item; false when it did
    // nothing (disabled, or its bar hidden).
    bool ClickButton(std::string_view name)
    {
        vcl::TToolbarButton* button = Main().ButtonOf(name);
        if (button == nullptr) return false;
        QWidget* widget = nullptr;
        for (QToolBar* bar : Main().findChildren<QToolBar*>())
            if (QWidget* found = bar->widgetForAction(&button->Action())) widget = found;
        if (widget == nullptr || !widget->isVisible()) return false;
        bool triggered = false;
        const QMetaObject::Connection connection =
            QObject::connect(&button->Action(), &QAction::triggered, [&triggered] { triggered = true; });
        Activate(Main());
        QTest::mouseClick(widget, Qt::LeftButton);
        QObject::disconnect(connection);
        Settle();
        return triggered;
    }

    // A key, with modifiers, to the control that has the focus in the
    // active window (shortcuts of the menus included).
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) target = QApplication::activeWindow();
        if (target == nullptr) target = &Main();
        QTest::keyClick(target, key, modifiers);
        Settle();
    }

    // The window comes to the front and takes the keyboard.
    static void Activate(QWidget& window)
    {
        // On a busy desktop the window manager can hand the focus to a window
        // shown a moment before only after this request: the request is made
        // again while the window has not come to the front.
        bool active = false;
        for (int i = 0; i < 4 && !active; ++i) {
            window.activateWindow();
            active = QTest::qWaitForWindowActive(&window);
        }
        QVERIFY2(active, qPrintable(window.windowTitle() + (window.isVisible() ? "" : " (hidden)") +
                                    " stays behind; active: " +
                                    (QApplication::activeWindow() != nullptr
                                         ? QApplication::activeWindow()->windowTitle()
                                         : QStringLiteral("none")) +
                                    ", modal: " +
                                    (QApplication::activeModalWidget() != nullptr
                                         ? QApplication::activeModalWidget()->windowTitle()
                                         : QStringLiteral("none"))));
    }

    // Whether the keys are in Window (a window, or a control and what it
    // holds) once the window system has handed them over; false when they do
    // not come there.
    static bool WaitForKeysIn(const QWidget& window)
    {
        return QTest::qWaitFor([&window] { return window.isAncestorOf(QApplication::focusWidget()); },
                               kWindowSystemWait);
    }

    // Where the keys are and which window is active, for a failure's message.
    static QString DescribeKeys()
    {
        QString chain;
        for (const QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
            chain += QString("%1(%2) < ").arg(w->metaObject()->className(), w->objectName());
        const QWidget* active = QApplication::activeWindow();
        const QWindow* focus = QGuiApplication::focusWindow();
        return QString("keys: %1; active window: %2; focus window: %3")
            .arg(chain.isEmpty() ? QStringLiteral("nowhere") : chain,
                 active != nullptr ? active->windowTitle() : QStringLiteral("none"),
                 focus != nullptr ? focus->title() : QStringLiteral("none"));
    }

    // The popup menu a click has opened, once it is on the screen; null when
    // none comes.
    static QMenu* WaitForPopupMenu()
    {
        QMenu* menu = nullptr;
        const bool shown = QTest::qWaitFor(
            [&menu] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr && menu->isVisible();
            },
            kWindowSystemWait);
        return shown ? menu : nullptr;
    }

    // The user moves Window (its frame) by Step; false when the window
    // system does not put it there.
    static bool MoveWindow(QWidget& window, const QPoint& step)
    {
        const QPoint to = window.frameGeometry().topLeft() + step;
        window.move(to);
        return QTest::qWaitFor([&] { return window.frameGeometry().topLeft() == to; }, kWindowSystemWait);
    }

    // Virtual time passes: timers that fall due fire, events are handled.
    void Wait(uint32_t ms)
    {
        for (uint32_t done = 0; done < ms; done += 50) {
            vcl::AdvanceTimers(std::min<uint32_t>(50, ms - done));
            Settle();
        }
    }

    // Lets Steps tenths of a second of virtual time pass: virtual time for
    // the windows' timers, and a moment of real time each step for the
    // devices' own threads, which expose, read out and move in the background.
    void LetDevicesWork(int steps)
    {
        for (int i = 0; i < steps; ++i)
            DeviceStep();
    }

    // Lets the devices work until Done, giving up only once both Steps tenths
    // of a second of virtual time and half a minute of real time have passed:
    // the devices' threads run in real time, which a busy machine hands out
    // slowly.
    bool WaitForDevices(const std::function<bool()>& done, int steps = 400)
    {
        QElapsedTimer real;
        real.start();
        for (int i = 0; !done() && (i < steps || real.elapsed() < 30000); ++i)
            DeviceStep();
        return done();
    }

    // The events posted so far are handled (deferred work, repaints, frees).
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // --- Answers ---

    // The next Qt box or dialog gets Answer, which returns its result.
    void AnswerDialog(std::function<int(QDialog&)> answer) { answers_.push_back(std::move(answer)); }
    // The next file dialog chooses Path (open or save), with the first file
    // type whose name holds Type when one is given ("PNG-FITS").
    void AnswerFile(const std::string& path, const QString& type = {})
    {
        AnswerDialog([path, type](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (files == nullptr) return int(QDialog::Rejected);
            if (!type.isEmpty())
                for (const QString& filter : files->nameFilters())
                    if (filter.contains(type)) {
                        files->selectNameFilter(filter);
                        break;
                    }
            files->selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
    }
    // The next message box is answered with Button.
    void AnswerBox(QMessageBox::StandardButton button)
    {
        AnswerDialog([button](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box == nullptr || box->button(button) == nullptr) return int(QDialog::Rejected);
            box->button(button)->click();
            return box->result();
        });
    }
    // Every modal program form from now on is answered by Act (an OK or
    // Cancel click, values typed first), once it is shown and active; a
    // form Act leaves open is cancelled.
    void AnswerForms(std::function<void(vcl::TForm&)> act) { formAnswer_ = std::move(act); }

    // The Qt boxes and dialogs shown with no answer queued, by title.
    const std::vector<QString>& UnansweredDialogs() const { return unanswered_; }

    // --- What a user sees ---

    // The active image window; null when none is open.
    TMainChild* ActiveImage() const
    {
        QMdiSubWindow* window = Main().MdiArea.activeSubWindow();
        return window == nullptr ? nullptr : dynamic_cast<TMainChild*>(window->widget());
    }
    // The pixels a widget shows.
    static QImage Grab(QWidget& widget)
    {
        Settle();
        return widget.grab().toImage();
    }

private:
    // A tenth of a second of virtual time, and a moment of real time.
    void DeviceStep()
    {
        Wait(100);
        QTest::qWait(5);
    }

    int Answer(QDialog& dialog)
    {
        if (answers_.empty()) {
            unanswered_.push_back(dialog.windowTitle());
            return QDialog::Rejected;
        }
        const std::function<int(QDialog&)> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer(dialog);
    }

    void AnswerForm(vcl::TForm& form)
    {
        if (!formAnswer_) {
            unanswered_.push_back(form.windowTitle());
            form.SetModalResult(vcl::mrCancel);
            return;
        }
        // A user answers a form once it is on the screen with the keys. Qt
        // counts a window active as soon as the window it belongs to is, so
        // the fixture waits for the form itself to take the keys: a form
        // answered before the window manager has mapped it is mapped and
        // given the keys after it has closed, and they stay in it.
        form.activateWindow();
        QVERIFY2(
            QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }, kWindowSystemWait),
            qPrintable(form.windowTitle() + " does not take the keys; " + DescribeKeys()));
        formAnswer_(form);
        if (form.ModalResult() == vcl::mrNone && form.isVisible()) form.SetModalResult(vcl::mrCancel);
    }

    static void ClosePopups()
    {
        for (int i = 0; i < 10 && QApplication::activePopupWidget() != nullptr; ++i)
            QApplication::activePopupWidget()->close();
    }

    QTemporaryDir folder_;
    QString home_;
    platform::TManualClock clock_{100000};
    std::unique_ptr<vcl::TQtUiServices> services_;
    std::unique_ptr<TProgramWindows> program_;
    std::deque<std::function<int(QDialog&)>> answers_;
    std::function<void(vcl::TForm&)> formAnswer_;
    std::vector<QString> unanswered_;
    bool ended_ = false;
};

} // namespace ov::test
