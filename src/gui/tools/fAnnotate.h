#pragma once

#include "base/TickTimer.h"
#include "documents/drawing/TImg32.h"
#include "documents/forms/IFormAnnotate.h"
#include "tools/AnnotationEditor.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

namespace ov {

// The annotation editor ("Annotations"): the figure, text, font, colours
// and rectangle of the active document's selected annotations; with several
// selected a control sets only its own attribute on all of them. One for
// the program's run, hidden when closed; closing it leaves the annotation
// mode. TAnnotationEditor holds what outlives a refresh.
class TFormAnnotate : public vcl::TForm, public IFormAnnotate
{
public:
    explicit TFormAnnotate(QWidget* parent = nullptr);
    ~TFormAnnotate() override;

    TXMButton ButPrevious{this};
    TXMButton ButNext{this};
    TXMButton ButNew{this};
    TXMButton ButDelete{this};
    TXMButton ButMenu{this};
    vcl::TComboBox CBFonts{this};
    TNumEdit EdFontSize{this};
    TXMButton ButB{this};
    TXMButton ButI{this};
    TXMButton ButO{this};
    vcl::TComboBox CBTextPos{this};
    vcl::TMemo MeText{this};
    vcl::TPaintBox PBColText{this};
    vcl::TPaintBox PBColFigure{this};
    vcl::TLabel LabFigure{this};
    vcl::TComboBox CBKind{this};
    vcl::TLabel LabWidth{this};
    TNumEdit EdWidth{this};
    vcl::TLabel LabTransp{this};
    TNumEdit EdTransparency{this};
    TXMButton ButCoordinates{this};
    TXMButton ButSizePlus{this};
    TXMButton ButSizeMinus{this};
    vcl::TLabel LabTicks{this};
    TNumEdit EdTicks{this};
    vcl::TComboBox CBLogoFileName{this};
    vcl::TGroupBox GBX{this};
    TNumEdit EdX1{&GBX};
    TNumEdit EdX2{&GBX};
    vcl::TGroupBox GBY{this};
    TNumEdit EdY1{&GBY};
    TNumEdit EdY2{&GBY};
    vcl::TGroupBox GBCenter{this};
    TNumEdit EdCX{&GBCenter};
    TNumEdit EdCY{&GBCenter};
    vcl::TGroupBox GBSize{this};
    TNumEdit EdSX{&GBSize};
    TNumEdit EdSY{&GBSize};
    vcl::TTimer Timer1{this};
    vcl::TPopupMenu PopMenu{this};
    vcl::TMenuItem Undelete1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem BringToFront1{this};
    vcl::TMenuItem SendToBack1{this};
    vcl::TMenuItem Open1{this};
    vcl::TMenuItem Save1{this};
    vcl::TMenuItem SaveAll1{this};
    vcl::TMenuItem FromAtlas1{this};
    vcl::TMenuItem SelectAll1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem FlipH1{this};
    vcl::TMenuItem FlipV1{this};
    vcl::TMenuItem Hide1{this};
    vcl::TMenuItem Help1{this};
    TQKLang QKLang1{this};

    // IFormAnnotate
    void Refresh(TAnnotation* annotation) override;
    void ShowAnnotation(TAnnotation* annotation) override;
    void DocumentClosed(TAstroDocument* document) override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override { vcl::TForm::Show(); }
    void Close() override { vcl::TForm::Close(); }
    void UpdateButtons(bool enabled, TAstroDocument* document) override;

    // A control changed; Sender null for a change the editor made itself.
    void ControlChange(QWidget* sender, annedit::TAttribute attribute);
    void CentreSizeChange(TNumEdit& edit, annedit::TCentreSizeEdit which);
    // Release on a swatch: 1 left, 2 right, 3 middle.
    void SwatchRelease(bool text, int32_t button);
    void SizeButtonDown(int32_t sign);
    void SizeButtonUp();
    void Timer1Timer();
    void ButCoordinatesClick();
    void PopMenuPopup();

    annedit::TControls Controls();
    TAnnotationEditor Engine;

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;

private:
    TAnnotation* Current() const;
    void LayoutForKind();
    void DrawSwatch(vcl::TPaintBox& box, TImg32& swatch, uint32_t colour, bool empty);
    void FillLogoList();
    void SetInputLooks(TAnnotation* annotation);

    bool listening_ = false;
    TImg32 textSwatch_{true};
    TImg32 figureSwatch_{true};
    uint32_t textColour_ = 0xD8D8B8;
    uint32_t figureColour_ = 0xD8D8B8;
    bool swatchesEmpty_ = true;
    int32_t timerTag_ = 0;
    TTickTimer menuClosed_;
    std::vector<std::unique_ptr<vcl::TMenuItem>> separators_;
};

// Installs the editor as the one the annotation mode creates.
void InstallFormAnnotate();

} // namespace ov
