#include "app/startup/ProgramMain.h"
#include "base/options/ProgramFolders.h"

#include "app/commands/CommandPath.h"
#include "app/commands/TOVMaster.h"
#include "app/dialogs/TAsk1f.h"
#include "app/dialogs/TAsk2f.h"
#include "app/dialogs/TAskManyf.h"
#include "app/dialogs/TAskStr.h"
#include "app/dialogs/fSave.h"
#include "app/dialogs/fSelect.h"
#include "app/dialogs/fWait.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/DisplayScale.h"
#include "app/startup/DpiAwareness.h"
#include "app/startup/ProgramParameters.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/fSplash.h"
#include "imaging/fDemosaic.h"
#include "platform/InstanceChannel.h"
#include "ui/MissingTexts.h"
#include "ui/TDMFile.h"
#include "vcl/Application.h"
#include "vcl/QtUiServices.h"
#include "vcl/SystemPalette.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QFont>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

int terminatePipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(terminatePipe[1], &byte, 1);
}

// SIGTERM (a logout, a service manager, a test) closes the main window the
// way the user would; the handler only wakes the event loop.
std::unique_ptr<QSocketNotifier> CloseOnTerminate(TMainForm& main)
{
    if (pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(terminatePipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &main, [&main] {
        char bytes[16];
        while (read(terminatePipe[0], bytes, sizeof bytes) > 0) {
        }
        main.Close();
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

// With ORVETICA_REPORT_WINDOWS set, the first image window shown is told on
// stderr, so a script that runs the program knows when it is up.
void ReportImageWindows(TMainForm& main)
{
    if (std::getenv("ORVETICA_REPORT_WINDOWS") == nullptr) return;
    QObject::connect(&main.MdiArea, &QMdiArea::subWindowActivated, &main, [](QMdiSubWindow* window) {
        static bool reported = false;
        if (window == nullptr || reported) return;
        reported = true;
        std::fprintf(stderr, "image window shown: %s\n", window->windowTitle().toStdString().c_str());
        std::fflush(stderr);
    });
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    std::vector<std::string> parameters(argv + 1, argv + argc);
    ProgramParameters() = parameters;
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
    QApplication::setFont(QFont("Segoe UI", 9));
    vcl::TQtUiServices services;
    vcl::SetUiServices(&services);
    // The screen and the keyboard are known only once the application
    // exists; no window does yet.
    InitDpiAwareness(GetDisplayScalePercent());
    vcl::ApplySystemColorsToApplication();
    InitializeCommands();
    SetMessagePump(vcl::ProcessMessages);
    InstallFormSelect();

    QPointer<TFormSplash> splash = vcl::CreateForm<TFormSplash>(parameters);
    splash->Show();
    splash->repaint();
    QApplication::processEvents();

    std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
    if (splash) splash->Host = main.get();
    auto dataModule = std::make_unique<TDMFile>();
    std::vector<std::unique_ptr<QWidget>> shared;
    shared.emplace_back(vcl::CreateForm<TAsk1f>());
    shared.emplace_back(vcl::CreateForm<TAsk2f>());
    shared.emplace_back(vcl::CreateForm<TFormWait>());
    shared.emplace_back(vcl::CreateForm<TAskManyf>());
    shared.emplace_back(vcl::CreateForm<TAskStr>());
    shared.emplace_back(vcl::CreateForm<TFormSave>());
    shared.emplace_back(vcl::CreateForm<TFormDemosaic>());

    // This instance's end of the channel other instances forward files on.
    platform::TInstanceEndpoint endpoint;
    std::unique_ptr<QSocketNotifier> requests;
    if (const std::string folder = platform::InstanceFolder(SystemTempFolder());
        !folder.empty() && endpoint.Open(folder, {CopyDataOpenFile})) {
        endpoint.SetCaption(main->windowTitle().toStdString());
        QObject::connect(main.get(), &QWidget::windowTitleChanged, main.get(),
                         [&endpoint](const QString& title) { endpoint.SetCaption(title.toStdString()); });
        requests = std::make_unique<QSocketNotifier>(endpoint.Descriptor(), QSocketNotifier::Read);
        QObject::connect(requests.get(), &QSocketNotifier::activated, main.get(),
                         [&endpoint, &main, &requests] {
                             // Opening a file pumps the event loop; the next requests wait
                             // until this one is answered, as the sender does.
                             requests->setEnabled(false);
                             endpoint.ServePending([&main](const platform::TCopyDataRequest& request) {
                                 if (const auto path = TextOfCopyData(request.Data); path && !path->empty())
                                     main->CopyDataOpenFile(*path);
                                 return 0;
                             });
                             requests->setEnabled(true);
                         });
    }
    const std::unique_ptr<QSocketNotifier> terminate = CloseOnTerminate(*main);
    ReportImageWindows(*main);

    main->Show();
    // The splash stays on top; without a window manager only raising it
    // after the main window keeps it there.
    if (splash) splash->raise();
    const int result = QApplication::exec();

    requests.reset();
    endpoint.Close();
    InstanceMutex.Release();
    while (!shared.empty())
        shared.pop_back();
    main.reset();
    dataModule.reset();
    delete splash.data();
    FinalizeCommands();
    SaveMissingTexts();
    vcl::SetUiServices(nullptr);
    return result;
}

} // namespace ov
