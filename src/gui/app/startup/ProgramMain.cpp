#include "app/startup/ProgramMain.h"
#include "base/options/ProgramFolders.h"

#include "app/link/fLink.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/DisplayScale.h"
#include "app/startup/DpiAwareness.h"
#include "app/startup/ProgramIcon.h"
#include "app/startup/ProgramLooks.h"
#include "app/startup/ProgramWindows.h"
#include "app/startup/SingleInstance.h"
#include "devices/AscomDriver.h"
#include "devices/TDeviceDriver.h"
#include "devices/TPHD2.h"
#include "platform/HttpClient.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageBusEndpoint.h"
#include "platform/Shutdown.h"
#include "script/HeadlessRun.h"
#include "ui/MissingTexts.h"
#include "vcl/Application.h"
#include "vcl/QtUiServices.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

int terminatePipe[2] = {-1, -1};

std::atomic<bool> headlessStop{false};

void OnHeadlessInterrupt(int)
{
    headlessStop.store(true);
    // The script is stopped between its steps; a device call in flight ends
    // now, and those its end still makes (disconnects) are bounded, so a
    // device that does not answer holds the run no longer. The guiding
    // program is told nothing more: a call of the script's step that is
    // still to come would wait for its reply again.
    platform::StopHttpRequestsInFlight();
    platform::SetHttpShuttingDown(true);
    SetGuidingLinkClosed(true);
}

// A script run without windows: Ctrl+C (SIGINT) or SIGTERM stops the script.
int RunWithoutWindows(const TRunSwitches& switches, const std::vector<std::string>& parameters)
{
    struct sigaction action = {};
    action.sa_handler = OnHeadlessInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return HeadlessMain(switches, parameters, std::cin, std::cout, std::cerr, headlessStop);
}
// How often a termination request looks again whether the modal loops have
// returned.
constexpr int TerminateRetryMs = 50;

void OnTerminate(int)
{
    // A device call that holds the GUI thread ends, so the event loop can
    // take the request.
    platform::StopHttpRequestsInFlight();
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(terminatePipe[1], &byte, 1);
}

// A termination request cancels the modal boxes and dialogs first; once
// their loops have returned (the code that opened them has finished), the
// main window closes as its close button does, questions included. The close
// ends the program; a refused one leaves the main window as it was.
void CloseAfterModals(TMainForm& main)
{
    vcl::CancelModalWindows();
    if (LongDeviceCallRunning()) {
        // The code that waits for the device works on windows the close
        // would free: the call is ended (again, should another have begun)
        // and the close waits for it.
        platform::StopHttpRequestsInFlight();
        QTimer::singleShot(TerminateRetryMs, &main, [&main] { CloseAfterModals(main); });
        return;
    }
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(TerminateRetryMs, &main, [&main] { CloseAfterModals(main); });
        return;
    }
    // What the close says to the devices (disconnects) must not wait long for
    // one that does not answer; a refused close gives them their time back.
    platform::SetHttpShuttingDown(true);
    main.Close();
    if (main.isVisible()) platform::SetHttpShuttingDown(false);
}

// SIGTERM (a logout, a service manager, a test) closes the program the way
// the user would; the handler only wakes the event loop.
std::unique_ptr<QSocketNotifier> CloseOnTerminate(TMainForm& main)
{
    if (pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(terminatePipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &main, [&main] {
        char bytes[16];
        while (read(terminatePipe[0], bytes, sizeof bytes) > 0) {
        }
        CloseAfterModals(main);
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

std::string WorkingFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

// With ORVETICA_REPORT_WINDOWS set, the first image window shown and every
// modal box or dialog shown are told on stderr, so a script that runs the
// program knows when it is up or waits for an answer.
void ReportWindow(const char* what, const QString& title)
{
    std::fprintf(stderr, "%s: %s\n", what, title.toStdString().c_str());
    std::fflush(stderr);
}

class TModalReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal())
                ReportWindow("modal window shown", widget->windowTitle());
        }
        return false;
    }
};

void ReportWindows(TMainForm& main)
{
    if (std::getenv("ORVETICA_REPORT_WINDOWS") == nullptr) return;
    QApplication::instance()->installEventFilter(new TModalReporter(&main));
    QObject::connect(&main.MdiArea, &QMdiArea::subWindowActivated, &main, [](QMdiSubWindow* window) {
        static bool reported = false;
        if (window == nullptr || reported) return;
        reported = true;
        ReportWindow("image window shown", window->windowTitle());
    });
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    std::vector<std::string> parameters(argv + 1, argv + argc);
    const TRunSwitches switches = TakeRunSwitches(parameters);
    if (switches.Headless) return RunWithoutWindows(switches, parameters);
    // Decided before anything of Qt exists: a process that only hands a file
    // over needs no display.
    std::string other = CheckSingleInstance(parameters);
    if (InstanceMode == InstanceForward) {
        if (ForwardCommandLine(other, parameters, WorkingFolder())) return 0;
        // The instance went away before it took the file: decide again, so
        // that the file is opened here rather than lost.
        other = CheckSingleInstance(parameters);
        if (InstanceMode == InstanceForward) {
            if (ForwardCommandLine(other, parameters, WorkingFolder())) return 0;
            std::fprintf(stderr, "The running Orvetica did not take the file.\n");
            return 1;
        }
    }

    vcl::TApplication application(argc, argv);
    QApplication::setApplicationName("Orvetica 9.0");
    QApplication::setWindowIcon(ProgramIcon());
    vcl::TQtUiServices services;
    vcl::SetUiServices(&services);
    // The screen and the keyboard are known only once the application
    // exists; no window does yet.
    InitDpiAwareness(GetDisplayScalePercent());
    ApplyProgramLooks();
    // A script's shutdown is confirmed by its countdown window, which the
    // user can cancel; the program with windows may then switch off.
    platform::SetShutdownPermitted(true);
    auto program = std::make_unique<TProgramWindows>(parameters);
    TMainForm* main = &program->Main();
    TFormOrveticaLink* link = &program->Link();

    // This instance's end of the channel other instances forward files on.
    platform::TInstanceEndpoint endpoint;
    std::unique_ptr<QSocketNotifier> requests;
    if (const std::string folder = platform::InstanceFolder(SystemTempFolder());
        !folder.empty() && endpoint.Open(folder, LinkRequestCodes())) {
        endpoint.SetCaption(main->windowTitle().toStdString());
        QObject::connect(main, &QWidget::windowTitleChanged, main,
                         [&endpoint](const QString& title) { endpoint.SetCaption(title.toStdString()); });
        requests = std::make_unique<QSocketNotifier>(endpoint.Descriptor(), QSocketNotifier::Read);
        QObject::connect(requests.get(), &QSocketNotifier::activated, main, [&endpoint, link, &requests] {
            // Opening a file pumps the event loop; the next requests wait
            // until this one is answered, as the sender does.
            requests->setEnabled(false);
            endpoint.ServePending(
                [link](const platform::TCopyDataRequest& request) { return link->WndProc(request); });
            requests->setEnabled(true);
        });
    }
    // Registered messages to and from the user's other processes.
    platform::TMessageBusEndpoint bus;
    std::unique_ptr<QSocketNotifier> messages;
    if (const std::string folder = platform::InstanceFolder(SystemTempFolder());
        !folder.empty() && bus.Open(folder)) {
        platform::SetProcessMessageBus(&bus);
        messages = std::make_unique<QSocketNotifier>(bus.Descriptor(), QSocketNotifier::Read);
        QObject::connect(messages.get(), &QSocketNotifier::activated, main, [&bus] { bus.ServePending(); });
    }
    // From the main window's close on, the program ends: the devices of the
    // windows it releases are told together, and a silent one holds the end
    // briefly.
    std::optional<TExitDisconnects> exiting;
    program->OnEnded = [&exiting] {
        exiting.emplace();
        QCoreApplication::exit(0);
    };
    const std::unique_ptr<QSocketNotifier> terminate = CloseOnTerminate(*main);
    ReportWindows(*main);

    program->Show();
    const int result = QApplication::exec();

    requests.reset();
    endpoint.Close();
    messages.reset();
    bus.Close();
    InstanceMutex.Release();
    program.reset();
    exiting.reset();
    SaveMissingTexts();
    vcl::SetUiServices(nullptr);
    return result;
}

} // namespace ov
