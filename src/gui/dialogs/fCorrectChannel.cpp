/*
 * Fills the live-filter frame with a colour list, four parameter rows and a marking box, and
 * passes their changes to the engine. Only the list's index passes between form and engine, so the
 * order of the colours is part of their agreement.
 */
#include "dialogs/fCorrectChannel.h"

#include "vcl/ControlColors.h"

namespace ov {

TFormCorrectChannel::TFormCorrectChannel(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Attenuate one color");
    HelpContext = 929;
    AttachFrame(Engine);
    for (const char* colour : {"Green", "Red", "Blue", "Yellow", "Magenta", "Cyan"})
        CBChannel.AddItem(colour);
    CBChannel.SetItemIndex(0);
    // The focus flag lets the engine tell a choice made in the list from an index set by code.
    CBChannel.OnChange = [this](vcl::TComponent*) { Engine.ControlClicked(CBChannel.hasFocus()); };
    CBChannel.setGeometry(76, 18, 120, 22);
    BindParameterRow(TCorrectChannelEngine::kCoarse, 1, LabStre, "Coarse", TbStre, EdStre);
    BindParameterRow(TCorrectChannelEngine::kFine, 2, LabDenoise, "Fine", TBDenoise, EdDenoise);
    BindParameterRow(TCorrectChannelEngine::kBackground, 3, LabBkg, "Background", TbBkg, EdBkg);
    BindParameterRow(TCorrectChannelEngine::kRange, 4, LabRange, "Range", TbRange, EdRange);
    CBShowLayer.SetText("Show processed area");
    CBShowLayer.OnClick = [this](vcl::TComponent*) { CBShowLayerClick(); };
    CBShowLayer.setGeometry(10, EdRange.y() + 31, 200, 18);
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };
    FinishLayout(6);
}

void TFormCorrectChannel::ShowValues(const TLiveLaunch& launch)
{
    TLiveFilterForm::ShowValues(launch);
    CBChannel.SetItemIndex(TCorrectChannelEngine::ShownColourIndex());
}

void TFormCorrectChannel::CBShowLayerClick()
{
    TbStre.SetBarColor(CBShowLayer.Checked() ? vcl::clBtnFace : vcl::clWindow);
    // The edit copies the bar's colour, so the bar has to be recoloured first.
    vcl::SetControlColor(EdStre, TbStre.BarColor());
    Engine.ControlClicked(CBShowLayer.hasFocus());
}

} // namespace ov
