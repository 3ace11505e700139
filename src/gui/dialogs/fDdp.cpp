#include "dialogs/fDdp.h"

#include "ui/Translate.h"

#include <initializer_list>

namespace ov {

TFormDdp::TFormDdp(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("DDP");
    HelpContext = 515;
    AttachFrame(Engine);
    struct TRow
    {
        int32_t Index;
        vcl::TLabel* Label;
        const char* Text;
        TMXTrack* Track;
        TNumEdit* Edit;
    };
    const TRow rows[] = {
        {TDdpEngine::kBackground, &LabBkg, "Background", &TbBkg, &EdBkg},
        {TDdpEngine::kWhitePoint, &LabSat, "White point", &TbSat, &EdSat},
        {TDdpEngine::kGamma, &LabGamma, "Gamma", &TbGamma, &EdGamma},
        {TDdpEngine::kSigma, &LabSigma, "Sigma", &TbSigma, &EdSigma},
        {TDdpEngine::kStrength, &LabStre, "Strength", &TbStre, &EdStre},
        {TDdpEngine::kWhiteBalance, &LabWhiteBalance, "White balance", &TBWhiteBalance, &EdWhiteBalance},
        {TDdpEngine::kColorStretch, &LabColorStretch, "", &TBColorStretch, &EdColorStretch},
    };
    int32_t place = 0;
    for (const TRow& row : rows) {
        row.Label->SetText(row.Text);
        BindParameter(row.Index, *row.Edit, *row.Track);
        row.Track->OnChange = [this, i = row.Index](vcl::TComponent*) { TrackChange(i); };
        row.Edit->OnChange = [this, i = row.Index](vcl::TComponent* sender) { EditChange(i, sender); };
        // The high-pass box has a row of its own above its parameters.
        if (row.Index == TDdpEngine::kSigma) ++place;
        PlaceRow(place++, row.Label, *row.Track, *row.Edit);
    }
    CBHighPass.SetText("High pass");
    CBHighPass.OnClick = [this](vcl::TComponent*) { CBHighPassClick(); };
    FinishLayout(place);
    CBHighPass.setGeometry(10, EdGamma.y() + 31, 150, 18);
    ButRestore.SetText("Default values");
    ButRestore.OnClick = [this](vcl::TComponent*) { ButRestoreClick(); };
    ButRestore.setGeometry(ButHe.x() + ButHe.width() + 4, ButHe.y(), 100, ButHe.height());
}

void TFormDdp::ShowValues(const TLiveLaunch& launch)
{
    LabColorStretch.SetText(
        QString::fromStdString(Translate("Saturation") + " (" + Translate("ASinH") + ")"));
    TLiveFilterForm::ShowValues(launch);
    CBHighPass.SetChecked(TDdpEngine::ShownHighPass());
    ApplyHighPass();
}

void TFormDdp::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    const bool colour = Engine.ColourControlsEnabled();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabWhiteBalance, &TBWhiteBalance, &EdWhiteBalance, &LabColorStretch,
                                         &TBColorStretch, &EdColorStretch})
        control->setEnabled(colour);
    ButPreview.SetVisible(launch.Document != nullptr);
    ButRealtime.SetVisible(launch.Document != nullptr);
}

void TFormDdp::ApplyHighPass()
{
    const bool on = CBHighPass.Checked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabSigma, &TbSigma, &EdSigma, &LabStre, &TbStre, &EdStre})
        control->setEnabled(on);
}

void TFormDdp::CBHighPassClick()
{
    ApplyHighPass();
    if (isVisible() && CBHighPass.hasFocus()) EditChange(TDdpEngine::kWhitePoint, &EdSat);
}

void TFormDdp::ButRestoreClick()
{
    CBHighPass.SetChecked(false);
    for (int32_t i = 0; i < static_cast<int32_t>(TDdpEngine::kParameters.size()); ++i)
        if (TDdpEngine::HasDefault(i)) Edit(i).SetValue(TDdpEngine::DefaultValue(i));
}

void TFormDdp::EditFollowUp(int32_t index)
{
    if (index == TDdpEngine::kSigma) EdSigma.Increment = EdSigma.Value() < 10.0 ? 0.2 : 1.0;
}

bool TFormDdp::BoxChecked(int32_t index)
{
    return index == TDdpEngine::kHighPassBox && CBHighPass.Checked();
}

void InstallDdpParameterDialog()
{
    SetDdpParameterDialog([] {
        TFormDdp* form = vcl::CreateForm<TFormDdp>(nullptr);
        LiveDialog(TLiveDialog::Ddp) = form;
        form->SetDocument(TLiveLaunch{});
        form->Position = vcl::poMainFormCenter;
        form->ShowModal();
    });
}

} // namespace ov
