#pragma once

#include "documents/DocumentWatch.h"
#include "tools/IFormBlink.h"
#include "ui/QKButton.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QSlider>
#include <QWheelEvent>

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class TAstroDocument;

namespace vcl {
class TBitmap;
}

// What the two-image blink window keeps from one show to the next.
struct TBlinkMemory
{
    // -1: never shown in this run.
    int32_t Left = -1;
    int32_t Top = -1;
    int32_t Speed = 0;
    int32_t Levels = 3;
    bool Negative = false;
};
TBlinkMemory& BlinkMemory();

// A wheel turn as the blink windows take it: Page Up (turned up) or Page
// Down, the held middle button counting as Shift.
int32_t BlinkWheelKey(const QWheelEvent& event, vcl::TShiftState& shift);

// The two-image blink: A's image window shows A and B in turn, B shifted by
// (Dx, Dy) image pixels with its bottom rows on A's; the user nudges B, finds
// the shift from the stars, keeps it for the command, or saves both as an
// animated GIF. Nothing of the images changes here.
class TFormBlink : public vcl::TForm, public IFormBlink
{
public:
    TFormBlink(TAstroDocument* a, TAstroDocument* b, int32_t dx, int32_t dy);

    TAstroDocument* DocumentA;
    TAstroDocument* DocumentB;
    int32_t Dx = 0;
    int32_t Dy = 0;
    bool ShowingA = false;
    bool CloseRequested = false;

    TSMyButton ButUp{this};
    TSMyButton ButDown{this};
    TSMyButton ButLeft{this};
    TSMyButton ButRight{this};
    TSMyButton ButLumP{this};
    TSMyButton ButLumM{this};
    TSMyButton ButPal{this};
    TSMyButton ButAlign{this};
    TSMyButton ButKeep{this};
    TSMyButton ButShowSave{this};
    TSMyButton ButHelp{this};
    QSlider TBFreq{Qt::Horizontal, this};
    vcl::TLabel LabLevels{this};
    vcl::TComboBox CBLevels{this};
    vcl::TCheckBox CBSaveMarks{this};
    vcl::TButton ButOKSave{this};
    vcl::TButton ButCa{this};
    vcl::TTimer Timer1{this};
    // The 500 ms that "No match" stays in the caption.
    vcl::TTimer TimerNoMatch{this};

    // The GIF writer (tests put a failing one in its place).
    std::function<bool(const vcl::TBitmap*, const vcl::TBitmap*, const std::string&, int32_t, int32_t,
                       int32_t, int32_t)>
        Writer;

    // IFormBlink
    void StartAutoAlign() override;
    vcl::TModalResult ShowModal() override;
    bool KeepDown() const override { return ButKeep.Down(); }
    int32_t OffsetX() const override { return Dx; }
    int32_t OffsetY() const override { return Dy; }

    bool SavePartShown() const { return ButOKSave.isVisible(); }
    void Timer1Timer();
    void ButPalClick();
    void ButAlignClick();
    void ButOKSaveClick();
    void ShowSavePart(bool show);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TDocumentWatch watchA_;
    TDocumentWatch watchB_;

    void StepBoth(int32_t key, vcl::TShiftState shift);
    void SetInterval();
};

// The two-image window for the blink command.
void InstallBlinkWindow();

} // namespace ov
