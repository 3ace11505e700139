#include "app/commands/TOVMasterModalCommand.h"
#include "dialogs/IFormDefMacro.h"
#include "documents/DocumentResolution.h"
#include "vcl/FormFactory.h"

namespace ov {

void TOVMasterModalCommand::DefineMacro()
{
    IFormDefMacro* form = vcl::TFormFactory<IFormDefMacro>::Ensure();
    if (form == nullptr) return;
    // Made for one use: released also when the dialog raised.
    struct TReleaseDefiner
    {
        ~TReleaseDefiner() { vcl::TFormFactory<IFormDefMacro>::Release(); }
    } release;
    form->Execute(ActiveDocument());
}

} // namespace ov
