/*
 * Fills a live filter window with one row per wavelet parameter: four noise thresholds, four gains
 * and the opacity. Each call ties an engine index to a row number, label, track bar and edit,
 * after the engine has been attached.
 */
#include "dialogs/fWavelet.h"

namespace ov {

TFormWavelet::TFormWavelet(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Wavelet");
    // Reached from the multiscale high-pass command: its help page.
    HelpContext = 542;
    AttachFrame(Engine);
    using E = TWaveletEngine;
    BindParameterRow(E::Noise(0), 0, LabNoise1, "Noise 1", TbNoise1, EdNoise1);
    BindParameterRow(E::Noise(1), 1, LabNoise2, "Noise 2", TbNoise2, EdNoise2);
    BindParameterRow(E::Noise(2), 2, LabNoise3, "Noise 3", TbNoise3, EdNoise3);
    BindParameterRow(E::Noise(3), 3, LabNoise4, "Noise 4", TbNoise4, EdNoise4);
    BindParameterRow(E::Gain(0), 4, LabGain1, "Gain 1", TbGain1, EdGain1);
    BindParameterRow(E::Gain(1), 5, LabGain2, "Gain 2", TbGain2, EdGain2);
    BindParameterRow(E::Gain(2), 6, LabGain3, "Gain 3", TbGain3, EdGain3);
    BindParameterRow(E::Gain(3), 7, LabGain4, "Gain 4", TbGain4, EdGain4);
    BindParameterRow(E::kOpacity, 8, LabTransp, "Opacity", TbTransp, EdTransp);
    // Must match the rows bound above: with four levels, 2 * 4 + 1 = 9, for rows 0 to 8.
    FinishLayout(2 * E::kLevels + 1);
}

} // namespace ov
