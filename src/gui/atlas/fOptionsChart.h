#pragma once

#include "atlas/OptionsChartRules.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <functional>

namespace ov {

// "Star atlas": the settings of the star atlas on two tabs, the objects
// shown and the look of stars, overlaid images and labels ("Options"), the
// two star catalogues with their folders and magnitude windows and the
// minor-planet files ("Catalogs"). Made once at start with the other shared
// dialogs and shown modally from the atlas's options button and the main
// menu. The controls edit copies: OK writes them into the options and
// brings the atlas up to date (new providers only when a choice, a band, a
// folder that counts or "Uncertain objects" changed); Cancel loads them
// again; "Preview" shows the display settings on the atlas without keeping
// them.
//
//   FormOptionsChart()->ShowModal();
class TFormOptionsChart : public vcl::TForm
{
public:
    explicit TFormOptionsChart(QWidget* parent = nullptr);
    ~TFormOptionsChart() override;

    TQKLang QKLang1{this};
    TPageControl PCOptions{this};
    QWidget TabOpt;
    QWidget TabCat;
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TXMButton ButDefault{this};

    // ---- "Options" ----
    vcl::TGroupBox GBShow{&TabOpt};
    TMyChkBox CBShowGAL{&GBShow};
    TMyChkBox CBShowGC{&GBShow};
    TMyChkBox CBShowOC{&GBShow};
    TMyChkBox CBShowPN{&GBShow};
    TMyChkBox CBShowNEB{&GBShow};
    TMyChkBox CBShowUN{&GBShow};
    TMyChkBox CBShowAsteroids{&GBShow};
    TMyChkBox CBShowComets{&GBShow};
    vcl::TGroupBox GBCoordinates{&TabOpt};
    TMyRadButton RBCoordHMS{&GBCoordinates};
    TMyRadButton RBCoordDegrees{&GBCoordinates};
    vcl::TGroupBox GBStars{&TabOpt};
    TMyChkBox CBStarsBayer{&GBStars};
    TMyChkBox CBStarsColor{&GBStars};
    vcl::TLabel LabSaturation{&GBStars};
    TNumEdit EdStarsSaturation{&GBStars};
    vcl::TLabel LabHalo{&GBStars};
    TNumEdit EdStarsHalo{&GBStars};
    TMyChkBox CBVariableStars{&GBStars};
    vcl::TGroupBox GBImages{&TabOpt};
    vcl::TEdit EdImagesColor{&GBImages};
    TXMButton ButImagesColor{&GBImages};
    TNumEdit EdImagesOpacity{&GBImages};
    vcl::TEdit EdBlinkColor{&GBImages};
    TXMButton ButBlinkColor{&GBImages};
    TNumEdit EdBlinkOpacity{&GBImages};
    TNumEdit EdBlinkFrequency{&GBImages};
    TMyChkBox CBImageColorOnColor{&GBImages};
    vcl::TGroupBox GBObs{&TabOpt};
    vcl::TLabel LabName{&GBObs};
    vcl::TLabel LabLon{&GBObs};
    TXMButton ButSetupObs{&GBObs};
    TXMButton ButOpenObs{&GBObs};
    vcl::TGroupBox GBDeep{&TabOpt};
    TMyChkBox CBCatPGC{&GBDeep};
    TMyChkBox CBCatPK{&GBDeep};
    TMyChkBox CBCatSharpless{&GBDeep};
    vcl::TGroupBox GBNGC{&TabOpt};
    TMyRadButton RBCatOpen{&GBNGC};
    TMyRadButton RBCatOV{&GBNGC};
    // Which table answers when "OpenNGC" is chosen but not installed.
    vcl::TLabel LabNGCInUse{&GBNGC};
    vcl::TGroupBox GBFont{&TabOpt};
    vcl::TComboBox CBFontName{&GBFont};
    TNumEdit EdFontSize{&GBFont};
    TXMButton ButFontB{&GBFont};
    TXMButton ButFontI{&GBFont};
    TXMButton ButFontO{&GBFont};
    TXMButton ButPreview{&TabOpt};

    // ---- "Catalogs" ----
    vcl::TGroupBox GBCat1{&TabCat};
    vcl::TComboBox CBCat1{&GBCat1};
    vcl::TLabel LabDir1{&GBCat1};
    vcl::TEdit EdCatDir1{&GBCat1};
    TXMButton ButBrowseFolder{&GBCat1};
    vcl::TLabel LabMag1{&GBCat1};
    TNumEdit EDMagMin1{&GBCat1};
    TNumEdit EDMagMax1{&GBCat1};
    vcl::TComboBox CBMagBand1{&GBCat1};
    vcl::TLabel LabMotion1{&GBCat1};
    TNumEdit EDMotion1{&GBCat1};
    vcl::TLabel LabFOV1{&GBCat1};
    TNumEdit EdSwitchFOV1{&GBCat1};
    TMyChkBox CBNonStar1{&GBCat1};
    vcl::TGroupBox GBCat2{&TabCat};
    vcl::TComboBox CBCat2{&GBCat2};
    vcl::TLabel LabDir2{&GBCat2};
    vcl::TEdit EdCatDir2{&GBCat2};
    TXMButton ButCat2{&GBCat2};
    vcl::TLabel LabMag2{&GBCat2};
    TNumEdit EDMagMin2{&GBCat2};
    TNumEdit EDMagMax2{&GBCat2};
    vcl::TComboBox CBMagBand2{&GBCat2};
    vcl::TLabel LabMotion2{&GBCat2};
    TNumEdit EDMotion2{&GBCat2};
    vcl::TLabel LabFOV2{&GBCat2};
    TNumEdit EdSwitchFOV2{&GBCat2};
    TMyChkBox CBNonStar2{&GBCat2};
    vcl::TGroupBox GBMinorPlanets{&TabCat};
    vcl::TLabel LabMPCOrb{&GBMinorPlanets};
    vcl::TEdit EdMPCOrbDir{&GBMinorPlanets};
    TXMButton ButCatMP{&GBMinorPlanets};
    TMyRadButton RBCometEls{&GBMinorPlanets};
    TMyRadButton RBCometSoft{&GBMinorPlanets};
    vcl::TGroupBox GBNameFormat{&GBMinorPlanets};
    TMyRadButton RBMPNCode{&GBNameFormat};
    TMyRadButton RBMPNName{&GBNameFormat};
    TMyRadButton RBMPNCodeName{&GBNameFormat};
    TMyChkBox CBMPNPacked{&GBMinorPlanets};
    vcl::TLabel LabExtraMag{&GBMinorPlanets};
    TNumEdit EdMPExtraMag{&GBMinorPlanets};
    vcl::TGroupBox GBCite{&TabCat};
    TXMButton ButCite{&GBCite};

    // The flags and remembered choices of the showing.
    TOptionsChartState State;
    // The atlas window's services for tests, null while there is none.
    // Empty: the atlas window's own, looked up at each use.
    std::function<IOptionsChartTarget*()> AtlasTarget;

    // The catalogue choices and folders the controls show.
    TOptionsChartChoice Choice() const;
    void LoadFromOptions();
    void SaveToOptions();
    void SaveDisplayToOptions();
    void LoadAndDefaultFolders();
    void UpdateEnabling();
    void ShowSite();

    // Handlers, public for the tests that press them. Sender null: a
    // refresh; the list itself: the user's choice when it has the focus.
    void CBCat1Change(vcl::TComponent* sender);
    void CBCat2Change(vcl::TComponent* sender);
    void EdCatDir1Change(vcl::TComponent* sender);
    void ButBrowseFolderClick(vcl::TComponent* sender);
    void CBStarsColorClick();
    void CBMPNPackedClick();
    void ButOpenObsClick();
    void ButSetupObsClick();
    void ButImagesColorClick();
    void ButBlinkColorClick();
    void ButDefaultClick();
    void ButPreviewClick();
    void ButOkClick();
    void ButCaClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void BuildOptionsTab();
    void BuildCatalogsTab();
    void WireHandlers();
    void CatalogChange(int32_t list, vcl::TComponent* sender);
    // The controls from the options again; the atlas redrawn or recentred
    // when a preview or a new site showed on it.
    void CancelEdits();
    // Act on the atlas window's services; nothing while there is no atlas.
    void WithAtlas(const std::function<void(IOptionsChartTarget&)>& act);
    void ValuesToControls(const TOptionsChartValues& values);
    void ShowNGCInUse();
    void ControlsToValues(TOptionsChartValues& values);
    void DisplayControlsToOptions(TAtlasOptions& atlas);
};

// The dialog made at start; null before and after.
TFormOptionsChart* FormOptionsChart();

} // namespace ov
