#include "astrometry/fEditStar.h"

#include "astrometry/TStarItem.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

#include <QPointer>

#include <charconv>
#include <string>

namespace ov {

namespace {

// An empty text is no magnitude; otherwise the whole text must be a number.
bool ReadMagnitude(const std::string& text, bool& has, double& value)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        has = false;
        return true;
    }
    const size_t end = text.find_last_not_of(' ') + 1;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    has = true;
    return result.ec == std::errc() && result.ptr == text.data() + end && value > -30.0 && value < 40.0;
}

} // namespace

TFormEditStar::TFormEditStar(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QString::fromStdString(Translate("Edit star")));
    setFixedSize(300, 170);
    LabName.SetText(QString::fromStdString(Translate("Name")));
    LabName.setGeometry(12, 12, 90, 20);
    EdName.setGeometry(110, 10, 178, 24);
    EdName.setMaxLength(31);
    LabMag.SetText(QString::fromStdString(Translate("Magnitude")));
    LabMag.setGeometry(12, 44, 90, 20);
    EdMag.setGeometry(110, 42, 80, 24);
    CheckAstroRef.SetText(QString::fromStdString(Translate("Astrometric reference")));
    CheckAstroRef.setGeometry(12, 74, 276, 20);
    CheckPhotoRef.SetText(QString::fromStdString(Translate("Photometric reference")));
    CheckPhotoRef.setGeometry(12, 98, 276, 20);
    ButOK.SetText("OK");
    ButOK.setGeometry(116, 134, 80, 26);
    ButOK.ModalResult = vcl::mrOk;
    ButOK.SetDefault(true);
    ButCancel.SetText(QString::fromStdString(Translate("Cancel")));
    ButCancel.setGeometry(208, 134, 80, 26);
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    EdMag.OnChange = [this](vcl::TComponent*) { EdMagChange(); };
}

void TFormEditStar::Load(const TStarItem& star)
{
    EdName.SetText(QString::fromStdString(star.GetName()));
    EdMag.SetText(star.HasMag ? QString::fromStdString(vcl::Format("%1.3f", {star.Mag})) : QString());
    CheckAstroRef.SetChecked(star.AstroRef);
    CheckPhotoRef.SetChecked(star.PhotoRef);
    EdMagChange();
}

bool TFormEditStar::Store(TStarItem& star) const
{
    bool has = false;
    double mag = 0.0;
    if (!ReadMagnitude(EdMag.Text().toStdString(), has, mag)) return false;
    star.SetName(EdName.Text().toStdString());
    star.HasMag = has;
    if (has) star.Mag = mag;
    star.AstroRef = CheckAstroRef.Checked();
    star.PhotoRef = CheckPhotoRef.Checked();
    return true;
}

void TFormEditStar::EdMagChange()
{
    bool has = false;
    double mag = 0.0;
    ButOK.SetEnabled(ReadMagnitude(EdMag.Text().toStdString(), has, mag));
}

bool EditStarDialog(TStarItem& star)
{
    static QPointer<TFormEditStar> form;
    if (!form) form = vcl::CreateForm<TFormEditStar>(nullptr);
    form->Load(star);
    if (form->ShowModal() != vcl::mrOk) return false;
    return form->Store(star);
}

} // namespace ov
