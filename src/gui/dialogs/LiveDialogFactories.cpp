#include "dialogs/LiveDialogFactories.h"

#include "dialogs/LiveDialogs.h"
#include "dialogs/fAverage.h"
#include "dialogs/fConvLive.h"
#include "dialogs/fDdp.h"
#include "dialogs/fDecoma.h"
#include "dialogs/fDeconv.h"
#include "dialogs/fDenoise.h"
#include "dialogs/fEdgeDetection.h"
#include "dialogs/fGauss.h"
#include "dialogs/fGradient.h"
#include "dialogs/fIsoph.h"
#include "dialogs/fLHPass.h"
#include "dialogs/fLocalHisto.h"
#include "dialogs/fMerge.h"
#include "dialogs/fMosaic.h"
#include "dialogs/fMultiDen.h"
#include "dialogs/fMultiLP.h"
#include "dialogs/fMultiScale.h"
#include "dialogs/fPasteInto.h"
#include "dialogs/fRemGradAdapt.h"
#include "dialogs/fRemGradient.h"
#include "dialogs/fUMask.h"
#include "tools/fHistoFilter.h"

namespace ov {

namespace {

template <class TDialog> void InstallLiveDialog(TLiveDialog kind)
{
    SetLiveDialogFactory(kind, []() -> ILiveDialog* { return vcl::CreateForm<TDialog>(nullptr); });
}

} // namespace

void InstallLiveDialogs()
{
    InstallLiveDialog<TFormGauss>(TLiveDialog::Gauss);
    InstallLiveDialog<TFormLowPass>(TLiveDialog::LowPass);
    InstallLiveDialog<TFormUMask>(TLiveDialog::UMask);
    InstallLiveDialog<TFormMultiScaleHP>(TLiveDialog::MultiScaleHP);
    InstallLiveDialog<TFormMultiLowpass>(TLiveDialog::MultiLowpass);
    InstallLiveDialog<TFormDdp>(TLiveDialog::Ddp);
    InstallDdpParameterDialog();
    InstallLiveDialog<TFormDenoise>(TLiveDialog::Denoise);
    InstallLiveDialog<TFormLocalHisto>(TLiveDialog::LocalHisto);
    InstallLiveDialog<TFormMultiDenoise>(TLiveDialog::MultiDenoise);
    InstallLiveDialog<TFormConv>(TLiveDialog::Conv);
    InstallLiveDialog<TFormDecoma>(TLiveDialog::Decoma);
    InstallDeconvolutionDialogs();
    InstallLiveDialog<TFormRemoveGradient>(TLiveDialog::RemoveGradient);
    InstallLiveDialog<TFormRemGradAdapt>(TLiveDialog::RemGradAdapt);
    InstallLiveDialog<TFormEdgeDetection>(TLiveDialog::EdgeDetection);
    InstallLiveDialog<TFormGradient>(TLiveDialog::Gradient);
    InstallLiveDialog<TFormIsoph>(TLiveDialog::Isoph);
    InstallIsophParameterDialog();
    InstallLiveDialog<TFormHistoFilter>(TLiveDialog::HistoFilter);
    InstallLiveDialog<TFormMerge>(TLiveDialog::Merge);
    InstallMergeParameterDialog();
    InstallLiveDialog<TFormAverage>(TLiveDialog::Average);
    InstallLiveDialog<TFormPasteInto>(TLiveDialog::PasteInto);
    InstallLiveDialog<TFormMosaic>(TLiveDialog::Mosaic);
}

} // namespace ov
