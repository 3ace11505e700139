// Walks every window a user can open from the main window, on a real X
// display with a window manager, in the program as a start makes it (real
// dialogs, real timers, an image open):
//   - every item of every menu of the menu bar and every toolbar button,
//     each through the mouse as a user clicks it;
//   - the push buttons of the camera window and of the device windows its
//     buttons open (camera "Simulator" chosen).
// Each window or dialog that opens must be shown and painted (the screen
// in its place shows what the window draws, not what lay behind it), a
// window that belongs to the program must stay in front of the main window
// when the main window is activated, and each must close with Escape, its
// title bar's close button or its Cancel button. After each item the main
// window must still answer: its File menu opens and Ctrl+O opens the Open
// dialog. Dialogs that would start long work or touch files are cancelled.
//
// Every wait is bounded, so a window that blocks the program fails its item
// instead of hanging the run. The walk reads the menus and toolbars the main
// window was built with, so a new item is covered without a new test.
//
//   window_sweep IMAGE [FAILURE_SCREENSHOT_FOLDER]
// (on a display where a window manager runs or is about to; see
// window_sweep.sh). Prints each failure and ends with 1 when there was one.

#include "app/mainwindow/MainForm.h"
#include "app/startup/ProgramLooks.h"
#include "app/startup/ProgramWindows.h"
#include "app/startup/SingleInstance.h"
#include "vcl/Application.h"
#include "vcl/QtUiServices.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace window_sweep {

using namespace ov;

// --- Steps that wait without holding the event loop ---
//
// The walk is a coroutine: it suspends at every wait and is resumed from a
// timer, in whichever event loop runs then (a modal dialog's included). A
// user's input is posted, never sent from the walk itself, since the input
// may open a modal dialog whose loop only ends when the walk answers it.
// Every awaited step is a named local awaited in a statement of its own:
// g++ 12 destroys the temporaries of a co_await expression twice.

class TStep
{
public:
    struct promise_type
    {
        std::coroutine_handle<> Continuation = std::noop_coroutine();
        TStep get_return_object() { return TStep(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct TFinal
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                return h.promise().Continuation;
            }
            void await_resume() noexcept {}
        };
        TFinal final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    explicit TStep(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    TStep(TStep&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;
    TStep& operator=(TStep&&) = delete;
    ~TStep()
    {
        if (handle_) handle_.destroy();
    }

    bool await_ready() { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> continuation)
    {
        handle_.promise().Continuation = continuation;
        return handle_;
    }
    void await_resume() {}
    // Runs a step that nothing awaits (the whole walk).
    void Start() { handle_.resume(); }

private:
    std::coroutine_handle<promise_type> handle_;
};

// Resumes once Ready holds, or after TimeoutMs; the result says which.
class TUntil
{
public:
    TUntil(std::function<bool()> ready, int timeoutMs) : ready_(std::move(ready)), timeoutMs_(timeoutMs) {}
    bool await_ready()
    {
        met_ = ready_();
        return met_;
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(10);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(timer, &QTimer::timeout, timer, [this, waiting, timer, clock] {
            met_ = ready_();
            if (!met_ && clock->elapsed() < timeoutMs_) return;
            timer->stop();
            timer->deleteLater();
            waiting.resume();
        });
        timer->start();
    }
    bool await_resume() const { return met_; }

private:
    std::function<bool()> ready_;
    int timeoutMs_;
    bool met_ = false;
};

// Runs Act from the event loop, after the walk has suspended.
void Post(std::function<void()> act)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(act));
}

// Posts Rounds events, each from the one before.
void PostRounds(const std::shared_ptr<int>& left)
{
    Post([left] {
        if (--*left > 0) PostRounds(left);
    });
}

// Resumes once the events posted before it (and those they post in turn,
// Rounds deep) have been handled.
TUntil Pumped(int rounds = 3)
{
    auto left = std::make_shared<int>(rounds);
    PostRounds(left);
    return TUntil([left] { return *left <= 0; }, 5000);
}

// --- The window system ---

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t window, xcb_window_t* parent)
{
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (reply == nullptr) return children;
    if (parent != nullptr) *parent = reply->parent;
    const xcb_window_t* list = xcb_query_tree_children(reply);
    children.assign(list, list + xcb_query_tree_children_length(reply));
    std::free(reply);
    return children;
}

// The window's place among the screen's top-level windows (its frame, as
// the window manager has it), bottom first; -1 when it has none.
int StackingIndex(const QWidget& widget)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr) return -1;
    const xcb_window_t root = Root(c);
    xcb_window_t frame = static_cast<xcb_window_t>(widget.winId());
    for (int depth = 0; depth < 16; ++depth) {
        xcb_window_t parent = 0;
        Children(c, frame, &parent);
        if (parent == 0) return -1;
        if (parent == root) break;
        frame = parent;
    }
    const std::vector<xcb_window_t> order = Children(c, root, nullptr);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == frame) return static_cast<int>(i);
    return -1;
}

// A window manager has announced itself on the screen.
bool WindowManagerRuns()
{
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (property == nullptr) return false;
    const bool set = xcb_get_property_value_length(property) > 0;
    std::free(property);
    return set;
}

// --- What the screen shows ---

// The screen, where Widget lies, shows what the widget draws: most of its
// pixels (on the screen) match its own rendering. An unpainted window shows
// what lay behind it.
bool ShowsItself(QWidget& widget)
{
    QScreen* screen = widget.screen();
    if (screen == nullptr || !widget.isVisible()) return false;
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    const QRect area = QRect(origin, widget.size()) & screen->geometry();
    if (area.width() < 4 || area.height() < 4) return false;
    const QImage shown = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage own = widget.grab(QRect(area.topLeft() - origin, area.size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != own.size()) return false;
    int64_t same = 0;
    int64_t total = 0;
    for (int y = 0; y < own.height(); y += 2) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(own.constScanLine(y));
        for (int x = 0; x < own.width(); x += 2) {
            ++total;
            if (std::abs(qRed(a[x]) - qRed(b[x])) <= 40 && std::abs(qGreen(a[x]) - qGreen(b[x])) <= 40 &&
                std::abs(qBlue(a[x]) - qBlue(b[x])) <= 40)
                ++same;
        }
    }
    return same * 100 >= total * 85;
}

bool IsPopup(const QWidget& w)
{
    return w.windowType() == Qt::Popup || w.windowType() == Qt::ToolTip;
}

// A window the window system is told belongs to another (a dialog, a tool
// window): it must stay in front of its owner.
bool BelongsToOwner(const QWidget& w)
{
    const QWindow* window = w.windowHandle();
    if (window == nullptr || w.isModal() || IsPopup(w)) return false;
    return window->transientParent() != nullptr || w.windowType() == Qt::Dialog || w.windowType() == Qt::Tool;
}

QString Describe(const QWidget* w)
{
    if (w == nullptr) return "(gone)";
    QString title = w->windowTitle();
    if (title.isEmpty()) title = w->metaObject()->className();
    return '"' + title + '"';
}

QString ActionPath(const std::vector<QPointer<QAction>>& chain)
{
    QStringList parts;
    for (const QPointer<QAction>& a : chain)
        parts << (a ? a->text().remove('&').trimmed() : QString("?"));
    return parts.join(" > ");
}

// Notes that a window was hidden, even when it is shown again at once (a
// box that asks the same question for the next image).
class THideWatch : public QObject
{
public:
    explicit THideWatch(QWidget* window) : window_(window)
    {
        if (window != nullptr) window->installEventFilter(this);
    }
    ~THideWatch() override
    {
        if (window_) window_->removeEventFilter(this);
    }
    THideWatch(const THideWatch&) = delete;
    THideWatch& operator=(const THideWatch&) = delete;
    bool Hidden() const { return hidden_ || !window_ || !window_->isVisible(); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) hidden_ = true;
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool hidden_ = false;
};

// --- The walk ---

class TSweep
{
public:
    TSweep(TProgramWindows& program, QString image, QString shots)
        : program_(program), image_(std::move(image)), shots_(std::move(shots))
    {
    }

    int Failures() const { return failures_; }

    TStep Run()
    {
        auto managed = TUntil(WindowManagerRuns, 60000);
        if (!co_await managed) {
            Fail("start", "no window manager runs on the display");
            Finish();
            co_return;
        }
        TMainForm& main = Main();
        auto started =
            TUntil([this, &main] { return program_.Splash() == nullptr && main.isEnabled(); }, 30000);
        if (!co_await started) {
            Fail("start", "the main window is not enabled after the splash");
            Finish();
            co_return;
        }
        Post([&main] { main.setWindowState(Qt::WindowMaximized); });
        auto maximised =
            TUntil([&main] { return main.isMaximized() && main.windowHandle()->isExposed(); }, 5000);
        co_await maximised;
        auto settled = Pumped();
        co_await settled;
        auto image = EnsureImage();
        co_await image;

        // The toolbars first: the menus hold the items that hide them.
        auto toolbars = WalkToolbars();
        co_await toolbars;
        if (!aborted_) {
            auto menus = WalkMenus();
            co_await menus;
        }
        if (!aborted_) {
            auto devices = WalkDeviceWindows();
            co_await devices;
        }
        std::printf("walked %d items, %d windows checked, %d failures\n", items_, windows_, failures_);
        Finish();
    }

    bool Finished() const { return finished_; }

private:
    TMainForm& Main() const { return program_.Main(); }

    // Items the walk leaves alone: they end the program.
    bool Skipped(const QAction* action) const { return action == &Main().Item("Exit1").Action(); }

    void Finish()
    {
        finished_ = true;
        QCoreApplication::exit(failures_ == 0 ? 0 : 1);
    }

    void Fail(const QString& where, const QString& what)
    {
        ++failures_;
        std::printf("FAIL %s: %s\n", where.toUtf8().constData(), what.toUtf8().constData());
        std::fflush(stdout);
        if (!shots_.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir(shots_).filePath(QString("failure-%1.png").arg(failures_)));
    }

    // The visible top-level windows other than the main window.
    static std::vector<QPointer<QWidget>> OpenWindows()
    {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w != vcl::ApplicationMainWindow())
                windows.emplace_back(w);
        return windows;
    }

    static std::vector<QPointer<QWidget>> NewWindows(const std::set<QWidget*>& before)
    {
        std::vector<QPointer<QWidget>> fresh;
        for (const QPointer<QWidget>& w : OpenWindows())
            if (!before.contains(w.data())) fresh.push_back(w);
        return fresh;
    }

    static std::set<QWidget*> Snapshot()
    {
        std::set<QWidget*> set;
        for (const QPointer<QWidget>& w : OpenWindows())
            set.insert(w.data());
        return set;
    }

    TStep EnsureImage()
    {
        if (Main().MdiArea.subWindowList().isEmpty()) {
            const std::string path = image_.toStdString();
            TMainForm* main = &Main();
            Post([main, path] { main->CopyDataOpenFile(path); });
            auto reopened = TUntil([main] { return !main->MdiArea.subWindowList().isEmpty(); }, 10000);
            if (!co_await reopened) Fail("setup", "the image does not open again");
        }
        // Windows its opening left (none expected) are not an item's.
        auto settled = Pumped();
        co_await settled;
    }

    // A click as the window system delivers it: to the top-level window
    // under the point, blocked when a modal window blocks that window.
    static void Click(QWidget& widget, QPoint at)
    {
        QWidget* top = widget.window();
        if (top->windowHandle() == nullptr) return;
        const QPoint p = widget.mapTo(top, at);
        QTest::mouseMove(top->windowHandle(), p);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
    }
    static void Key(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QWindow* window = widget.window()->windowHandle()) QTest::keyClick(window, key, modifiers);
    }

    static void ClosePopups()
    {
        for (int i = 0; i < 10 && QApplication::activePopupWidget() != nullptr; ++i)
            QApplication::activePopupWidget()->close();
    }

    // Opens the menus of Chain but its last item; the menu holding the last
    // item, or null when one on the way does not open.
    TStep OpenMenus(const std::vector<QPointer<QAction>>& chain, QPointer<QMenu>& holder)
    {
        holder = nullptr;
        QMenuBar* bar = Main().MainMenu1.Bar();
        QPointer<QMenu> menu = chain[0] ? chain[0]->menu() : nullptr;
        if (!menu || !chain[0]->isVisible() || !chain[0]->isEnabled()) co_return;
        const QRect title = bar->actionGeometry(chain[0]);
        Post([bar, title] { Click(*bar, title.center()); });
        auto opened = TUntil([menu] { return menu && menu->isVisible(); }, 2000);
        if (!co_await opened) co_return;
        for (size_t i = 1; i + 1 < chain.size(); ++i) {
            QAction* sub = chain[i];
            if (sub == nullptr || !sub->isVisible() || !sub->isEnabled() || sub->menu() == nullptr) co_return;
            const QRect box = menu->actionGeometry(sub);
            QPointer<QMenu> next = sub->menu();
            Post([menu, box] {
                if (menu) Click(*menu, box.center());
            });
            auto subOpened = TUntil([next] { return next && next->isVisible(); }, 2000);
            if (!co_await subOpened) co_return;
            menu = next;
        }
        holder = menu;
    }

    // Every item of every menu, submenus walked in place.
    static void Collect(QMenu& menu, std::vector<QPointer<QAction>> chain,
                        std::vector<std::vector<QPointer<QAction>>>& leaves)
    {
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) continue;
            std::vector<QPointer<QAction>> path = chain;
            path.emplace_back(action);
            if (action->menu() != nullptr)
                Collect(*action->menu(), path, leaves);
            else
                leaves.push_back(path);
        }
    }

    TStep WalkMenus()
    {
        std::vector<std::vector<QPointer<QAction>>> leaves;
        for (QAction* top : Main().MainMenu1.Bar()->actions())
            if (top->menu() != nullptr) Collect(*top->menu(), {top}, leaves);
        for (const std::vector<QPointer<QAction>>& chain : leaves) {
            if (aborted_) co_return;
            QAction* leaf = chain.back();
            if (leaf == nullptr || Skipped(leaf)) continue;
            const QString where = ActionPath(chain);
            auto image = EnsureImage();
            co_await image;
            QPointer<QMenu> holder;
            auto menus = OpenMenus(chain, holder);
            co_await menus;
            if (!holder || !leaf->isVisible() || !leaf->isEnabled()) {
                // Disabled or hidden with an image open: nothing to click.
                ClosePopups();
                auto closed = TUntil([] { return QApplication::activePopupWidget() == nullptr; }, 1000);
                co_await closed;
                continue;
            }
            const QRect box = holder->actionGeometry(leaf);
            auto used = Use(where, [holder, box] {
                if (holder) Click(*holder, box.center());
            });
            co_await used;
        }
    }

    TStep WalkToolbars()
    {
        for (QToolBar* bar : Main().findChildren<QToolBar*>()) {
            if (!bar->isVisible()) continue;
            const QList<QAction*> actions = bar->actions();
            for (const QPointer<QAction>& action :
                 std::vector<QPointer<QAction>>(actions.begin(), actions.end())) {
                if (aborted_) co_return;
                auto image = EnsureImage();
                co_await image;
                if (!action || action->isSeparator() || Skipped(action)) continue;
                QPointer<QWidget> button = bar->widgetForAction(action);
                if (!button || !button->isVisible() || !action->isEnabled()) continue;
                const QString where = "toolbar " + bar->objectName() + " > " +
                                      (action->text().isEmpty() ? action->objectName() : action->text());
                auto used = Use(where, [button] {
                    if (button) Click(*button, button->rect().center());
                });
                co_await used;
            }
        }
    }

    // The camera window and the device windows its buttons open: every push
    // button of each, the camera "Simulator" chosen first.
    TStep WalkDeviceWindows()
    {
        QAction* camera = &Main().Item("CameraControl9").Action();
        const std::set<QWidget*> before = Snapshot();
        Post([camera] { camera->trigger(); });
        auto opened = TUntil([&before] { return !NewWindows(before).empty(); }, 15000);
        if (!co_await opened) {
            Fail("device windows", "Camera control opens no window");
            co_return;
        }
        QPointer<QWidget> window = NewWindows(before).front();
        auto shown = TUntil(
            [window] { return window && window->windowHandle() && window->windowHandle()->isExposed(); },
            5000);
        co_await shown;
        for (QComboBox* box : window->findChildren<QComboBox*>())
            if (const int simulator = box->findText("Simulator", Qt::MatchContains); simulator >= 0)
                box->setCurrentIndex(simulator);
        auto buttons = WalkButtons("Camera control", window, 1);
        co_await buttons;
        if (window && window->isVisible()) {
            auto closed = CloseWindow("Camera control", window);
            co_await closed;
        }
    }

    // Clicks every visible push button of Window; the device windows they
    // open have their own buttons walked when Depth allows.
    TStep WalkButtons(QString where, QPointer<QWidget> window, int depth)
    {
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (qobject_cast<QCheckBox*>(b) == nullptr && qobject_cast<QRadioButton*>(b) == nullptr &&
                qobject_cast<QToolButton*>(b) == nullptr)
                buttons.emplace_back(b);
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (aborted_ || !window || !window->isVisible()) co_return;
            if (!button || !button->isVisible() || !button->isEnabled() || IsClosing(*button)) continue;
            const QString item = where + " > " + button->text().remove('&').trimmed();
            const auto press = [button] {
                if (button) Click(*button, button->rect().center());
            };
            auto used = Use(item, press, window, depth);
            co_await used;
            // A button that drops a menu down: each of its items in turn.
            const QStringList entries = std::exchange(menuEntries_, {});
            for (const QString& entry : entries) {
                if (aborted_ || !window || !window->isVisible() || !button) co_return;
                auto chosen = Use(item + " > " + entry, press, window, depth, entry);
                co_await chosen;
            }
        }
    }

    // A button that closes its own window (OK, Close, Cancel) is used to
    // close it, not walked.
    static bool IsClosing(const QAbstractButton& button)
    {
        if (const auto* own = dynamic_cast<const vcl::TButton*>(&button);
            own != nullptr && (own->Cancel || own->ModalResult != vcl::mrNone))
            return true;
        const QString text = button.text().remove('&').trimmed().toLower();
        return text == "ok" || text == "close" || text == "cancel";
    }

    // One item: its input, then every window it opens checked and closed,
    // then the main window must answer.
    // Entry: when the input drops a menu down, the menu item to click in it.
    TStep Use(QString where, std::function<void()> input, QPointer<QWidget> keep = nullptr, int depth = 0,
              QString entry = {})
    {
        ++items_;
        menuEntries_.clear();
        std::printf("item %s\n", where.toUtf8().constData());
        std::fflush(stdout);
        std::set<QWidget*> before = Snapshot();
        auto returned = std::make_shared<bool>(false);
        Post([input, returned] {
            input();
            *returned = true;
        });
        auto answered =
            TUntil([&before, returned] { return *returned || !NewWindows(before).empty(); }, 15000);
        co_await answered;
        // A command may ask once for each image open (close all, say).
        for (int round = 0; round < 64; ++round) {
            auto settled = Pumped();
            co_await settled;
            std::vector<QPointer<QWidget>> fresh = NewWindows(before);
            if (fresh.empty()) {
                if (*returned) break;
                auto answered =
                    TUntil([&before, returned] { return *returned || !NewWindows(before).empty(); }, 15000);
                co_await answered;
                if (!*returned && NewWindows(before).empty()) {
                    Fail(where, "the item neither returns nor shows a window: the program waits on a window "
                                "nobody sees");
                    aborted_ = true;
                    co_return;
                }
                continue;
            }
            QPointer<QWidget> window = fresh.back();
            for (const QPointer<QWidget>& w : fresh)
                if (w && (w == QApplication::activeModalWidget() || w == QApplication::activePopupWidget()))
                    window = w;
            auto checked = CheckWindow(where, window);
            co_await checked;
            if (QPointer<QMenu> menu = qobject_cast<QMenu*>(window.data()); menu && menu->isVisible()) {
                QAction* chosen = nullptr;
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
                    const QString text = action->text().remove('&').trimmed();
                    if (entry.isEmpty()) menuEntries_ << text;
                    if (!entry.isEmpty() && text == entry) chosen = action;
                }
                if (chosen != nullptr) {
                    entry.clear();
                    const QRect box = menu->actionGeometry(chosen);
                    Post([menu, box] {
                        if (menu) Click(*menu, box.center());
                    });
                    auto dropped = TUntil([&menu] { return !menu || !menu->isVisible(); }, 2000);
                    co_await dropped;
                    continue;
                }
            }
            if (window && window->isVisible() && depth > 0 && !window->isModal() && !IsPopup(*window) &&
                window->findChildren<QComboBox*>().size() + window->findChildren<QPushButton*>().size() > 0) {
                auto buttons = WalkButtons(where, window, depth - 1);
                co_await buttons;
                if (aborted_) co_return;
            }
            if (window && window->isVisible()) {
                auto closed = CloseWindow(where, window);
                co_await closed;
                // One that would not close is put away and not taken again.
                if (!closeWorked_ && window) {
                    ForceClose(window);
                    before.insert(window.data());
                }
            }
        }
        if (!NewWindows(before).empty()) {
            Fail(where, "windows keep opening: " + Describe(NewWindows(before).front()));
            for (const QPointer<QWidget>& w : NewWindows(before))
                ForceClose(w);
        }
        if (keep && !keep->isVisible()) Fail(where, "closed the window it lies in");
        auto answers = MainAnswers(where);
        co_await answers;
    }

    TStep CheckWindow(QString where, QPointer<QWidget> window)
    {
        ++windows_;
        const QString name = where + " (" + Describe(window) + ")";
        auto shown = TUntil(
            [window] { return !window || (window->windowHandle() && window->windowHandle()->isExposed()); },
            15000);
        if (!co_await shown) {
            Fail(name, "the window is never shown on the screen");
            co_return;
        }
        if (!window) co_return;
        auto painted =
            TUntil([window] { return !window || !window->isVisible() || ShowsItself(*window); }, 15000);
        if (!co_await painted) {
            Fail(name, "the window is not painted: the screen shows what lay behind it");
            co_return;
        }
        if (!window || !window->isVisible() || !BelongsToOwner(*window)) co_return;
        // The user clicks the main window: a window that belongs to it stays
        // in front.
        TMainForm* main = &Main();
        Post([main] {
            main->raise();
            main->activateWindow();
        });
        auto activated =
            TUntil([main] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 10000);
        if (!co_await activated) co_return;
        // The window manager restacks the main window and the windows that
        // belong to it in steps of its own, after the activation: the walk
        // waits until the window is in front again, which a fault never puts
        // it.
        auto inFront = TUntil(
            [&window, main] {
                return !window || !window->isVisible() || StackingIndex(*window) >= StackingIndex(*main);
            },
            10000);
        if (!co_await inFront)
            Fail(name, "the window goes behind the main window when the main window is clicked");
    }

    // Escape, then the title bar's close button, then Cancel. A question
    // the close asks (save the changes?) is checked as a window too and
    // answered with the choice that keeps the files as they are.
    TStep CloseWindow(QString where, QPointer<QWidget> window)
    {
        const QString name = where + " (" + Describe(window) + ")";
        closeWorked_ = true;
        if (!window) co_return;
        if (!IsPopup(*window)) {
            Post([window] {
                if (window) window->activateWindow();
            });
            auto active = TUntil([&window] { return !window || window->isActiveWindow(); }, 1000);
            co_await active;
        }
        const std::set<QWidget*> before = Snapshot();
        THideWatch watch(window.data());
        for (int attempt = 0; attempt < 3; ++attempt) {
            QPointer<QAbstractButton> cancel = window ? CancelButton(*window) : nullptr;
            if (attempt == 2 && !cancel) break;
            Post([window, attempt, cancel] {
                if (!window) return;
                if (attempt == 0)
                    Key(*window, Qt::Key_Escape);
                else if (attempt == 1 && window->windowHandle() != nullptr)
                    window->windowHandle()->close();
                else if (cancel)
                    Click(*cancel, cancel->rect().center());
            });
            auto closed = TUntil([&watch, &before] { return watch.Hidden() || Question(before); }, 1500);
            co_await closed;
            if (QPointer<QWidget> question = Question(before)) {
                auto checked = CheckWindow(where + " > closing", question);
                co_await checked;
                auto answered = Answer(where + " > closing", question);
                co_await answered;
                auto after = TUntil([&watch] { return watch.Hidden(); }, 1500);
                co_await after;
            }
            if (watch.Hidden()) co_return;
        }
        // A busy machine may still be carrying out a close the window took.
        auto late = TUntil([&watch] { return watch.Hidden(); }, 10000);
        co_await late;
        if (watch.Hidden()) co_return;
        closeWorked_ = false;
        Fail(name, "the window does not close with Escape, its close button or Cancel");
    }

    // A modal window that was not open before.
    static QWidget* Question(const std::set<QWidget*>& before)
    {
        for (const QPointer<QWidget>& w : NewWindows(before))
            if (w && w->isModal()) return w.data();
        return nullptr;
    }

    // Answers a question with its button that discards ("Don't save",
    // "No"), else with Escape.
    TStep Answer(QString where, QPointer<QWidget> question)
    {
        QPointer<QAbstractButton> discard;
        for (QAbstractButton* b : question->findChildren<QAbstractButton*>()) {
            const QString text = b->text().remove('&').trimmed().toLower();
            if (b->isVisible() && b->isEnabled() &&
                (text == "don't save" || text == "no" || text == "discard"))
                discard = b;
        }
        Post([question, discard] {
            if (discard)
                Click(*discard, discard->rect().center());
            else if (question)
                Key(*question, Qt::Key_Escape);
        });
        auto gone = TUntil([&question] { return !question || !question->isVisible(); }, 5000);
        if (!co_await gone) {
            Fail(where + " (" + Describe(question) + ")",
                 "the question is not answered by its buttons or Escape");
            ForceClose(question);
        }
    }

    static QAbstractButton* CancelButton(QWidget& window)
    {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled()) continue;
            if (const auto* own = dynamic_cast<const vcl::TButton*>(b); own != nullptr && own->Cancel)
                return b;
            if (b->text().remove('&').trimmed().compare("Cancel", Qt::CaseInsensitive) == 0) return b;
        }
        return nullptr;
    }

    // Out of the way, whatever it takes, so that the walk goes on.
    static void ForceClose(const QPointer<QWidget>& window)
    {
        if (!window) return;
        if (auto* form = dynamic_cast<vcl::TForm*>(window.data()); form != nullptr && form->Modal())
            form->SetModalResult(vcl::mrCancel);
        else if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        if (window) window->hide();
    }

    // The main window still answers the user: its File menu opens and
    // closes, and Ctrl+O opens the Open dialog, which Escape closes.
    TStep MainAnswers(QString where)
    {
        ClosePopups();
        TMainForm* main = &Main();
        QMenuBar* bar = main->MainMenu1.Bar();
        QAction* file = bar->actions().isEmpty() ? nullptr : bar->actions().front();
        QPointer<QMenu> menu = file != nullptr ? file->menu() : nullptr;
        if (!menu) co_return;
        const QRect title = bar->actionGeometry(file);
        Post([bar, title] { Click(*bar, title.center()); });
        auto menuOpened = TUntil([menu] { return menu && menu->isVisible(); }, 5000);
        if (!co_await menuOpened) {
            Fail(where, "afterwards the main window's menu does not open");
            auto recovered = Recover(where);
            co_await recovered;
            co_return;
        }
        Post([menu] {
            if (menu) Key(*menu, Qt::Key_Escape);
        });
        auto menuClosed = TUntil([menu] { return !menu || !menu->isVisible(); }, 1000);
        co_await menuClosed;
        ClosePopups();

        // The user comes back to the main window and presses Ctrl+O there.
        Post([main] {
            main->raise();
            main->activateWindow();
        });
        auto active = TUntil([main] { return QApplication::activeWindow() == main; }, 2000);
        co_await active;
        const std::set<QWidget*> before = Snapshot();
        auto returned = std::make_shared<bool>(false);
        Post([main, returned] {
            Key(*main, Qt::Key_O, Qt::ControlModifier);
            *returned = true;
        });
        auto dialogOpened = TUntil([&before] { return !NewWindows(before).empty(); }, 10000);
        if (!co_await dialogOpened) {
            Fail(where, "afterwards Ctrl+O does not open the Open dialog");
            auto recovered = Recover(where);
            co_await recovered;
            co_return;
        }
        QPointer<QWidget> open = NewWindows(before).front();
        auto shown = TUntil(
            [&open] { return !open || (open->windowHandle() && open->windowHandle()->isExposed()); }, 3000);
        co_await shown;
        auto closed = CloseWindow(where + " > Ctrl+O", open);
        co_await closed;
        if (open && open->isVisible()) ForceClose(open);
        auto back = TUntil([&returned] { return *returned; }, 10000);
        if (!co_await back) Fail(where, "afterwards Ctrl+O does not return once its dialog has closed");
    }

    // After a failure that blocks the program: every window the walk did
    // not find open at the start is put away; when the main window still
    // does not answer, the walk ends.
    TStep Recover(QString where)
    {
        for (int i = 0; i < 5; ++i) {
            ClosePopups();
            for (const QPointer<QWidget>& w : OpenWindows())
                if (w && (w->isModal() || IsPopup(*w))) ForceClose(w);
            auto settled = Pumped();
            co_await settled;
        }
        if (QApplication::activeModalWidget() != nullptr || QGuiApplication::modalWindow() != nullptr) {
            Fail(where, "a modal window stays registered after everything was closed; the walk ends");
            aborted_ = true;
        }
    }

    TProgramWindows& program_;
    QString image_;
    QString shots_;
    int failures_ = 0;
    int items_ = 0;
    int windows_ = 0;
    bool aborted_ = false;
    bool finished_ = false;
    // The last CloseWindow closed its window.
    bool closeWorked_ = true;
    // The items of the menu the last item dropped down, for a walk of them.
    QStringList menuEntries_;
};

} // namespace window_sweep

int main(int argc, char** argv)
{
    using namespace ov;
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_sweep IMAGE [FAILURE_SCREENSHOT_FOLDER]\n");
        return 2;
    }
    const std::string image = argv[1];
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    InstanceMode = InstanceFirst;

    // As the program starts, but on the xcb platform whatever the caller's
    // setting, and without the instance channels.
    qputenv("QT_QPA_PLATFORM", "xcb");
    vcl::TApplication application(argc, argv);
    QApplication::setApplicationName("Orvetica 9.0");
    vcl::TQtUiServices services;
    vcl::SetUiServices(&services);
    ApplyProgramLooks();
    auto program = std::make_unique<TProgramWindows>(std::vector<std::string>{image});
    program->OnEnded = [] { QCoreApplication::exit(1); };

    window_sweep::TSweep sweep(*program, QString::fromStdString(image), shots);
    window_sweep::TStep run = sweep.Run();
    program->Show();
    QTimer::singleShot(0, [&run] { run.Start(); });
    const int result = QApplication::exec();
    if (!sweep.Finished()) std::printf("FAIL the program ended before the walk did\n");
    std::fflush(stdout);
    // The walk leaves changed images and open windows behind: the run ends
    // here rather than in the program's closing questions.
    _exit(result != 0 || sweep.Failures() != 0 || !sweep.Finished() ? 1 : 0);
}
