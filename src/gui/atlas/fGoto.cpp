#include "atlas/fGoto.h"

#include "base/TextParsers.h"
#include "ui/Translate.h"

#include <QPointer>

namespace ov {

namespace {

QPointer<TFormGoto>& GotoSlot()
{
    static QPointer<TFormGoto> form;
    return form;
}

} // namespace

TFormGoto::TFormGoto(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QString::fromStdString(Translate("Coordinates")));
    setFixedSize(330, 96);
    LabCoord.SetText(QString::fromStdString(Translate("Right ascension and declination")));
    LabCoord.setGeometry(12, 8, 300, 18);
    EdCoord.setGeometry(12, 28, 300, 24);
    ButOK.SetText("OK");
    ButOK.setGeometry(144, 62, 80, 26);
    ButCancel.SetText(QString::fromStdString(Translate("Cancel")));
    ButCancel.setGeometry(232, 62, 80, 26);
    ButCancel.ModalResult = vcl::mrCancel;
    ButOK.SetDefault(true);
    ButCancel.Cancel = true;
    ButOK.SetEnabled(false);
    EdCoord.OnChange = [this](vcl::TComponent*) { EdCoordChange(); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
}

void TFormGoto::EdCoordChange()
{
    double ra = 0.0;
    double dec = 0.0;
    ButOK.SetEnabled(ParseRADecText(EdCoord.Text().toStdString(), ra, dec, true));
}

void TFormGoto::ButOKClick()
{
    if (!ParseRADecText(EdCoord.Text().toStdString(), ra_, dec_, true)) return;
    SetModalResult(vcl::mrOk);
}

TFormGoto* FormGoto()
{
    return GotoSlot().data();
}

vcl::TModalResult ShowGotoDialog(QWidget* owner, bool setDate, double date)
{
    if (!GotoSlot()) GotoSlot() = vcl::CreateForm<TFormGoto>(owner);
    TFormGoto* form = GotoSlot().data();
    if (setDate) form->Date = date;
    return form->ShowModal();
}

} // namespace ov
