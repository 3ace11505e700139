#pragma once

#include "atlas/IFormSurvey.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

class TBinaryDownload;

// "Survey download": fetches a digitised-sky-survey picture of a field from
// the SkyView service through the main window's download object, which
// opens it as a new image when it has arrived. One modeless window, made by
// the survey command on first use and kept; its values live in the survey
// options.
//
//   TFormSurvey* survey = vcl::CreateForm<TFormSurvey>(download);  // SetFormSurvey(survey)
//   survey->Show();
class TFormSurvey : public vcl::TForm, public IFormSurvey
{
public:
    explicit TFormSurvey(TBinaryDownload& download, QWidget* parent = nullptr);
    ~TFormSurvey() override;

    TQKLang QKLang1{this};
    vcl::TGroupBox GroupImage{this};
    vcl::TLabel LabCoords{&GroupImage};
    vcl::TEdit EdCoords{&GroupImage};
    vcl::TButton ButImage{&GroupImage};
    vcl::TButton ButAtlas{&GroupImage};
    vcl::TLabel LabField{&GroupImage};
    TNumEdit EdField{&GroupImage};
    vcl::TLabel LabSize{&GroupImage};
    TNumEdit EdSizeX{&GroupImage};
    vcl::TLabel LabX{&GroupImage};
    TNumEdit EdSizeY{&GroupImage};
    vcl::TLabel LabSurvey{&GroupImage};
    vcl::TComboBox CBSurvey{&GroupImage};
    vcl::TLabel LabFormat{&GroupImage};
    vcl::TComboBox CBFormat{&GroupImage};
    vcl::TButton ButDownload{this};
    vcl::TButton ButStop{this};
    vcl::TButton ButHelp{this};
    vcl::TButton ButClose{this};

    void LoadFromOptions();
    void SaveToOptions();

    // ---- IFormSurvey ----
    void Show() override;

    // The handlers, public for the tests that press them.
    void ButImageClick();
    void ButDownloadClick();

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    TBinaryDownload& download_;
};

// Lets the survey command make the window, on the main window's download
// object (FormSurveyMaker).
void InstallSurveyWindow();

} // namespace ov
