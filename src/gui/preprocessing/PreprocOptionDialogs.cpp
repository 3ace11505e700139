#include "preprocessing/PreprocOptionDialogs.h"

#include "imaging/fDemosaic.h"
#include "vcl/FormRegistry.h"

namespace ov {

bool ShowPreprocDemosaicDialog(const std::string& sampleFile, QWidget* owner)
{
    // The program makes the dialog once at start; without it there is nothing to ask.
    TFormDemosaic* form = vcl::FindForm<TFormDemosaic>();
    if (form == nullptr) return false;
    form->PreprocFileName = sampleFile;
    return form->Execute(nullptr, owner, TFormDemosaic::kModePreprocessing) == vcl::mrOk;
}

} // namespace ov
