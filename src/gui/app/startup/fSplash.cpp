/*
 * Shows the start picture while the control states, the options and the language are loaded, then
 * gives the program over to the main window. FormCreate loads and lays out everything, FormShow
 * places the window and starts the tick count, and each timer tick asks Ticks whether it is time
 * to close. The timer and the OK button end in the same handler, which enables the host, passes on
 * the command line and closes. FormClose then releases the instance mutex and has the form freed.
 */
#include "app/startup/fSplash.h"

#include "app/startup/DpiAwareness.h"
#include "app/startup/MainWindowBounds.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/TRegyData.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtColors.h"
#include "vcl/ScreenAreas.h"
#include "vcl/SystemColors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace ov {

namespace {

// Size before scaling. The picture box of 433 by 324 at (3, 3) leaves a margin of 3 on every side:
// 3 + 433 + 3 = 439 and 3 + 324 + 3 = 330.
constexpr int32_t SplashWidth = 439;
constexpr int32_t SplashHeight = 330;

} // namespace

TFormSplash* FormSplash()
{
    // Looked up at each call because the splash frees itself on closing, and a kept plain pointer
    // would then dangle.
    return vcl::FindForm<TFormSplash>();
}

TFormSplash::TFormSplash(std::vector<std::string> parameters, QWidget* parent)
    : TForm(parent), parameters_(std::move(parameters))
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Label2.SetText("Astronomical imaging and observatory control");
    Label3.SetText("Loading the options and the language ...");
    LabVer.SetText("9.0 SP6");
    ButWinOK.SetText("OK");
    ButWinOK.SetDefault(true);
    ButWinOK.ModalResult = vcl::mrOk;
    // The button stays hidden, but its click handler is also the timer's way to end the splash.
    ButWinOK.hide();
    ButWinOK.OnClick = [this](vcl::TComponent*) { ButWinOKClick(); };
    TimerSplash.SetEnabled(false);
    TimerSplash.SetInterval(TSplashTicks::TickMs);
    TimerSplash.OnTimer = [this](vcl::TComponent*) { TimerSplashTimer(); };
    PBImage.OnPaint = [this](vcl::TComponent*) { PBImagePaint(); };
    // The splash has no title bar: the picture moves it.
    PBImage.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                 int32_t) { PBImageMouseDown(button); };
}

void TFormSplash::PBImageMouseDown(vcl::TMouseButton button)
{
    // The window system carries out the drag. There is no window handle until the native window
    // exists, hence the test.
    if (button == vcl::mbLeft && windowHandle() != nullptr) windowHandle()->startSystemMove();
}

void TFormSplash::FormCreate()
{
    // The loading comes before the picture and the language because both take their folders from
    // GlobalOptions.
    GlobalAutosaver.LoadFromConfig(ProductFolderName, AutosaverFileName);
    GlobalOptions.InitRuntime();
    GlobalOptions.LoadFromIni();

    int32_t scale = ScreenScalePercent();
    // With Ctrl and Shift held, the tick count picks a trial scale in place of the screen's own.
    if (CtrlShiftHeld()) scale = SplashTrialScale(platform::TickCount());
    const TSplashPicture picture = SplashPictureFor(scale);
    // Whole-number arithmetic, so the product comes first: at 3/2 a width of 439 gives 1317 / 2 =
    // 658, while dividing first would leave it at 439.
    const auto scaled = [&](int32_t v) { return v * picture.ScaleNum / picture.ScaleDen; };
    setFixedSize(scaled(SplashWidth), scaled(SplashHeight));
    PBImage.setGeometry(scaled(3), scaled(3), scaled(433), scaled(324));
    Label2.setGeometry(scaled(12), scaled(262), scaled(415), scaled(18));
    Label3.setGeometry(scaled(12), scaled(282), scaled(415), scaled(18));
    LabVer.setGeometry(scaled(360), scaled(12), scaled(66), scaled(18));
    LabDebug.setGeometry(scaled(12), scaled(12), scaled(300), scaled(18));
    for (vcl::TLabel* label : {&Label2, &Label3, &LabVer, &LabDebug}) {
        label->raise();
        label->setStyleSheet("color: white; background: transparent;");
    }

    const std::string file = GlobalOptions.ProgramFolder + picture.FileName;
    // When the file is not accepted or does not load as BMP, SplashPicture stays empty and
    // PBImagePaint draws nothing.
    if (SplashPictureAccepted(file, picture.FileName)) {
        QImage image;
        if (image.load(QString::fromStdString(file), "BMP")) SplashPicture = std::move(image);
    }

    Ticks.SplashTicks = 0;
    LabDebug.SetText("");
    ResetHelpFileNames();
    TRegyData data;
    data.Load();
    // If the language can't be started, creation ends here: the help file names stay reset and the
    // form is not translated.
    if (!StartLanguage(GlobalOptions.LanguageDir(), data.Language, parameters_)) return;
    // Holds only for "lang" as the sole parameter; with a second one the start is an ordinary one.
    if (parameters_.size() == 1 && parameters_[0] == "lang") {
        Label2.SetText("---- LANG DEBUG ----");
        Ticks.SplashTicks = -1;
    }
    ChooseHelpFileNames(GlobalOptions.ProgramFolder);
    QKLang1.TranslateOwner();
}

void TFormSplash::FormShow()
{
    // The order matters: the second placement takes the position reached here as one of its
    // inputs.
    CenterOnCursorMonitor();
    Ticks.Shown();
    CenterOnSavedBounds();
}

void TFormSplash::CenterOnCursorMonitor()
{
    const QScreen* monitor = QGuiApplication::screenAt(QCursor::pos());
    // The cursor can lie on no screen. The widget's own screen is used then, and without that the
    // splash stays where it is.
    if (monitor == nullptr) monitor = screen();
    if (monitor == nullptr) return;
    const TPoint at = SplashOnMonitor(vcl::WindowRect(monitor->geometry()),
                                      vcl::WindowRect(monitor->availableGeometry()), width(), height());
    move(at.x, at.y);
}

void TFormSplash::CenterOnSavedBounds()
{
    TRegyData data;
    data.Load();
    const TPoint at = SplashOnSavedBounds(data, vcl::DesktopRect(), width(), height(), TPoint{x(), y()});
    move(at.x, at.y);
}

void TFormSplash::paintEvent(QPaintEvent* event)
{
    TForm::paintEvent(event);
    FormPaint();
}

void TFormSplash::FormPaint()
{
    QPainter painter(this);
    painter.setPen(vcl::ToQColor(vcl::clBtnShadow));
    // A one-pixel outline reaches one pixel past the given size, so the 1 taken off keeps the
    // right and bottom edges inside the window.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TFormSplash::PBImagePaint()
{
    if (!SplashPicture) return;
    // Small differences are not worth a blurring stretch: a picture 433 wide is drawn as it is in
    // a box of up to 453, and stretched to 648 in one of 649.
    if (PBImage.width() > SplashPicture->width() + 20)
        PBImage.Canvas().Draw(0, 0,
                              SplashPicture->scaled(PBImage.width() - 1, PBImage.height() - 1,
                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        PBImage.Canvas().Draw(0, 0, *SplashPicture);
}

void TFormSplash::TimerSplashTimer()
{
    const TSplashTicks::TStep step = Ticks.Tick();
    if (step.EnableOk) ButWinOK.setEnabled(true);
    if (step.Close) ButWinOKClick();
}

void TFormSplash::ButWinOKClick()
{
    // Stopped first, so that a tick arriving while the command line opens can't run this ending a
    // second time.
    TimerSplash.SetEnabled(false);
    if (Host != nullptr) {
        Host->EnableMainWindow();
        if (HasParameters) Host->OpenCommandLine(parameters_);
    }
    Close();
}

void TFormSplash::FormClose(vcl::TCloseAction& action)
{
    InstanceMutex.Release();
    if (Host != nullptr && Host->MainWindowMaximized()) {
        // The restore rectangle is worked out from the full size of the primary screen, whichever
        // screen the main window is on, and only for a maximised window.
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr)
            Host->SetRestoreRect(
                MaximizedRestoreRect(primary->geometry().width(), primary->geometry().height()));
    }
    // The form is freed on closing, so owners must hold it through a pointer that notices this,
    // such as QPointer.
    action = vcl::caFree;
}

} // namespace ov
