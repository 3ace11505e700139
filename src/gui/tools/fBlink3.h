#pragma once

#include "documents/DocumentWatch.h"
#include "tools/IForm3Blink.h"
#include "tools/fBlink.h"
#include "ui/QKButton.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TRadioGroup.h"
#include "vcl/TTimer.h"

#include <QSlider>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ov {

class TAstroDocument;

namespace vcl {
class TBitmap;
}

// What the three-image blink window keeps from one show to the next, as the
// two-image window keeps its own.
TBlinkMemory& Blink3Memory();

// Three documents in turn in the first one's image window, the second and
// third shifted onto the first by whole pixels from the stars; saved as an
// animated GIF. Nothing of the images changes here.
class TForm3Blink : public vcl::TForm, public IForm3Blink
{
public:
    TForm3Blink();

    int32_t Phase = -1;
    std::array<int32_t, 3> OffsetX{};
    std::array<int32_t, 3> OffsetY{};
    std::array<TAstroDocument*, 3> Documents{};

    TSMyButton ButLumP{this};
    TSMyButton ButLumM{this};
    TSMyButton ButPal{this};
    TSMyButton ButAlign{this};
    TSMyButton ButSave{this};
    TSMyButton ButHelp{this};
    QSlider TBFreq{Qt::Horizontal, this};
    vcl::TRadioGroup RGLevels{this};
    vcl::TButton ButOKSave{this};
    vcl::TButton ButCa{this};
    vcl::TTimer Timer1{this};
    vcl::TTimer TimerNoMatch{this};

    // The GIF writer (tests put a failing one in its place).
    std::function<bool(const vcl::TBitmap*, const vcl::TBitmap*, const vcl::TBitmap*, const std::string&,
                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>
        Writer;

    // IForm3Blink
    void Execute(TAstroDocument* first, TAstroDocument* second, TAstroDocument* third) override;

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
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::array<std::optional<TDocumentWatch>, 3> watches_;

    bool AllOpen() const;
    // Passes a key on as the window's key handler does.
    void PassKey(int32_t key, vcl::TShiftState shift);
};

void InstallBlink3Window();

} // namespace ov
