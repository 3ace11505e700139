#include "dialogs/fLocalHisto.h"

namespace ov {

TFormLocalHisto::TFormLocalHisto(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Local histogram equalization");
    HelpContext = 533;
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
        {TLocalHistoEngine::kRadius, &LabRadius, "Radius", &TBRadius, &EdRadius},
        {TLocalHistoEngine::kStrength, &LabStrength, "Strength", &TbStrength, &EdStrength},
        {TLocalHistoEngine::kOpacity, &LabOpacity, "Opacity", &TbOpacity, &EdOpacity},
    };
    for (const TRow& row : rows) {
        row.Label->SetText(row.Text);
        BindParameter(row.Index, *row.Edit, *row.Track);
        row.Track->OnChange = [this, i = row.Index](vcl::TComponent*) { TrackChange(i); };
        row.Edit->OnChange = [this, i = row.Index](vcl::TComponent* sender) { EditChange(i, sender); };
        PlaceRow(row.Index, row.Label, *row.Track, *row.Edit);
    }
    CBApprox.SetText("Fast approximation");
    CBApprox.SetChecked(true);
    CBApprox.OnClick = [this](vcl::TComponent*) { CBApproxClick(); };
    FinishLayout(3);
    CBApprox.setGeometry(220, ButCompare.y() + 4, 140, 18);
}

void TFormLocalHisto::ShowValues(const TLiveLaunch& launch)
{
    TLiveFilterForm::ShowValues(launch);
    CBApprox.SetChecked(TLocalHistoEngine::ShownApprox());
}

void TFormLocalHisto::CBApproxClick()
{
    Engine.ApproxClicked(CBApprox.Checked());
    ButRealtime.setEnabled(CBApprox.Checked());
}

bool TFormLocalHisto::BoxChecked(int32_t index)
{
    return index == TLocalHistoEngine::kApproxBox && CBApprox.Checked();
}

} // namespace ov
