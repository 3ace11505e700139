#pragma once

#include "app/filters/AutoProcessorWindows.h"
#include "app/filters/ProgMacroProgress.h"
#include "ui/TBevel.h"
#include "ui/TMyGauge.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"

#include <cstdint>

namespace ov {

// The progress window of a batch run: the step in work, the per-image gauge
// (fed by the image-progress hook), the file in work and the overall gauge,
// with Cancel (or Escape). Made at start and kept; shown, not modal, while a
// batch runs. Its close box does nothing and its minimise box minimises the
// main window.
class TFormProgMacro : public vcl::TForm, public IFormProgMacro, private IProgMacroView
{
public:
    explicit TFormProgMacro(QWidget* parent = nullptr);
    ~TFormProgMacro() override;

    vcl::TLabel LabNameOut{this};
    TMyGauge GaFil{this};
    vcl::TLabel LabFil{this};
    vcl::TLabel LabNameIn{this};
    TMyGauge GaTot{this};
    vcl::TLabel LabTot{this};
    TBevel Bevel1{this};
    vcl::TPanel Panel1{this};
    vcl::TButton ButCa{&Panel1};
    TQKLang QKLang1{this};

    // IFormProgMacro
    void Setup(int32_t images, int32_t units, bool showImageGauge) override;
    void ShowWindow() override;
    void CloseWindow() override;
    void Step() override { progress_.Step(); }
    void SetImageProgress(int32_t percent) override { progress_.SetImageProgress(percent); }
    void SetTexts(const std::string& fileText, const std::string& stepText) override;
    bool Progress(int32_t total, int32_t done, int32_t step, int32_t steps) override
    {
        return progress_.Progress(total, done, step, steps);
    }
    bool Cancelled() const override { return progress_.Cancelled(); }

    const TProgMacroProgress& Decision() const { return progress_; }

protected:
    void FormCreate() override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // IProgMacroView
    void SetTotalRange(int32_t range) override { GaTot.SetMaxValue(range); }
    void SetTotalProgress(int32_t progress) override;
    void SetTotalText(const std::string& text) override;
    int32_t ImageGauge() const override { return GaFil.Progress(); }
    void SetImageGauge(int32_t progress) override { GaFil.SetProgress(progress); }
    void SetImageText(const std::string& text) override;
    void ShowImageRow(bool show) override;
    void MakeVisibleAndPump() override;

    TProgMacroProgress progress_{*this};
    int32_t gaTotTop_ = 0;
    int32_t labTotTop_ = 0;
    int32_t labNameInTop_ = 0;
    // Only the batch closes the window.
    bool closing_ = false;
};

} // namespace ov
