/*
 * Declares the color balance window as the dialog that callers show through IFormBalance and,
 * privately, as the IBalanceWindow through which its engine reads and sets the controls. Handlers
 * pass user changes to Engine, and Engine calls back for positions, focus, texts and buttons, so
 * it needs no knowledge of the widgets. The form outlives a single showing, and so do the
 * histogram picture and labels it keeps for repainting.
 */
#pragma once

#include "dialogs/BalanceEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TQKLang.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"

#include <QImage>

#include <array>
#include <functional>

namespace ov {

// A channel label that resets its bar when clicked.
class TBalanceLabel : public vcl::TLabel
{
public:
    using vcl::TLabel::TLabel;
    // Optional; it runs when the left button is pressed, not when it is released.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// "Color balance": contrast and brightness per channel, changed in the image
// itself while the dialog is open, a histogram of the three channels and a
// pair of bars that stretch only the display. Made once and kept for the run.
class TFormBalance : public vcl::TForm, public IFormBalance, private IBalanceWindow
{
public:
    explicit TFormBalance(QWidget* parent = nullptr);

    // Each group is declared before its controls, which take it as parent. Members are destroyed
    // in reverse order, so the controls go first; a group destroyed earlier would try to delete
    // them as its children.
    vcl::TGroupBox GBContrast{this};
    TBalanceLabel LabConR{&GBContrast};
    TBalanceLabel LabConG{&GBContrast};
    TBalanceLabel LabConB{&GBContrast};
    TMXTrack TBMaxR{&GBContrast};
    TMXTrack TBMaxG{&GBContrast};
    TMXTrack TBMaxB{&GBContrast};
    // Edits ending in 1 belong to contrast, those ending in 2 to brightness.
    vcl::TEdit EdR1{&GBContrast};
    vcl::TEdit EdG1{&GBContrast};
    vcl::TEdit EdB1{&GBContrast};
    vcl::TGroupBox GBBrightness{this};
    TBalanceLabel LabBriR{&GBBrightness};
    TBalanceLabel LabBriG{&GBBrightness};
    TBalanceLabel LabBriB{&GBBrightness};
    TMXTrack TBBriR{&GBBrightness};
    TMXTrack TBBriG{&GBBrightness};
    TMXTrack TBBriB{&GBBrightness};
    vcl::TEdit EdR2{&GBBrightness};
    vcl::TEdit EdG2{&GBBrightness};
    vcl::TEdit EdB2{&GBBrightness};
    vcl::TGroupBox GBVisu{this};
    TMXTrack TBVisuMax{&GBVisu};
    vcl::TPaintBox ImageBar{&GBVisu};
    TMXTrack TBVisuMin{&GBVisu};
    vcl::TGroupBox GBHisto{this};
    vcl::TPaintBox PBHisto{&GBHisto};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TXMButton ButReset{this};
    TXMButton ButPrevious{this};
    TXMButton ButCompare{this};
    TQKLang QKLang1{this};

    // Declared after the controls, so that they exist before the engine is built and until it is
    // destroyed.
    TBalanceEngine Engine{*this};

    // IFormBalance
    vcl::TModalResult ShowFor(TAstroDocument* document) override;

protected:
    void FormCreate() override;
    void FormShow() override { Engine.FormShow(); }
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TMXTrack& Bar(int32_t bar);
    vcl::TEdit& Edit(int32_t bar);
    bool EditFocused();
    void PaintHistogramBox();
    void PaintGradient();

    // IBalanceWindow
    int32_t BarPosition(int32_t bar) override { return Bar(bar).Value(); }
    void SetBarPosition(int32_t bar, int32_t position) override { Bar(bar).SetValue(position); }
    bool BarFocused(int32_t bar) override { return Bar(bar).hasFocus(); }
    void FocusBar(int32_t bar) override { Bar(bar).setFocus(); }
    void SetEditText(int32_t bar, const std::string& text) override;
    // True selects TBVisuMax and false TBVisuMin, here and in the other two Visu calls.
    int32_t VisuPosition(bool max) override { return (max ? TBVisuMax : TBVisuMin).Value(); }
    void SetVisuPosition(bool max, int32_t position) override
    {
        (max ? TBVisuMax : TBVisuMin).SetValue(position);
    }
    bool VisuFocused(bool max) override { return (max ? TBVisuMax : TBVisuMin).hasFocus(); }
    void ShowCompareButton(bool visible) override { ButCompare.SetVisible(visible); }
    void ShowPreviousButton(bool visible) override { ButPrevious.SetVisible(visible); }
    void PaintHistogram(const vcl::TBitmap& bitmap, const std::vector<TAxisLabel>& labels) override;
    // Sets the same result as the Cancel button, so FormClose tells the engine that the changes
    // were not accepted.
    void EndAsCancel() override { SetModalResult(vcl::mrCancel); }

    // Null until the engine first calls PaintHistogram, which the paint handler checks for.
    QImage histogram_;
    std::vector<TAxisLabel> labels_;
    // Passed to ShowKeptDialog at each showing, and a member because it has to last from one
    // showing to the next.
    bool centred_ = false;
};

// Installs the dialog ShowColorBalance shows.
void InstallBalanceDialog();

} // namespace ov
