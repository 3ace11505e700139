#pragma once

#include "app/startup/SplashSteps.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TRect.h"
#include "vcl/TTimer.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace ov {

// What the splash does to the main window when it ends.
class ISplashHost
{
public:
    virtual ~ISplashHost() = default;
    // The main window is made disabled; the splash's end enables it.
    virtual void EnableMainWindow() = 0;
    virtual bool MainWindowMaximized() const = 0;
    // Where a maximised main window goes when the user restores it.
    virtual void SetRestoreRect(const TRect& rect) = 0;
    // The command line goes to the image commands.
    virtual void OpenCommandLine(const std::vector<std::string>& parameters) = 0;
};

// The splash window of the start. Its creation loads what every later window
// needs: the control states, the options and the language. It stays until
// the main window has been shown for a moment (the main window starts its
// timer), then enables the main window, hands it the command line and goes.
class TFormSplash : public vcl::TForm
{
public:
    explicit TFormSplash(std::vector<std::string> parameters, QWidget* parent = nullptr);

    // The main window, made after the splash; none: nothing to hand over.
    ISplashHost* Host = nullptr;

    vcl::TPaintBox PBImage{this};
    vcl::TLabel Label2{this};
    vcl::TLabel Label3{this};
    vcl::TLabel LabVer{this};
    vcl::TLabel LabDebug{this};
    vcl::TButton ButWinOK{this};
    vcl::TTimer TimerSplash{this};
    TQKLang QKLang1{this};

    // Set by the main window at its first show.
    bool HasParameters = false;
    // The picture; none when its file is missing, foreign or unreadable.
    std::optional<QImage> SplashPicture;
    TSplashTicks Ticks;

    void ButWinOKClick();
    void TimerSplashTimer();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormPaint();
    void PBImagePaint();
    void PBImageMouseDown(vcl::TMouseButton button);
    void CenterOnCursorMonitor();
    void CenterOnSavedBounds();

    std::vector<std::string> parameters_;
};

// The splash while it exists; null before and after.
TFormSplash* FormSplash();

} // namespace ov
