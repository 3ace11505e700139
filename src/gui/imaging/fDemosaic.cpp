/*
 * Runs the dialog in which the user chooses how a raw sensor frame becomes a colour picture, with
 * a live preview when a document is given. Control handlers write each choice into settings_, then
 * UpdatePreview recomputes preview_ from the document and the same settings_, and the panel paints
 * the resulting bitmap. In the other direction ShowSettings copies settings_ into the controls,
 * with updating_ raised so that the handlers ignore changes the program makes. Execute keeps the
 * choice on OK and restores the earlier one on any other result. Unshown code reaches all this
 * through TDemosaicDialogLink, which InstallDemosaicDialog registers.
 */
#include "imaging/fDemosaic.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormDemosaic.h"
#include "documents/uAstroDoc.h"
#include "documents/view/Dragger.h"
#include "imaging/Demosaic.h"
#include "imaging/WhiteBalance.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

namespace ov {

namespace {

// The side panel holding every control; the form is three of them wide with
// a document, two at least, and one without.
constexpr int32_t kSidePanelWidth = 236;
constexpr int32_t kFormHeight = 596;
constexpr int32_t kPatternGlyphSide = 18;
// The multiplier and bias edits in "User defined": dark blue.
constexpr vcl::TColor kUserDefinedColor = 0xA00000;
constexpr const char* kSetupFilter = "Demosaic setup, *.txt|*.txt|All files, *.*|*.*";

// Repeats one grey level in all three colour bytes, so 0x80 becomes 0x808080. The level has to lie
// in 0..255, or it would spill into the neighbouring byte.
vcl::TColor GreyColor(int32_t grey)
{
    return static_cast<vcl::TColor>(grey) * 0x010101u;
}

// The 2 x 2 cell of a Bayer pattern as a button glyph, the first stored row
// at the bottom as the viewport shows it; the frame round it takes the
// top-left pixel's colour, which the button makes transparent.
vcl::TBitmap PatternGlyph(int32_t pattern)
{
    constexpr uint32_t transparent = 0xFF00FF, red = 0xE02020, green = 0x20B020, blue = 0x3050F0;
    const TBayerPattern p = TBayerPattern::FromIndex(pattern);
    vcl::TBitmap glyph(kPatternGlyphSide, kPatternGlyphSide, vcl::TPixelFormat::pf32bit);
    // Each cell of the pattern covers 9 x 9 of the 18 x 18 pixels, less the one-pixel frame.
    const int32_t half = kPatternGlyphSide / 2;
    for (int32_t y = 0; y < kPatternGlyphSide; ++y) {
        uint32_t* row = glyph.Pixels32FromBottom(y);
        for (int32_t x = 0; x < kPatternGlyphSide; ++x) {
            const bool border = x == 0 || y == 0 || x == kPatternGlyphSide - 1 || y == kPatternGlyphSide - 1;
            const int32_t cellRow = y < half ? 0 : 1, cellColumn = x < half ? 0 : 1;
            // Green is the default, red overrides it in its own cell, and blue takes the cell that
            // differs in both row and column. With red at row 0, column 0, blue is at row 1,
            // column 1 and the other two stay green.
            uint32_t colour = green;
            if (cellRow == p.RedRow && cellColumn == p.RedColumn) colour = red;
            if (cellRow != p.RedRow && cellColumn != p.RedColumn) colour = blue;
            row[x] = border ? transparent : colour;
        }
    }
    return glyph;
}

void AddItems(vcl::TComboBox& combo, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        combo.AddItem(item);
}

void SetEditRange(TNumEdit& edit, double maximum, double increment)
{
    edit.MinValue = 0.0;
    edit.MaxValue = maximum;
    edit.Increment = increment;
}

// The core's view of the dialog. The program makes the dialog once at start
// and preprocessing finds it by type, so this only forwards to that one (or,
// where nothing made it, to one of its own) and never holds a second set of
// choices.
class TDemosaicDialogLink final : public IFormDemosaic
{
public:
    vcl::TModalResult ExecuteForOptions() override
    {
        // The form's method returns true when the dialog was not confirmed, hence the seemingly
        // reversed results.
        return Form().ExecuteForOptions(vcl::ApplicationMainWindow()) ? vcl::mrCancel : vcl::mrOk;
    }
    std::array<double, 7> GetSettings() const override { return Form().GetSettings(); }
    vcl::TModalResult Execute(TAstroDocument* document) override
    {
        return Form().Execute(document, vcl::ApplicationMainWindow(), TFormDemosaic::kModeMenu);
    }
    TDemosaicSettings& Settings() override { return Form().Settings(); }
    void CopyPreviewLevels(TAImage& result) const override { Form().Preview().Image.CopyLevelsTo(result); }

private:
    TFormDemosaic& Form() const
    {
        // The search by type can also find the dialog made below, so that one is excluded here. A
        // dialog made elsewhere is preferred even after own_ exists.
        if (TFormDemosaic* shared = vcl::FindForm<TFormDemosaic>(); shared != nullptr && shared != own_.get())
            return *shared;
        // Made on first need and kept, so later calls see the same choices. The member is mutable
        // because the const getters may be the first to need it.
        if (!own_) own_.reset(vcl::CreateForm<TFormDemosaic>(nullptr));
        return *own_;
    }

    mutable std::unique_ptr<TFormDemosaic> own_;
};

} // namespace

// settings_ and preview_ refer to the same settings object, which must outlive the form. That
// sharing lets a preview use a new choice without any copying. The panel is a child of the form,
// and Qt deletes it along with its parent.
TFormDemosaic::TFormDemosaic(QWidget* parent, TDemosaicSettings& settings)
    : TForm(parent), ImPanel(new TImaPanel(this)), settings_(settings), preview_(settings)
{
    KeyPreview = true;
    HelpContext = kHelpTopic;
    SetCaption("RGB Demosaic");
    resize(3 * kSidePanelWidth, kFormHeight);
    BuildControls();
    ConnectHandlers();
}

TFormDemosaic::~TFormDemosaic() = default;

void TFormDemosaic::BuildControls()
{
    PanelSide.resize(kSidePanelWidth, kFormHeight);
    TXMButton* patterns[4] = {&ButOff1, &ButOff2, &ButOff3, &ButOff4};
    vcl::TLabel* scores[4] = {&LabOff1, &LabOff2, &LabOff3, &LabOff4};
    for (int32_t i = 0; i < 4; ++i) {
        // Tags count from 1 while pattern indices count from 0; ButOffClick subtracts the 1 again.
        patterns[i]->Tag = i + 1;
        patterns[i]->setGeometry(8, 8 + 28 * i, 34, 26);
        patterns[i]->SetBitmap(PatternGlyph(i));
        // A click on a pattern leaves the keyboard focus where it was.
        patterns[i]->setFocusPolicy(Qt::NoFocus);
        scores[i]->setGeometry(48, 13 + 28 * i, 44, 16);
    }
    // These labels share the place of the first two score labels, and the two grids below share
    // theirs. ShowLayoutControls makes just one set visible.
    LabXT1.setGeometry(48, 13, 80, 16);
    LabXT2.setGeometry(48, 41, 80, 16);
    LabXT1.SetText("Placement 1");
    LabXT2.SetText("Placement 2");
    DG1.setGeometry(150, 8, 58, 58);
    DG1.ColCount = 2;
    DG1.RowCount = 2;
    DG2.setGeometry(150, 8, 58, 58);
    DG2.ColCount = 3;
    DG2.RowCount = 3;

    LabLayout.setGeometry(8, 126, 80, 20);
    LabLayout.SetText("Sensor");
    CBXTrans.setGeometry(96, 124, 132, 24);
    AddItems(CBXTrans, {"Bayer", "X-Trans"});
    LabAlgorithm.setGeometry(8, 154, 80, 20);
    LabAlgorithm.SetText("Algorithm");
    CBDemosaicAlgorithm.setGeometry(96, 152, 132, 24);
    // The position in each list is the index that settings_ takes and returns, so the order of the
    // items must stay in step with the settings code.
    AddItems(CBDemosaicAlgorithm,
             {"Binning 2x2", "Bilinear 1x1", "Two gradients 1x1", "Four gradients 1x1", "Green channel 2x2",
              "Red channel 2x2", "Blue channel 2x2", "Grayscale 2x2"});

    LabHot.setGeometry(8, 186, 86, 20);
    EdHotPixels.setGeometry(96, 184, 64, 24);
    SetEditRange(EdHotPixels, kDemosaicPercentMax, 10.0);
    CBHotPreview.setGeometry(166, 186, 66, 20);
    CBHotPreview.SetText("Preview");
    LabSaturation.setGeometry(8, 214, 86, 20);
    LabSaturation.SetText("Saturation %");
    EdSaturation.setGeometry(96, 212, 64, 24);
    SetEditRange(EdSaturation, kDemosaicPercentMax, 2.0);

    LabWB.setGeometry(8, 246, 86, 20);
    LabWB.SetText("White balance");
    CBWBAlgorithm.setGeometry(96, 244, 132, 24);
    AddItems(CBWBAlgorithm, {"Average", "Adaptive", "Histogram", "White point", "None", "User defined"});
    TNumEdit* scales[3] = {&EdR, &EdG, &EdB};
    TNumEdit* biases[3] = {&EdBiasR, &EdBiasG, &EdBiasB};
    // The columns start at 8, 82 and 156, in the order red, green, blue. The column number doubles
    // as the channel index in ConnectHandlers.
    for (int32_t c = 0; c < 3; ++c) {
        scales[c]->setGeometry(8 + 74 * c, 272, 70, 24);
        SetEditRange(*scales[c], kDemosaicScaleMax, 0.01);
        scales[c]->SetDecimals(3);
        biases[c]->setGeometry(8 + 74 * c, 332, 70, 24);
        biases[c]->Increment = 10.0;
    }
    LabBias.setGeometry(8, 306, 86, 20);
    LabBias.SetText("Bias");
    CBBiasAlgorithm.setGeometry(96, 304, 132, 24);
    AddItems(CBBiasAlgorithm, {"RGB", "Sky background", "Average", "Minimum", "None", "User defined"});

    CBColorBalance.setGeometry(8, 368, 220, 20);
    CBColorBalance.SetText("Color balance");
    CBColorCurves.setGeometry(8, 390, 220, 20);
    CBColorCurves.SetText("Color curves");
    CBColorFringes.setGeometry(8, 412, 220, 20);
    CBColorFringes.SetText("Reduce color fringes");

    ButOpenPreproc.setGeometry(8, 446, 220, 26);
    ButOpenConfig.setGeometry(8, 478, 108, 26);
    ButOpenConfig.SetText("Open setup");
    ButSaveConfig.setGeometry(120, 478, 108, 26);
    ButSaveConfig.SetText("Save setup");

    ButOK.setGeometry(8, 556, 90, 28);
    ButOK.SetText("OK");
    ButOK.SetBitmapKind(TBitmapKind::bkOk);
    ButOK.ModalResult = vcl::mrOk;
    ButOK.SetDefault(true);
    ButCancel.setGeometry(102, 556, 90, 28);
    ButCancel.SetText("Cancel");
    ButCancel.SetBitmapKind(TBitmapKind::bkCancel);
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    ButHelp.setGeometry(196, 556, 32, 28);
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
}

void TFormDemosaic::ConnectHandlers()
{
    for (TXMButton* button : {&ButOff1, &ButOff2, &ButOff3, &ButOff4})
        button->OnClick = [this](vcl::TComponent* sender) { ButOffClick(sender); };
    CBDemosaicAlgorithm.OnChange = [this](vcl::TComponent*) { CBDemosaicAlgorithmChange(); };
    CBWBAlgorithm.OnChange = [this](vcl::TComponent*) { CBWBAlgorithmChange(); };
    CBBiasAlgorithm.OnChange = [this](vcl::TComponent*) { CBBiasAlgorithmChange(); };
    CBXTrans.OnChange = [this](vcl::TComponent*) { CBXTransChange(); };
    TNumEdit* scales[3] = {&EdR, &EdG, &EdB};
    TNumEdit* biases[3] = {&EdBiasR, &EdBiasG, &EdBiasB};
    for (int32_t c = 0; c < 3; ++c) {
        // The edit and its channel are captured by value, since the loop variables and the local
        // arrays are gone when the handler runs.
        scales[c]->OnChange = [this, edit = scales[c], c](vcl::TComponent*) { EdRChange(*edit, c); };
        biases[c]->OnChange = [this, edit = biases[c], c](vcl::TComponent*) { EdBiasRChange(*edit, c); };
    }
    EdHotPixels.OnChange = [this](vcl::TComponent*) {
        if (updating_) return;
        settings_.SetHotPixels(EdHotPixels.GetValue());
        // Recomputes only for a value the user is typing, and only when the preview is set to show
        // hot pixel removal. The setting itself is stored in either case.
        if (EdHotPixels.hasFocus() && CBHotPreview.Checked()) UpdatePreview(false);
    };
    EdSaturation.OnChange = [this](vcl::TComponent*) {
        if (updating_) return;
        settings_.SetSaturation(EdSaturation.GetValue());
        if (EdSaturation.hasFocus()) UpdatePreview(false);
    };
    CBHotPreview.OnClick = [this](vcl::TComponent*) {
        if (updating_) return;
        settings_.SetHotPreview(CBHotPreview.Checked());
        if (CBHotPreview.hasFocus()) UpdatePreview(false);
    };
    // These three choices are only recorded; unlike the others they do not touch the preview.
    CBColorBalance.OnClick = [this](vcl::TComponent*) { settings_.SetPostBalance(CBColorBalance.Checked()); };
    CBColorCurves.OnClick = [this](vcl::TComponent*) { settings_.SetPostCurves(CBColorCurves.Checked()); };
    CBColorFringes.OnClick = [this](vcl::TComponent*) { settings_.SetPostFringes(CBColorFringes.Checked()); };
    // Signs would only ever make a value out of range.
    for (TNumEdit* edit : {&EdHotPixels, &EdSaturation, &EdR, &EdG, &EdB, &EdBiasR, &EdBiasG, &EdBiasB}) {
        edit->OnKeyPress = [](vcl::TComponent*, char16_t& key) {
            if (key == u'-' || key == u'+') key = 0;
        };
    }
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButSaveConfig.OnClick = [this](vcl::TComponent*) { ButSaveConfigClick(); };
    ButOpenConfig.OnClick = [this](vcl::TComponent*) { ButOpenConfigClick(); };
    ButOpenPreproc.OnClick = [this](vcl::TComponent*) { ButOpenPreprocClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kHelpTopic); };

    DG1.OnDrawCell = [this](vcl::TComponent*, int32_t col, int32_t row, const TRect& rect) {
        DG1.Canvas().Brush.Color = GreyColor(settings_.CellGrey(col, row));
        DG1.Canvas().FillRect(rect);
    };
    DG2.OnDrawCell = [this](vcl::TComponent*, int32_t col, int32_t row, const TRect& rect) {
        DG2.Canvas().Brush.Color = GreyColor(settings_.XTransGrey(col, row));
        DG2.Canvas().FillRect(rect);
    };

    // Painting only copies the finished bitmap, so a repaint after scrolling or zooming costs no
    // new demosaicing.
    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { ImPanel->PaintBitmap(preview_.Bitmap, nullptr, 0); };
    DragWithController(*ImPanel);
}

void TFormDemosaic::FormCreate()
{
    QKLang1.TranslateOwner();
    LabHot.SetText(TranslatedText("Hot pixels") + " %");
    preview_.Reset();
    CBDemosaicAlgorithm.SetItemIndex(0);
    CBWBAlgorithm.SetItemIndex(0);
    CBBiasAlgorithm.SetItemIndex(0);
    ApplySettings(GlobalOptions.Demosaic);
    // Divides the 58-pixel grids into equal cells after leaving room for lines and edges: (58 - 6)
    // / 2 gives 26 here, and (58 - 4) / 3 gives 18 for the 3 x 3 grid.
    DG1.DefaultColWidth = (DG1.Width() - 6) / 2;
    DG1.DefaultRowHeight = (DG1.Height() - 6) / 2;
    DG2.move(DG1.Left(), DG1.Top());
    DG2.DefaultColWidth = (DG2.Width() - 4) / 3;
    DG2.DefaultRowHeight = (DG2.Height() - 4) / 3;
    LabXT1.move(LabXT1.Left(), LabOff1.Top());
    LabXT2.move(LabXT2.Left(), LabOff2.Top());
    ImPanel->Color = ColorBlend(vcl::SysColor(vcl::clBtnFace), 0, 60);
    ImPanel->UpdateColors();
    // Display steps and zoom start neutral here and are not reset by Prepare. FormClose stores the
    // zoom for the next showing.
    settings_.BrightnessSteps = 0;
    settings_.ContrastSteps = 0;
    settings_.SavedZoom = 0;
    // A negative width means that no showing with a document has left one yet, so Prepare picks
    // the default.
    savedWidth_ = -1;
    PrepareLook();
}

vcl::TModalResult TFormDemosaic::Execute(TAstroDocument* document, QWidget* owner, int32_t mode)
{
    // Taken before Prepare, which already works on settings_ when it analyses the frame. A copy
    // taken later could not bring back the state before the call.
    const TDemosaicChoice kept = settings_.Choice();
    Prepare(document, owner, mode);
    const vcl::TModalResult result = ShowModal();
    if (result != vcl::mrOk) {
        settings_.RestoreChoice(kept);
        // The dialog object lives on, so its controls have to follow the restored choice.
        ShowSettings();
    }
    return result;
}

bool TFormDemosaic::ExecuteForOptions(QWidget* owner)
{
    // True means the user did not confirm. Without a document, the dialog shows only the side
    // panel.
    return Execute(nullptr, owner, kModeRecording) != vcl::mrOk;
}

// Brings the dialog into the state for one showing, with or without a document.
// ButOpenPreprocClick calls it again while the dialog is open, to move from the narrow form to the
// one with a preview.
void TFormDemosaic::Prepare(TAstroDocument* document, QWidget* owner, int32_t mode)
{
    document_ = document;
    owner_ = owner;
    // The button for opening a frame takes the place of saving a setup, and is offered only in
    // preprocessing with a file name at hand.
    const bool offerFrame = mode == kModePreprocessing && !PreprocFileName.empty();
    ButOpenPreproc.SetText(TranslatedText("Open") + "  " +
                           QString::fromStdString(ShortenMiddle(ExtractFileName(PreprocFileName), 20)));
    ButOpenPreproc.SetVisible(offerFrame);
    ButSaveConfig.SetVisible(!offerFrame);
    if (document != nullptr) {
        const TBWImage& frame = *document->Image->Main;
        // The order matters: the analysis supplies what the preview and the scores use, and
        // SizeFor sets the image dimensions that the panel reads two lines further on.
        settings_.AnalyseFrame(frame);
        preview_.SizeFor(frame);
        ImPanel->setVisible(true);
        ImPanel->SetImageSizeAndZoom(preview_.Image.Width(), preview_.Image.Height(), settings_.SavedZoom);
        UpdatePreview(true);
        setMinimumWidth(2 * kSidePanelWidth);
        // The first showing is three panels wide, 708, and centred. Later ones reuse the width the
        // user left and do not move the window.
        resize(savedWidth_ < 0 ? 3 * kSidePanelWidth : savedWidth_, kFormHeight);
        if (savedWidth_ < 0) CenterOnOwner();
    } else {
        settings_.ResetFrameInfo();
        preview_.Paint(vcl::clBtnFace);
        ImPanel->setVisible(false);
        // The minimum must drop before the resize. Left at the 472 of a showing with a document,
        // it would hold the form wider than the single panel of 236.
        setMinimumWidth(kSidePanelWidth);
        resize(kSidePanelWidth, kFormHeight);
        CenterOnOwner();
    }
    ShowLayoutControls();
    ShowPatternScores();
}

// Recomputes the preview from the document. Callers pass true when the frame, pattern, algorithm,
// layout or a whole setup changes, and false for balance, saturation and hot pixel changes, which
// keep the current stretch.
void TFormDemosaic::UpdatePreview(bool resetStretch)
{
    // Without a document the choices are still recorded by the callers; there is just nothing to
    // draw.
    if (document_ == nullptr) return;
    preview_.Update(document_->Image->Main.get(), resetStretch);
    // The balance used shows in the edits of the modes that estimate it.
    if (!settings_.WBUserDefined()) ShowScales();
    if (!settings_.BiasUserDefined()) ShowBiases();
    DrawPreview();
}

void TFormDemosaic::ShowPatternScores()
{
    vcl::TLabel* scores[4] = {&LabOff1, &LabOff2, &LabOff3, &LabOff4};
    for (int32_t i = 0; i < 4; ++i) {
        scores[i]->SetText(QString::fromStdString(settings_.ScoreText(i)));
        // A score that stands out is drawn in the normal text colour and the others in grey, which
        // points the user to the likely pattern.
        vcl::SetControlFontColor(*scores[i],
                                 settings_.ScoreStandsOut(i) ? vcl::clWindowText : vcl::clGrayText);
    }
    const vcl::TColor phase = settings_.XTransPhaseFound() ? vcl::clWindowText : vcl::clGrayText;
    vcl::SetControlFontColor(LabXT1, phase);
    vcl::SetControlFontColor(LabXT2, phase);
    // The grids take their greys from settings_ while drawing, so they must be redrawn after each
    // new analysis.
    DG1.Invalidate();
    DG2.Invalidate();
}

void TFormDemosaic::ApplySettings(const TDemosaicOptions& options)
{
    settings_.ApplySettings(options);
    ShowSettings();
}

void TFormDemosaic::ShowSettings()
{
    // Setting a control may fire its change handler, which would treat the half-filled dialog as
    // user input and recompute the preview.
    updating_ = true;
    ShowPatternButtons();
    CBDemosaicAlgorithm.SetItemIndex(settings_.AlgorithmIndex());
    CBWBAlgorithm.SetItemIndex(settings_.WBModeIndex());
    CBBiasAlgorithm.SetItemIndex(settings_.BiasModeIndex());
    CBXTrans.SetItemIndex(settings_.LayoutIndex());
    EdSaturation.SetValue(settings_.Saturation());
    EdHotPixels.SetValue(settings_.HotPixels());
    CBHotPreview.SetChecked(settings_.HotPreview());
    CBColorBalance.SetChecked(settings_.PostBalance());
    CBColorCurves.SetChecked(settings_.PostCurves());
    CBColorFringes.SetChecked(settings_.PostFringes());
    // Lowered before the next calls because ShowScales and ShowBiases raise and lower the same
    // flag. It is a plain bool without nesting, so calling them earlier would end the protection
    // too soon.
    updating_ = false;
    ShowScales();
    ShowBiases();
    UpdateColors();
    UpdateControlsForAlgorithm();
    ShowLayoutControls();
}

void TFormDemosaic::ShowPatternButtons()
{
    TXMButton* patterns[4] = {&ButOff1, &ButOff2, &ButOff3, &ButOff4};
    for (int32_t i = 0; i < 4; ++i)
        patterns[i]->SetDown(i == settings_.PatternIndex());
}

void TFormDemosaic::ShowScales()
{
    updating_ = true;
    EdR.SetValue(settings_.Scales()[0]);
    EdG.SetValue(settings_.Scales()[1]);
    EdB.SetValue(settings_.Scales()[2]);
    updating_ = false;
}

void TFormDemosaic::ShowBiases()
{
    updating_ = true;
    EdBiasR.SetValue(settings_.Biases()[0]);
    EdBiasG.SetValue(settings_.Biases()[1]);
    EdBiasB.SetValue(settings_.Biases()[2]);
    updating_ = false;
}

void TFormDemosaic::UpdateColors()
{
    // Colour tells the user whether the numbers are their own or come from the selected mode.
    const vcl::TColor scales = settings_.WBUserDefined() ? kUserDefinedColor : vcl::clWindowText;
    const vcl::TColor biases = settings_.BiasUserDefined() ? kUserDefinedColor : vcl::clWindowText;
    for (TNumEdit* edit : {&EdR, &EdG, &EdB})
        vcl::SetControlFontColor(*edit, scales);
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB})
        vcl::SetControlFontColor(*edit, biases);
}

void TFormDemosaic::UpdateControlsForAlgorithm()
{
    // Algorithms with an index above the four gradients one get the face colour on the
    // colour-related controls. This is only a visual hint: the controls stay enabled and their
    // handlers still run.
    const vcl::TColor color =
        settings_.AlgorithmIndex() > kDemosaicFourGradients ? vcl::clBtnFace : vcl::clWindow;
    for (QWidget* control : std::initializer_list<QWidget*>{&CBWBAlgorithm, &CBBiasAlgorithm, &EdSaturation,
                                                            &EdR, &EdG, &EdB, &EdBiasR, &EdBiasG, &EdBiasB})
        vcl::SetControlColor(*control, color);
}

void TFormDemosaic::ShowLayoutControls()
{
    const bool bayer = !settings_.XTrans();
    // The first two pattern buttons are missing from this list on purpose: they stay visible in
    // both layouts and select placement 1 or 2 for X-Trans.
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabOff1, &LabOff2, &LabOff3, &LabOff4, &ButOff3, &ButOff4, &DG1})
        control->setVisible(bayer);
    for (QWidget* control : std::initializer_list<QWidget*>{&LabXT1, &LabXT2, &DG2})
        control->setVisible(!bayer);
}

void TFormDemosaic::DrawPreview()
{
    ImPanel->PBox->Invalidate();
}

void TFormDemosaic::ButOffClick(vcl::TComponent* sender)
{
    settings_.SetPatternIndex(sender->Tag - 1);
    // Sets all four buttons from the stored index, so what is pressed follows settings_ and not
    // the click.
    ShowPatternButtons();
    UpdatePreview(true);
}

void TFormDemosaic::CBDemosaicAlgorithmChange()
{
    if (updating_) return;
    // The preview is recomputed only when settings_ reports that the choice calls for it; the
    // control colours are refreshed regardless.
    if (settings_.ChooseAlgorithm(CBDemosaicAlgorithm.ItemIndex())) UpdatePreview(true);
    UpdateControlsForAlgorithm();
}

void TFormDemosaic::CBWBAlgorithmChange()
{
    if (updating_) return;
    // A focused multiplier edit means the user is in the middle of typing. The settings are told
    // so, and the edits are not rewritten here, as that would replace the text under the caret.
    const bool editing = EdR.hasFocus() || EdG.hasFocus() || EdB.hasFocus();
    settings_.ChooseWBMode(CBWBAlgorithm.ItemIndex(), editing);
    if (!editing) ShowScales();
    UpdatePreview(false);
    UpdateColors();
}

void TFormDemosaic::CBBiasAlgorithmChange()
{
    if (updating_) return;
    // The same rule as for white balance, applied to the three bias edits.
    const bool editing = EdBiasR.hasFocus() || EdBiasG.hasFocus() || EdBiasB.hasFocus();
    settings_.ChooseBiasMode(CBBiasAlgorithm.ItemIndex(), editing);
    if (!editing) ShowBiases();
    UpdatePreview(false);
    UpdateColors();
}

void TFormDemosaic::EdRChange(TNumEdit& edit, int32_t channel)
{
    if (updating_) return;
    // The value is stored even without focus; only typing goes on to change the mode.
    settings_.SetScale(channel, edit.GetValue());
    // Focus separates typing from values set by code. Without this test, a programmatic change
    // could switch the balance mode.
    if (!edit.hasFocus()) return;
    settings_.TypedScales();
    // The list has to show the mode that typing led to, but its own handler must not run and
    // choose that mode a second time.
    updating_ = true;
    CBWBAlgorithm.SetItemIndex(settings_.WBModeIndex());
    updating_ = false;
    UpdatePreview(false);
    UpdateColors();
}

void TFormDemosaic::EdBiasRChange(TNumEdit& edit, int32_t channel)
{
    if (updating_) return;
    settings_.SetBias(channel, edit.GetValue());
    // As in EdRChange, only a focused edit counts as typed input and may change the bias mode.
    if (!edit.hasFocus()) return;
    settings_.TypedBiases();
    updating_ = true;
    CBBiasAlgorithm.SetItemIndex(settings_.BiasModeIndex());
    updating_ = false;
    UpdatePreview(false);
    UpdateColors();
}

void TFormDemosaic::CBXTransChange()
{
    if (updating_) return;
    settings_.SetLayoutIndex(CBXTrans.ItemIndex());
    ShowLayoutControls();
    // Lets the switched controls appear before the preview work begins. Other handlers can run
    // during this call, so the new layout is stored and shown first.
    vcl::ProcessMessages();
    UpdatePreview(true);
}

void TFormDemosaic::ButOKClick()
{
    // Writes the choices to the program's options, from which FormCreate loads them. The button's
    // mrOk then makes Execute keep them instead of restoring.
    settings_.StoreOptions(GlobalOptions.Demosaic);
}

void TFormDemosaic::ButSaveConfigClick()
{
    SaveDlgDms.Filter = kSetupFilter;
    SaveDlgDms.DefaultExt = "txt";
    SaveDlgDms.OverwritePrompt = true;
    SaveDlgDms.InitialDir = GlobalOptions.DemosaicDir();
    // False means the user dismissed the file dialog, so nothing is written and no error appears.
    if (!vcl::UiServices().SaveFileDialog(SaveDlgDms)) return;
    if (!settings_.SaveSetupFile(SaveDlgDms.FileName)) vcl::ShowWriteErrorBox();
}

void TFormDemosaic::ButOpenConfigClick()
{
    OpenDlgDms.Filter = kSetupFilter;
    OpenDlgDms.InitialDir = GlobalOptions.DemosaicDir();
    if (!vcl::UiServices().OpenFileDialog(OpenDlgDms)) return;
    if (!settings_.OpenSetupFile(OpenDlgDms.FileName)) {
        vcl::ShowErrorBox("ERROR", Translate("Cannot read file") + " " + OpenDlgDms.FileName);
        return;
    }
    // The loaded setup exists only in settings_ until the controls are refilled; the preview then
    // restarts its stretch, since any choice may have changed.
    ShowSettings();
    UpdatePreview(true);
}

void TFormDemosaic::ButOpenPreprocClick()
{
    if (OVMasterImage == nullptr || PreprocFileName.empty()) return;
    TAstroDocument* opened = OVMasterImage->OpenFile(PreprocFileName, 0, false);
    if (opened == nullptr) return;
    // Keeps at most one document opened from here. The comparison matters when OpenFile returns
    // the document that is already open, which must not be closed.
    if (openedDocument_ != nullptr && openedDocument_ != opened) openedDocument_->Close();
    openedDocument_ = opened;
    // Discards any remembered width, so Prepare widens the narrow form to three panels and centres
    // it again.
    savedWidth_ = -1;
    Prepare(opened, owner_, kModePreprocessing);
    // Prepare has just offered the open button again, because the mode and the file name still
    // call for it. These two lines therefore have to follow it.
    ButOpenPreproc.SetVisible(false);
    ButSaveConfig.SetVisible(true);
}

void TFormDemosaic::StepDisplay(int32_t step, bool black)
{
    if (document_ == nullptr) return;
    // One step goes to either of two display values and the other gets 0: a step of 1 passes (1,
    // 0) with black set and (0, 1) without.
    preview_.StepDisplay(black ? step : 0, black ? 0 : step);
    DrawPreview();
}

bool TFormDemosaic::NumEditFocused() const
{
    for (const TNumEdit* edit :
         {&EdHotPixels, &EdSaturation, &EdR, &EdG, &EdB, &EdBiasR, &EdBiasG, &EdBiasB}) {
        if (edit->hasFocus()) return true;
    }
    return false;
}

void TFormDemosaic::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Page Up steps by 1 and Page Down by -1, with Shift selecting the black value. Other keys are
    // offered to the panel as zoom keys, and a key it does not take leaves here unchanged.
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT)
        StepDisplay(key == vcl::VK_PRIOR ? 1 : -1, shift.Contains(vcl::ssShift));
    else if (!ImPanel->ZoomByKey(key, false))
        return;
    DrawPreview();
    // A used key is cleared only while a number edit has the focus, so that the edit does not act
    // on it as well.
    if (NumEditFocused()) key = 0;
}

void TFormDemosaic::FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled)
{
    handled = false;
    // While a number edit has the focus the wheel is reported as not handled, and wheelEvent
    // passes that on to Qt by not accepting the event.
    if (delta == 0 || NumEditFocused()) return;
    handled = true;
    const bool forward = delta > 0;
    // The user's options decide whether the wheel with these modifier keys zooms; otherwise it
    // steps the display as the page keys do.
    if (GlobalOptions.WheelZooms(shift)) {
        if (forward)
            ImPanel->ZoomIn(false);
        else
            ImPanel->ZoomOut(false);
        DrawPreview();
        return;
    }
    StepDisplay(forward ? 1 : -1, shift.Contains(vcl::ssShift));
}

void TFormDemosaic::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    FormMouseWheel(vcl::ShiftStateOf(event->modifiers()), event->angleDelta().y(), handled);
    event->setAccepted(handled);
}

void TFormDemosaic::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    PanelSide.setGeometry(0, 0, kSidePanelWidth, height());
    // The side panel keeps its 236 pixels and the preview takes the rest, 472 of the initial 708.
    // The max guards against a negative width.
    ImPanel->setGeometry(kSidePanelWidth, 0, std::max(0, width() - kSidePanelWidth), height());
}

void TFormDemosaic::CenterOnOwner()
{
    // A default QRect is invalid and stays so when there is neither an owner nor a screen; the
    // window is then left where it is.
    QRect area;
    if (owner_ != nullptr)
        area = owner_->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

void TFormDemosaic::FormClose(vcl::TCloseAction&)
{
    preview_.Reset();
    // Read by Prepare at the next showing with a document.
    settings_.SavedZoom = ImPanel->GetZoom();
    // Only a width from a showing with a preview is worth keeping; the narrow form would otherwise
    // pass on its single-panel width.
    if (document_ != nullptr) savedWidth_ = width();
    PreprocFileName.clear();
    // Cleared before the document below is closed, since both pointers may refer to it.
    document_ = nullptr;
    if (openedDocument_ != nullptr) {
        TAstroDocument* opened = openedDocument_;
        // The member is emptied before Close, so nothing that runs during the closing finds the
        // old pointer here. Documents passed in by the caller are not closed.
        openedDocument_ = nullptr;
        opened->Close();
    }
}

void InstallDemosaicDialog()
{
    // Each link the factory makes is a thin forwarder. As long as the shared form exists, all of
    // them work on the same choices.
    vcl::TFormFactory<IFormDemosaic>::Install([] { return std::make_unique<TDemosaicDialogLink>(); });
}

} // namespace ov
