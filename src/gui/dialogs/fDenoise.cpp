/*
 * Sets up the denoise form: two value rows tied to the engine and a kernel list the form handles
 * itself. A list change goes through CBKernelChange to the frame, while ListIndex hands the
 * current choice back out.
 */
#include "dialogs/fDenoise.h"

namespace ov {

TFormDenoise::TFormDenoise(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Denoise");
    HelpContext = 539;
    AttachFrame(Engine);
    BindParameterRow(TDenoiseEngine::kSigma, 0, LabSigma, "Sigma", TbSigma, EdSigma);
    BindParameterRow(TDenoiseEngine::kOpacity, 1, LabOpacity, "Opacity", TbOpacity, EdOpacity);
    LabKernel.SetText("Kernel");
    for (const char* item : {"1 X", "2 X", "3 X"})
        CBKernel.AddItem(item);
    // The first entry is chosen before the handler is assigned, so this cannot reach
    // CBKernelChange.
    CBKernel.SetItemIndex(0);
    CBKernel.OnChange = [this](vcl::TComponent*) { CBKernelChange(); };
    FinishLayout(3);
    LabKernel.setGeometry(10, EdOpacity.y() + 31, 64, 18);
    CBKernel.setGeometry(76, EdOpacity.y() + 28, 80, 22);
}

void TFormDenoise::ShowValues(const TLiveLaunch& launch)
{
    // The kernel goes in first, so ListIndex already answers with it while the base shows its
    // values.
    CBKernel.SetItemIndex(TDenoiseEngine::ShownKernelIndex());
    TLiveFilterForm::ShowValues(launch);
}

void TFormDenoise::CBKernelChange()
{
    Frame().OtherChanged();
    Frame().PreviewIfRealtime();
}

int32_t TFormDenoise::ListIndex(int32_t index)
{
    return index == TDenoiseEngine::kKernelList ? CBKernel.ItemIndex() : 0;
}

} // namespace ov
