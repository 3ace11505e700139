#include "app/dialogs/fWait.h"

#include "base/Colors.h"
#include "vcl/Application.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"

namespace ov {

namespace {

// The gauge's green; in the dark look a little darker.
constexpr vcl::TColor kGaugeGreen = 0x28D008;
constexpr vcl::TColor kDarkGreenShade = 0x103000;
constexpr vcl::TColor kGaugeBackShade = 0x242424;

} // namespace

TFormWait* FormWait()
{
    return vcl::FindForm<TFormWait>();
}

TFormWait::TFormWait(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // While it shows, the messages it lets through reach no other window of
    // the program (a live dialog, say) but its own Cancel and Escape.
    setWindowModality(Qt::ApplicationModal);
    watch_.setInterval(0);
    QObject::connect(&watch_, &QTimer::timeout, this, [this] {
        if (pumping_ == 0 && isVisible()) Close();
    });
    vcl::TForm::SetCaption("Press ESC to cancel");
    LabPerc.setGeometry(12, 10, 300, 20);
    LabPerc.SetText("0 %");
    GaProg.setGeometry(12, 34, 300, 18);
    GaProg.SetMaxValue(1000);
    GaProg.SetShowText(false);
    ButCa.setGeometry(232, 62, 80, 26);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.OnClick = [this](vcl::TComponent*) { progress_.Cancel(); };
    setFixedSize(324, 100);
}

void TFormWait::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormWait::ShowWindow()
{
    if (!isVisible()) Show();
    watch_.start();
}

void TFormWait::FormShow()
{
    if (IWaitMainWindow* main = WaitMainWindow()) main->SetEnabled(false);
    GaProg.SetForeColor(DarkSubColor(kGaugeGreen, kDarkGreenShade));
    GaProg.SetBackColor(ColorSub(vcl::SysColor(vcl::clBtnFace), kGaugeBackShade));
    progress_.WindowShown();
}

void TFormWait::FormClose(vcl::TCloseAction&)
{
    watch_.stop();
    if (IWaitMainWindow* main = WaitMainWindow()) {
        main->SetEnabled(true);
        main->SafeSetFocus();
    }
}

void TFormWait::FormKeyUp(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_ESCAPE) progress_.Cancel();
}

void TFormWait::ProcessMessages()
{
    // Errors inside the pump are shown by the application and end there.
    ++pumping_;
    vcl::ProcessMessages();
    --pumping_;
}

void TFormWait::SetPercentText(const std::string& text)
{
    LabPerc.SetText(QString::fromStdString(text));
}

void TFormWait::SetCaption(const std::string& caption)
{
    vcl::TForm::SetCaption(QString::fromStdString(caption));
}

} // namespace ov
