/*
 * Declares the controls of the unsharp mask window together with the engine they drive. The small
 * handlers add nothing but the parameter index before calling the shared track and edit code of
 * the base class.
 */
#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/UMaskEngine.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The unsharp mask dialog ("Unsharp mask"): sigma, coefficient and adaptive.
class TFormUMask : public TLiveFilterForm
{
public:
    explicit TFormUMask(QWidget* parent = nullptr);

    vcl::TLabel LabSigma{&GroupBox1};
    TMXTrack TbSigma{&GroupBox1};
    TNumEdit EdSigma{&GroupBox1};
    vcl::TLabel LabCoeff{&GroupBox1};
    TMXTrack TbC{&GroupBox1};
    TNumEdit EdCoeff{&GroupBox1};
    vcl::TLabel LabAdapt{&GroupBox1};
    TMXTrack TbAdapt{&GroupBox1};
    TNumEdit EdAdapt{&GroupBox1};

    void TbSigmaChange() { TrackChange(TUMaskEngine::kSigma); }
    void EdSigmaChange(vcl::TComponent* sender) { EditChange(TUMaskEngine::kSigma, sender); }
    void TbCChange() { TrackChange(TUMaskEngine::kCoefficient); }
    void EdCoeffChange(vcl::TComponent* sender) { EditChange(TUMaskEngine::kCoefficient, sender); }
    void TbAdaptChange() { TrackChange(TUMaskEngine::kAdaptive); }
    void EdAdaptChange(vcl::TComponent* sender) { EditChange(TUMaskEngine::kAdaptive, sender); }

    // Declared after the controls, so it is constructed once they exist and destroyed before them.
    // The base class part goes later still and must not use the engine in its destructor.
    TUMaskEngine Engine{this, *this};

protected:
    // Fine spin steps for small sigmas.
    void EditFollowUp(int32_t index) override;
};

} // namespace ov
