/*
 * Fills the table of live dialog factories that the filter launchers draw on. A small template
 * makes one factory per pair of form class and TLiveDialog kind, and one function calls it for a
 * list of pairs. No form is created here: a factory runs when a launcher asks for its kind, so
 * registration has to come before the first launch. Dialogs that need other wiring bring their own
 * Install function, called from the same list.
 */
#include "dialogs/LiveDialogFactories.h"

#include "dialogs/fAverage.h"
#include "dialogs/fBalance.h"
#include "dialogs/fBloom.h"
#include "dialogs/fComet.h"
#include "dialogs/fCompres.h"
#include "dialogs/fConvLive.h"
#include "dialogs/fCorrectChannel.h"
#include "dialogs/fCurves.h"
#include "dialogs/fDdp.h"
#include "dialogs/fDecoma.h"
#include "dialogs/fDeconv.h"
#include "dialogs/fDenoise.h"
#include "dialogs/fEdgeDetection.h"
#include "dialogs/fFormula.h"
#include "dialogs/fGauss.h"
#include "dialogs/fGradient.h"
#include "dialogs/fIsoph.h"
#include "dialogs/fLHPass.h"
#include "dialogs/fLarSek.h"
#include "dialogs/fLocalHisto.h"
#include "dialogs/fMedian.h"
#include "dialogs/fMerge.h"
#include "dialogs/fMosaic.h"
#include "dialogs/fMultiDen.h"
#include "dialogs/fMultiLP.h"
#include "dialogs/fMultiScale.h"
#include "dialogs/fPasteInto.h"
#include "dialogs/fRemGradAdapt.h"
#include "dialogs/fRemGradient.h"
#include "dialogs/fRemov.h"
#include "dialogs/fRemoveEdge.h"
#include "dialogs/fRemoveSpot.h"
#include "dialogs/fSatuAdapt.h"
#include "dialogs/fSaturat.h"
#include "dialogs/fUMask.h"
#include "dialogs/fWavelet.h"
#include "dialogs/fWhiteBalance.h"
#include "documents/forms/LiveDialogs.h"
#include "tools/fHistoFilter.h"

namespace ov {

namespace {

// The form class is a template argument, so the lambda captures nothing and holds no state.
// TDialog must derive from ILiveDialog, because the new form is returned through that interface.
template <class TDialog> void InstallLiveDialog(TLiveDialog kind)
{
    // With a null parent no Qt object owns the form, so closing it has to free it;
    // TLiveFilterForm::FormClose does so by answering caFree.
    SetLiveDialogFactory(kind, []() -> ILiveDialog* { return vcl::CreateForm<TDialog>(nullptr); });
}

} // namespace

void InstallLiveDialogs()
{
    // The compiler can't check that a class and its kind belong together: every form here converts
    // to ILiveDialog, so a swapped pair would build and open the wrong dialog. A new live dialog
    // needs its include above and its own line here.
    InstallLiveDialog<TFormGauss>(TLiveDialog::Gauss);
    InstallLiveDialog<TFormLowPass>(TLiveDialog::LowPass);
    InstallLiveDialog<TFormUMask>(TLiveDialog::UMask);
    InstallLiveDialog<TFormMultiScaleHP>(TLiveDialog::MultiScaleHP);
    InstallLiveDialog<TFormWavelet>(TLiveDialog::Wavelet);
    InstallLiveDialog<TFormMultiLowpass>(TLiveDialog::MultiLowpass);
    InstallLiveDialog<TFormDdp>(TLiveDialog::Ddp);
    // Ddp, like Isoph and Merge below, has a second call beside its live form, which serves the
    // route that only asks for parameters. Dropping either call leaves the other route working, so
    // a missing one is easily overlooked.
    InstallDdpParameterDialog();
    InstallLiveDialog<TFormDenoise>(TLiveDialog::Denoise);
    InstallLiveDialog<TFormLocalHisto>(TLiveDialog::LocalHisto);
    InstallLiveDialog<TFormMultiDenoise>(TLiveDialog::MultiDenoise);
    InstallLiveDialog<TFormConv>(TLiveDialog::Conv);
    InstallLiveDialog<TFormDecoma>(TLiveDialog::Decoma);
    // Deconvolution has no InstallLiveDialog line in this list; its own unit does all of its
    // registration.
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
    InstallLiveDialog<TFormFormula>(TLiveDialog::Formula);
    InstallLiveDialog<TFormLarSek>(TLiveDialog::LarSek);
    InstallLiveDialog<TFormComet>(TLiveDialog::Comet);
    InstallLiveDialog<TFormCompress>(TLiveDialog::Compress);
    InstallLiveDialog<TFormRemove>(TLiveDialog::Remove);
    InstallLiveDialog<TFormBlooming>(TLiveDialog::Blooming);
    InstallLiveDialog<TFormHot>(TLiveDialog::Hot);
    InstallLiveDialog<TFormRemoveEdge>(TLiveDialog::RemoveEdge);
    InstallLiveDialog<TFormRemoveSpot>(TLiveDialog::RemoveSpot);
    InstallLiveDialog<TFormSaturation>(TLiveDialog::Saturation);
    InstallLiveDialog<TFormSatuAdapt>(TLiveDialog::SatuAdapt);
    InstallLiveDialog<TFormCorrectChannel>(TLiveDialog::CorrectChannel);
    // White balance, balance and curves also register through their own units, so their form
    // classes are not named here.
    InstallWhiteBalanceDialog();
    InstallBalanceDialog();
    InstallCurvesDialog();
}

} // namespace ov
