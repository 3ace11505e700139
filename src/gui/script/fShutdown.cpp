/*
 * Runs a modal countdown whose outcome is left in the global ShutdownConfirmed. The constructor
 * clears the flag and sets up a one-second timer; Timer1Timer lowers the count and sets the flag
 * once it runs out, while Cancel closes the form without touching it. ConfirmSystemShutdown can
 * delete the form before it returns the answer, because the flag lives outside the form.
 */
#include "script/fShutdown.h"

#include "ui/Translate.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"

#include <QFont>
#include <QPalette>

namespace ov {

bool ShutdownConfirmed = false;

namespace {

// A TColor holds red in its lowest byte, so 0x1010A0 is red A0 with green and blue 10.
constexpr vcl::TColor kOddRed = 0x1010A0;
constexpr vcl::TColor kEvenRed = 0x2020FF;

} // namespace

TFormShutdown::TFormShutdown(QWidget* parent) : TForm(parent)
{
    // An earlier countdown that ran out leaves this true, so each new form has to clear it.
    ShutdownConfirmed = false;
    KeyPreview = true;
    Position = vcl::poScreenCenter;
    vcl::TForm::SetCaption("Orvetica script");
    setAutoFillBackground(true);
    SetColor(kEvenRed);
    LabShut.setGeometry(16, 16, 420, 60);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(32);
    font.setBold(true);
    LabShut.setFont(font);
    QPalette labelPalette = LabShut.palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    LabShut.setPalette(labelPalette);
    LabShut.SetText("System shutdown");
    Panel1.setGeometry(0, 88, 452, 44);
    ButCancel.setGeometry(186, 8, 80, 26);
    ButCancel.SetText("Cancel");
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
    setFixedSize(452, 132);
}

void TFormShutdown::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormShutdown::SetColor(vcl::TColor color)
{
    Color = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, vcl::ToQColor(color));
    setPalette(palette);
}

void TFormShutdown::Timer1Timer()
{
    // The count starts at 11: the first tick shows 10, the eleventh shows 0, and the twelfth
    // reaches -1 and confirms.
    --counter_;
    if (counter_ < 0) {
        ShutdownConfirmed = true;
        // A modal result only ends a modal loop, so a form shown without one is closed directly.
        if (Modal())
            SetModalResult(vcl::mrOk);
        else
            Close();
        return;
    }
    vcl::Beep();
    SetColor(counter_ % 2 != 0 ? kOddRed : kEvenRed);
    LabShut.SetText(QString::fromStdString(Translate("System shutdown : ")) + QString::number(counter_));
}

void TFormShutdown::FormClose(vcl::TCloseAction&)
{
    // Stops the ticks on closing, so that a late one can't confirm a cancelled countdown.
    Timer1.SetEnabled(false);
}

bool ConfirmSystemShutdown()
{
    TFormShutdown* form = vcl::CreateForm<TFormShutdown>(nullptr);
    form->ShowModal();
    delete form;
    return ShutdownConfirmed;
}

} // namespace ov
