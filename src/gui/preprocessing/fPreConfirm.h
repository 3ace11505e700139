#pragma once

#include "preprocessing/IFormPreConfirm.h"
#include "ui/QKButton.h"
#include "ui/TMyGauge.h"
#include "ui/TQKLang.h"
#include "vcl/TBitmap.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

class TImaPanel;

// The confirmation window of a preprocessing run: each calibrated frame with
// its name, alignment, dark scales or rejection and the run's progress; on
// request the frame itself, where the user marks the star of a manual
// alignment. The run waits here for OK, Skip or Stop when it asks. Made once
// and kept; it stays on top and sees the keys of its controls first.
class TFormPreConfirm : public vcl::TForm, public IFormPreConfirm
{
public:
    explicit TFormPreConfirm(QWidget* parent = nullptr);
    ~TFormPreConfirm() override;

    vcl::TPanel PanelTop{this};
    vcl::TLabel LabFileNameCap{&PanelTop};
    vcl::TLabel LabFileName{&PanelTop};
    vcl::TLabel LabDxDyCap{&PanelTop};
    vcl::TLabel LabDxDy{&PanelTop};
    vcl::TLabel LabOptCap{&PanelTop};
    vcl::TLabel LabOpt{&PanelTop};
    TXMButton ButOK{&PanelTop};
    TXMButton ButSkip{&PanelTop};
    TXMButton ButStop{&PanelTop};
    TXMButton ButPrev{&PanelTop};
    TMyGauge GaPre{&PanelTop};
    vcl::TGroupBox GBPreview{this};
    TXMButton ButZoomIn{&GBPreview};
    TXMButton ButZoomOut{&GBPreview};
    TXMButton ButLum1{&GBPreview};
    TXMButton ButLum2{&GBPreview};
    TXMButton ButLumAuto{&GBPreview};
    TXMButton ButLeft{&GBPreview};
    TXMButton ButRight{&GBPreview};
    TXMButton ButUp{&GBPreview};
    TXMButton ButDown{&GBPreview};
    TXMButton ButC1{&GBPreview};
    TXMButton ButC2{&GBPreview};
    vcl::TLabel LabMa{&GBPreview};
    TXMButton ButHelp{&GBPreview};
    TImaPanel* ImPanel;
    TQKLang QKLang1{this};

    // --- What the run calls (IFormPreConfirm) ---

    void Prepare(bool manualAlign, bool answersEnabled) override;
    void SetCaption(const std::string& caption) override;
    void SetStepText(const std::string& text) override;
    void ShowFileName(const std::string& name) override;
    void SetProgress(int32_t index, int32_t count, bool stored) override;
    void ShowImage(const std::string& name, double dx, double dy, double darkFactor, double flatDarkFactor,
                   int32_t planetRank, bool rejected) override;
    void SetImage(const TAImage& image, bool expand) override;
    void ClearImage() override { image_ = nullptr; }
    void ShowMessage(const std::string& text) override;
    int32_t WaitForAnswer(bool allowSkip) override;
    void DisableAnswers() override;
    int32_t Answer() const override { return answer_; }
    void StoreReference() override { reference_ = confirmed_; }
    double OffsetX() const override { return reference_.x - confirmed_.x; }
    double OffsetY() const override { return reference_.y - confirmed_.y; }
    void CloseIfVisible() override;
    int32_t AskThreeButtons(const std::string& caption, const std::string& message) override;

    // --- The window's own operations ---

    void Reset();
    void ShowAlignControls(bool shown);
    bool AlignControlsShown() const { return alignShown_; }
    void ClearTexts();
    // OK enabled; Skip too unless the frame is the run's reference.
    void EnableAnswers(bool isReference);
    void FocusOK();
    // The combine engine's progress in thousandths: the gauge's last tenth.
    void CombineProgress(int32_t perMille) override;
    void ShowPreview(bool shown);
    bool PreviewShown() const;
    void ResetBitmap() { bitmapWidth_ = 16; }

    void ButOKClick();
    void ButSkipClick();
    void ButStopClick();
    void ButPrevClick();
    void ButC1Click() { StepCentroid(1); }
    void ButC2Click() { StepCentroid(-1); }
    void ButLumAutoClick();

    // What the window holds, for its owner's checks.
    int32_t CentroidSize() const { return centroidSize_; }
    TPoint Mark() const { return mark_; }
    int32_t ContrastSteps() const { return contrast_; }
    int32_t BrightnessSteps() const { return brightness_; }
    int32_t FramesShown() const { return framesShown_; }
    const vcl::TBitmap& DisplayBitmap() const { return bitmap_; }
    bool HasImage() const { return image_ != nullptr; }
    // The run waits for an answer.
    bool Waiting() const { return waiting_; }

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct TCentroidPoint
    {
        double x = 0.0;
        double y = 0.0;
    };

    // The frame shown; the run owns it, the window sets its display levels.
    TAImage* image_ = nullptr;
    vcl::TBitmap bitmap_{16, 16, vcl::TPixelFormat::pf32bit};
    bool rendered_ = false;
    int32_t bitmapWidth_ = -1;
    int32_t bitmapHeight_ = -1;
    TPoint mark_{50, -1};
    int32_t centroidSize_ = 5;
    int32_t brightness_ = 0;
    int32_t contrast_ = 0;
    int32_t framesShown_ = 0;
    TCentroidPoint confirmed_;
    TCentroidPoint reference_;
    int32_t answer_ = kConfirmWaiting;
    bool alignShown_ = false;
    bool placed_ = false;
    bool waiting_ = false;

    void LayoutControls();
    void PaintPreview();
    void DrawMark();
    void DrawMarkedStar();
    void RepaintPreview();
    void RenderBitmap();
    void StepDisplay(int32_t brightness, int32_t contrast);
    void StepCentroid(int32_t direction);
    void MoveMark(int32_t dx, int32_t dy);
    void PlaceFirstTime();
    void PBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
};

// Has the preprocessing run make this window.
void InstallFormPreConfirm();

} // namespace ov
