#pragma once

#include "documents/view/ImaPanel.h"
#include "imaging/DemosaicPreview.h"
#include "imaging/DemosaicSettings.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/FileDialogParams.h"
#include "vcl/TComboBox.h"
#include "vcl/TDrawGrid.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;
class TDemosaicOptions;

// The demosaic dialog ("RGB Demosaic"): the program's demosaic settings with
// a live preview of the document's raw frame at half size. It is made once
// and shown modally whenever the settings are wanted; its controls show the
// settings object it was made with (the program's own, DemosaicSettings) and
// every change goes into that object, which the demosaic command,
// preprocessing and the camera window then use.
//
//   TFormDemosaic* form = FindForm<TFormDemosaic>();
//   if (form->Execute(document, mainWindow, TFormDemosaic::kModeMenu) == vcl::mrOk)
//       DemosaicSettings().RunAll(result, frame, false, false, nullptr);
//
// Modes: 0 the menu's command, 1 preprocessing (with a frame to offer in
// PreprocFileName), 2 the filter manager recording an operation. A cancelled
// dialog leaves the settings as they were before it was shown.
class TFormDemosaic : public vcl::TForm
{
public:
    static constexpr int32_t kModeMenu = 0;
    static constexpr int32_t kModePreprocessing = 1;
    static constexpr int32_t kModeRecording = 2;
    static constexpr int32_t kHelpTopic = 925;

    explicit TFormDemosaic(QWidget* parent = nullptr, TDemosaicSettings& settings = DemosaicSettings());
    ~TFormDemosaic() override;

    TImaPanel* ImPanel;
    QWidget PanelSide{this};
    TXMButton ButOff1{&PanelSide};
    TXMButton ButOff2{&PanelSide};
    TXMButton ButOff3{&PanelSide};
    TXMButton ButOff4{&PanelSide};
    vcl::TLabel LabOff1{&PanelSide};
    vcl::TLabel LabOff2{&PanelSide};
    vcl::TLabel LabOff3{&PanelSide};
    vcl::TLabel LabOff4{&PanelSide};
    vcl::TDrawGrid DG1{&PanelSide};
    vcl::TDrawGrid DG2{&PanelSide};
    vcl::TLabel LabXT1{&PanelSide};
    vcl::TLabel LabXT2{&PanelSide};
    vcl::TLabel LabLayout{&PanelSide};
    vcl::TComboBox CBXTrans{&PanelSide};
    vcl::TLabel LabAlgorithm{&PanelSide};
    vcl::TComboBox CBDemosaicAlgorithm{&PanelSide};
    vcl::TLabel LabHot{&PanelSide};
    TNumEdit EdHotPixels{&PanelSide};
    TMyChkBox CBHotPreview{&PanelSide};
    vcl::TLabel LabSaturation{&PanelSide};
    TNumEdit EdSaturation{&PanelSide};
    vcl::TLabel LabWB{&PanelSide};
    vcl::TComboBox CBWBAlgorithm{&PanelSide};
    TNumEdit EdR{&PanelSide};
    TNumEdit EdG{&PanelSide};
    TNumEdit EdB{&PanelSide};
    vcl::TLabel LabBias{&PanelSide};
    vcl::TComboBox CBBiasAlgorithm{&PanelSide};
    TNumEdit EdBiasR{&PanelSide};
    TNumEdit EdBiasG{&PanelSide};
    TNumEdit EdBiasB{&PanelSide};
    TMyChkBox CBColorBalance{&PanelSide};
    TMyChkBox CBColorCurves{&PanelSide};
    TMyChkBox CBColorFringes{&PanelSide};
    TXMButton ButOpenPreproc{&PanelSide};
    TXMButton ButOpenConfig{&PanelSide};
    TXMButton ButSaveConfig{&PanelSide};
    TXMButton ButOK{&PanelSide};
    TXMButton ButCancel{&PanelSide};
    TXMButton ButHelp{&PanelSide};
    TQKLang QKLang1{this};
    // The setup-file dialogs; they keep the last name and filter.
    vcl::TFileDialogParams OpenDlgDms;
    vcl::TFileDialogParams SaveDlgDms;

    // The frame preprocessing offers to open for the preview (mode 1).
    std::string PreprocFileName;

    // Prepares the dialog on Document (none: the settings alone) and shows
    // it modally, centred on Owner; the settings go back to what they were
    // unless it ends with OK.
    vcl::TModalResult Execute(TAstroDocument* document, QWidget* owner, int32_t mode);
    // Shown without a document to choose the settings of a recorded
    // operation; true when cancelled.
    bool ExecuteForOptions(QWidget* owner);
    // The open-button, the frame's cell levels, phase and scores, the
    // preview at half the frame's size, the form's width and place, the
    // layout's controls.
    void Prepare(TAstroDocument* document, QWidget* owner, int32_t mode);
    // The frame (repaired when the preview shows the repair) through the
    // chain into the preview, which is drawn; nothing without a document.
    void UpdatePreview(bool resetStretch);
    // The four pattern scores and the X-Trans labels in their colours.
    void ShowPatternScores();

    // The settings shown; the program's own unless the form was made with
    // others.
    TDemosaicSettings& Settings() const { return settings_; }
    const TDemosaicPreview& Preview() const { return preview_; }
    TAstroDocument* Document() const { return document_; }

    // What the program's other parts ask of the dialog, forwarded to the
    // settings (DemosaicSettings.h).
    static int32_t PatternIndexFromCode(int32_t code)
    {
        return TDemosaicSettings::PatternIndexFromCode(code);
    }
    int32_t PatternIndex() const { return settings_.PatternIndex(); }
    int32_t AlgorithmIndex() const { return settings_.AlgorithmIndex(); }
    int32_t WBModeIndex() const { return settings_.WBModeIndex(); }
    int32_t BiasModeIndex() const { return settings_.BiasModeIndex(); }
    std::array<double, 7> GetSettings() const { return settings_.GetSettings(); }
    std::string SettingsText() const { return settings_.SettingsText(); }
    int32_t ResultZoom(int32_t documentWidth) const { return settings_.ResultZoom(documentWidth); }
    void RunDemosaic(TAImage& output, const TBWImage& frame) const { settings_.RunDemosaic(output, frame); }
    void RunAll(TAImage& output, const TBWImage& frame, bool stretch, bool writeBack, TAImage* flat)
    {
        settings_.RunAll(output, frame, stretch, writeBack, flat);
    }
    void DemosaicInPlace(TAImage& image) { settings_.DemosaicInPlace(image); }
    void StoreOptions(TDemosaicOptions& options) const { settings_.StoreOptions(options); }
    // The settings' ApplySettings, then the controls show them.
    void ApplySettings(const TDemosaicOptions& options);

    // The mouse wheel: Delta > 0 for a forward turn.
    void FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled);

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();

    void ButOffClick(vcl::TComponent* sender);
    void CBDemosaicAlgorithmChange();
    void CBWBAlgorithmChange();
    void CBBiasAlgorithmChange();
    void EdRChange(TNumEdit& edit, int32_t channel);
    void EdBiasRChange(TNumEdit& edit, int32_t channel);
    // The user chose the layout.
    void CBXTransChange();
    void ButOKClick();
    void ButSaveConfigClick();
    void ButOpenConfigClick();
    void ButOpenPreprocClick();

    // Every control from the settings, then their colours and the layout's
    // controls; no change handler acts meanwhile.
    void ShowSettings();
    void ShowPatternButtons();
    void ShowScales();
    void ShowBiases();
    // The multiplier and bias edits in dark blue while their mode is
    // "User defined".
    void UpdateColors();
    // The controls that algorithms 4..7 ignore in the button-face colour.
    void UpdateControlsForAlgorithm();
    // The Bayer or the X-Trans controls.
    void ShowLayoutControls();
    void DrawPreview();
    // One display step (PageUp +1, PageDown -1) of the black level (Black)
    // or of the white level.
    void StepDisplay(int32_t step, bool black);
    bool NumEditFocused() const;
    void CenterOnOwner();

    TDemosaicSettings& settings_;
    TDemosaicPreview preview_;
    TAstroDocument* document_ = nullptr;
    // The document ButOpenPreproc opened, closed with the dialog.
    TAstroDocument* openedDocument_ = nullptr;
    QPointer<QWidget> owner_;
    int32_t savedWidth_ = -1;
    // Set while the controls are filled from the settings.
    bool updating_ = false;
};

// Has the demosaic command and recorded operations reach the program's one
// dialog (vcl::TFormFactory<IFormDemosaic>).
void InstallDemosaicDialog();

} // namespace ov
