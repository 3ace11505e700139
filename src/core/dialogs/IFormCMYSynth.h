#pragma once

#include "dialogs/CmySynthSettings.h"
#include "vcl/ModalResult.h"

#include <string>

namespace ov {

class TAImage;
class TAstroDocument;
class TBWImage;

// The "CMY demosaic" dialog as the command and preprocessing reach it (made
// once through vcl::TFormFactory<IFormCMYSynth>). Preprocessing without a
// window reads the same settings from the control-state store
// (TCmySynthSettings::LoadFromStore).
class IFormCMYSynth
{
public:
    virtual ~IFormCMYSynth() = default;

    // Measures the document's cell levels (none: the grid stays empty) and
    // shows the dialog modally.
    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
    virtual const TCmySynthSettings& Settings() const = 0;
    void CCDSynthesis(TAImage& dest, const TBWImage& source) const
    {
        ov::CCDSynthesis(Settings(), dest, source);
    }
    std::string GetSettingsText() const { return GetCmySettingsText(Settings()); }
};

} // namespace ov
