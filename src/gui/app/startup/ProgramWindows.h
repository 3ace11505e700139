#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ov {

class TDMFile;
class TFormOrveticaLink;
class TFormSplash;
class TMainForm;

// The program's windows as a start makes them: every window and dialog
// factory installed, the command layer, the splash, the main window, the data
// module and the shared windows made and wired to one another. ProgramMain
// makes one and runs the event loop; the widget tests make one in the test
// application, so that they drive the very windows a user gets.
//
//   TProgramWindows program(parameters);              // needs a QApplication and UI services
//   program.OnEnded = [] { QCoreApplication::exit(0); };
//   program.Show();                                   // the main window; the splash's timer starts
//   QApplication::exec();
//
// The options, the language and the control states are read by the splash as
// it is made, from the configuration folder (ORVETICA_CONFIG_DIR). Destroying
// the object frees the windows in the program's order and ends the command
// layer.
class TProgramWindows
{
public:
    explicit TProgramWindows(const std::vector<std::string>& parameters);
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // Called once the main window has closed (not when a close was refused).
    std::function<void()> OnEnded;

    // Shows the main window, the splash kept above it.
    void Show();

    TMainForm& Main() const { return *main_; }
    // The splash while it is shown; null once it has closed.
    TFormSplash* Splash() const { return splash_.data(); }
    // The window other processes act on the program through.
    TFormOrveticaLink& Link() const { return *link_; }

private:
    QPointer<TFormSplash> splash_;
    std::unique_ptr<TMainForm> main_;
    std::unique_ptr<TDMFile> dataModule_;
    std::vector<std::unique_ptr<QWidget>> shared_;
    TFormOrveticaLink* link_ = nullptr;
};

} // namespace ov
