#pragma once

#include "astrometry/IFormFindCenter.h"
#include "ui/TNumEdit.h"
#include "vcl/FileDialogParams.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <string>
#include <utility>
#include <vector>

namespace ov {

class TPlateSolveOptions;

// "Plate solve": where to search (a centre typed as coordinates or an object
// name, and the size of the region), what the image is like (field and its
// tolerance, flip, pixel ratio, rotation, meridian flips) and how to search
// (reference stars, threads). One instance lives for the run; the
// plate-solve command shows it (or only prepares it, SetCentre) and reads
// Values. OK keeps only the threads and the centre text in the options;
// "Save parameters" stores the rest.
class TFormFindCenter : public vcl::TForm, public IFormFindCenter
{
public:
    static constexpr int32_t kHelpTopic = 730;

    explicit TFormFindCenter(QWidget* parent = nullptr);

    vcl::TComboBox CBObject{this, vcl::csDropDown};
    vcl::TLabel LabCoords{this};
    vcl::TButton ButCurrent{this};
    vcl::TLabel LabSize{this};
    TNumEdit EdSizeRA{this};
    TNumEdit EdSizeDe{this};
    vcl::TButton ButSize3{this};
    vcl::TButton ButSize10{this};
    vcl::TButton ButSize30{this};
    vcl::TButton ButSize60{this};
    vcl::TLabel LabField{this};
    TNumEdit EdFieldX{this};
    vcl::TLabel LabError{this};
    TNumEdit EdErrorPerc{this};
    vcl::TButton ButSetLast{this};
    vcl::TButton ButEstimate{this};
    vcl::TComboBox CBFlippedMode{this};
    vcl::TGroupBox GBOptions{this};
    vcl::TLabel LabMinStars{&GBOptions};
    TNumEdit EdMinStars{&GBOptions};
    vcl::TLabel LabCores{&GBOptions};
    TNumEdit EdCores{&GBOptions};
    vcl::TLabel LabMaxRot{&GBOptions};
    TNumEdit EdMaxRot{&GBOptions};
    vcl::TLabel LabPixelRatio{&GBOptions};
    TNumEdit EdPixelRatio{&GBOptions};
    vcl::TCheckBox CBMeridian{&GBOptions};
    vcl::TCheckBox CBManualStars{&GBOptions};
    vcl::TButton ButSaveParams{this};
    vcl::TButton ButSaveFile{this};
    vcl::TButton ButOpenFile{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButCancel{this};
    vcl::TButton ButHelp{this};
    vcl::TFileDialogParams OpenDialog;
    vcl::TFileDialogParams SaveDialog;

    // The target coordinates of the active image (degrees).
    double ImageRA = 0.0;
    double ImageDec = 0.0;
    // The first showing loads the options.
    bool WasShown = false;

    // IFormFindCenter
    TFindCenterValues Values() const override;
    std::string ParametersText() const override;
    void SetCentre(double ra, double dec) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }

    // The controls from plate-solve options (clamped into their ranges) and
    // back.
    void LoadOptions(const TPlateSolveOptions& options);
    void SaveOptions(TPlateSolveOptions& options) const;
    // Reads the object text into CentreRA and CentreDec and the label.
    void ResolveObject();
    void UpdateLastFieldButton();

    void ButOkClick();
    void ButSaveParamsClick();
    void ButSaveFileClick();
    void ButOpenFileClick();
    void ButEstimateClick();
    void ButCurrentClick();
    void ButSetLastClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What every showing does (the first one loads the options).
    void PrepareShow();
    // Any change of a stored parameter.
    void ParameterChanged();
    void UpdateTints();
    void SetSizes(double degrees);
    // The number edits whose limits may change what is typed, with the
    // name a note gives each.
    std::vector<std::pair<TNumEdit*, QString>> LimitedEdits();

    // What the limits changed since the dialog was shown or OK last said
    // it, in words.
    std::vector<std::string> limitNotes_;
    // Change handlers act only once the controls hold their values.
    bool ready_ = false;
};

// Installs the plate-solve dialog for the plate-solve commands.
void InstallFormFindCenter();

} // namespace ov
