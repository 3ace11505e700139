/*
 * Shows the progress of a running batch, with one gauge for the whole run and an optional one for
 * the current image. The form registers itself on construction so that other code can reach it
 * through FormProgMacro. Setup prepares the gauges and progress_, the setters update the texts and
 * the total gauge, and MakeVisibleAndPump lets pending input through. Cancel and Escape only tell
 * progress_ to cancel; the window itself goes away through CloseWindow.
 */
#include "app/filters/fPrMacro.h"

#include "base/Colors.h"
#include "ui/IMainForm.h"
#include "ui/PaintImageCaption.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/TCanvas.h"

#include <QCloseEvent>
#include <QImage>
#include <QTimer>

#include <cmath>

namespace ov {

namespace {

constexpr vcl::TColor kBatchGaugeGreen = 0x28D008;
constexpr vcl::TColor kBatchDarkShade = 0x383838;
constexpr vcl::TColor kBatchBackShade = 0x242424;
// Without the per-image row the rows below it move up by this much.
constexpr int32_t kRowShift = 12;
constexpr double kTextWidthFactor = 1.07;
constexpr int32_t kTextMargin = 5;

} // namespace

TFormProgMacro::TFormProgMacro(QWidget* parent) : TForm(parent)
{
    SetCaption("Apply Macro");
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    // CustomizeWindowHint turns off the default title bar set, leaving the hints listed here.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    LabNameOut.SetText("Filter ...");
    LabNameOut.setGeometry(16, 10, 280, 16);
    GaFil.setGeometry(16, 30, 236, 17);
    GaFil.SetMaxValue(100);
    GaFil.SetShowText(false);
    LabFil.SetText("0 %");
    LabFil.setGeometry(258, 30, 44, 17);
    LabNameIn.SetText("File:");
    LabNameIn.setGeometry(16, 56, 280, 16);
    GaTot.setGeometry(16, 76, 236, 24);
    GaTot.SetShowText(false);
    LabTot.SetText("0 %");
    LabTot.setGeometry(258, 80, 44, 17);
    Bevel1.setGeometry(6, 4, 299, 104);
    Panel1.setGeometry(0, 116, 311, 49);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.setGeometry(116, 10, 80, 28);
    ButCa.OnClick = [this](vcl::TComponent*) { progress_.Cancel(); };
    setFixedSize(311, 165);
    SetFormProgMacro(this);
}

TFormProgMacro::~TFormProgMacro()
{
    // Clears the registration only if it still points to this form, so a newer instance stays
    // registered.
    if (FormProgMacro() == this) SetFormProgMacro(nullptr);
}

void TFormProgMacro::FormCreate()
{
    QKLang1.TranslateOwner();
    // Records the designed tops, which ShowImageRow needs; it must therefore run before the first
    // call there.
    gaTotTop_ = GaTot.y();
    labTotTop_ = LabTot.y();
    labNameInTop_ = LabNameIn.y();
    PrepareLook();
}

void TFormProgMacro::Setup(int32_t images, int32_t units, bool showImageGauge)
{
    const vcl::TColor fore = DarkSubColor(kBatchGaugeGreen, kBatchDarkShade);
    const vcl::TColor back = ColorSub(vcl::SysColor(vcl::clBtnFace), kBatchBackShade);
    for (TMyGauge* gauge : {&GaTot, &GaFil}) {
        gauge->SetForeColor(fore);
        gauge->SetBackColor(back);
    }
    progress_.Setup(images, units, showImageGauge);
    LabNameIn.SetText(QString::fromStdString(Translate("File") + ": "));
    LabNameOut.SetText("...");
}

void TFormProgMacro::ShowImageRow(bool show)
{
    GaFil.setVisible(show);
    LabFil.setVisible(show);
    // Positions are computed from the recorded tops, not the current ones, so repeated calls do
    // not add up. With the row hidden, the total gauge goes from 76 to 64 and back to 76 when it
    // is shown.
    const int32_t shift = show ? 0 : kRowShift;
    GaTot.move(GaTot.x(), gaTotTop_ - shift);
    LabTot.move(LabTot.x(), labTotTop_ - shift);
    LabNameIn.move(LabNameIn.x(), labNameInTop_ - shift);
}

void TFormProgMacro::ShowWindow()
{
    closing_ = false;
    Show();
}

void TFormProgMacro::CloseWindow()
{
    // closeEvent lets the window close only while this flag is set. Resetting it afterwards blocks
    // close requests again if the form is shown once more.
    closing_ = true;
    Close();
    closing_ = false;
}

void TFormProgMacro::SetTotalProgress(int32_t progress)
{
    GaTot.SetProgress(progress);
    // Paints at once instead of waiting for the event loop, which a busy batch may not reach for a
    // while.
    GaTot.repaint();
}

void TFormProgMacro::SetTotalText(const std::string& text)
{
    LabTot.SetText(QString::fromStdString(text));
    LabTot.repaint();
}

void TFormProgMacro::SetImageText(const std::string& text)
{
    LabFil.SetText(QString::fromStdString(text));
}

void TFormProgMacro::SetTexts(const std::string& fileText, const std::string& stepText)
{
    // With the gauge 236 wide this gives 236 * 1.07 = 252.52, rounded to 253.
    const int32_t width = static_cast<int32_t>(std::lrint(GaFil.width() * kTextWidthFactor));
    // The one-pixel image is never shown; it only gives the canvas something to work on while the
    // texts are shortened.
    QImage scratch(1, 1, QImage::Format_RGB32);
    const vcl::TCanvas canvas(scratch);
    LabNameIn.SetText(ShortenTextMiddle(QString::fromStdString(fileText), canvas, width, kTextMargin));
    LabNameIn.repaint();
    LabNameOut.SetText(ShortenTextMiddle(QString::fromStdString(stepText), canvas, width, kTextMargin));
    LabNameOut.repaint();
}

void TFormProgMacro::MakeVisibleAndPump()
{
    if (!isVisible()) Show();
    // Clicks on Cancel and key presses are handled inside this call, so a cancel may have been
    // requested by the time it returns.
    vcl::ProcessMessages();
}

void TFormProgMacro::FormKeyUp(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_ESCAPE) progress_.Cancel();
}

void TFormProgMacro::closeEvent(QCloseEvent* event)
{
    // The title bar's close box does nothing while a batch runs.
    if (!closing_) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

// Restoring the window state below can raise another WindowStateChange, but isMinimized is false
// by then and the handler returns early.
void TFormProgMacro::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // The minimise box minimises the whole program instead.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The cast gives null if there is no main form or it is not a widget, and then nothing is
    // minimised.
    if (QWidget* main = dynamic_cast<QWidget*>(ApplicationMainForm())) main->showMinimized();
}

} // namespace ov
