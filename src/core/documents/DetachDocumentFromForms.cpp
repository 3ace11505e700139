#include "documents/DetachDocumentFromForms.h"

#include "documents/forms/IFormAnnotate.h"
#include "documents/forms/IFormAppMacro.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/forms/IFormTric.h"
#include "documents/forms/LiveDialogs.h"

#include <array>

namespace ov {

namespace {

// The order in which the live dialogs hear of a closing document: those
// bound to one document, then the two-document, histogram, edge and spot,
// and mosaic dialogs.
constexpr std::array<TLiveDialog, kLiveDialogCount> kDetachOrder{
    TLiveDialog::Ddp,
    TLiveDialog::LarSek,
    TLiveDialog::Gradient,
    TLiveDialog::LowPass,
    TLiveDialog::MultiLowpass,
    TLiveDialog::UMask,
    TLiveDialog::MultiScaleHP,
    TLiveDialog::Wavelet,
    TLiveDialog::Comet,
    TLiveDialog::RemoveGradient,
    TLiveDialog::Gauss,
    TLiveDialog::EdgeDetection,
    TLiveDialog::Denoise,
    TLiveDialog::Decoma,
    TLiveDialog::LocalHisto,
    TLiveDialog::RemGradAdapt,
    TLiveDialog::Conv,
    TLiveDialog::MultiDenoise,
    TLiveDialog::Hot,
    TLiveDialog::Formula,
    TLiveDialog::Isoph,
    TLiveDialog::Compress,
    TLiveDialog::Remove,
    TLiveDialog::Blooming,
    TLiveDialog::Saturation,
    TLiveDialog::SatuAdapt,
    TLiveDialog::CorrectChannel,
    TLiveDialog::PasteInto,
    TLiveDialog::Average,
    TLiveDialog::Merge,
    TLiveDialog::HistoFilter,
    TLiveDialog::RemoveEdge,
    TLiveDialog::RemoveSpot,
    TLiveDialog::Mosaic,
};

} // namespace

void DetachDocumentFromForms(TAstroDocument& document)
{
    if (IFormTric* tric = FormTric()) tric->DocumentClosing(&document);
    // A dialog that closes itself clears its slot: each slot is read when
    // its turn comes.
    for (TLiveDialog kind : kDetachOrder)
        if (ILiveDialog* dialog = LiveDialog(kind)) dialog->DocumentClosing(&document);
    if (IFormChart* chart = FormChart()) chart->DocumentClosing(&document);
    if (IFormAnnotate* editor = FormAnnotate()) editor->DocumentClosed(&document);
    if (IFormGUIMain* camera = FormGUIMain()) camera->ForgetCalibrationImage(&document);
    if (IFormPreproc* preproc = FormPreproc()) preproc->DocumentClosing(&document);
    if (IFormAppMacro* appMacro = FormAppMacro()) appMacro->DocumentClosing(&document);
}

} // namespace ov
