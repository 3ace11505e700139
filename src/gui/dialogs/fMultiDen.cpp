/*
 * Extends the shared level rows with an opacity row and labels the levels as sigmas.
 */
#include "dialogs/fMultiDen.h"

#include "ui/Translate.h"

namespace ov {

TFormMultiDenoise::TFormMultiDenoise(QWidget* parent) : TMultiLevelForm(parent)
{
    SetCaption("Multiscale denoise");
    HelpContext = 539;
    AttachFrame(Engine);
    BindFirstLevels();
    BindParameterRow(TMultiDenoiseEngine::kOpacity, TMultiDenoiseEngine::kLevels + 1, LabOpacity, "Opacity",
                     TbOpacity, EdOpacity);
    FinishLayout(TMultiDenoiseEngine::kLevels + 2);
}

void TFormMultiDenoise::FormCreate()
{
    // The base form runs first, so the label text set afterwards is the one that stays.
    TMultiLevelForm::FormCreate();
    LabFreq.SetText(QString::fromStdString(Translate("Sigma") + " (" + Translate("High, Mid, Low") + ")"));
}

} // namespace ov
