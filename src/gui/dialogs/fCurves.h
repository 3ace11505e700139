#pragma once

#include "dialogs/CurvesEngine.h"
#include "documents/view/ImaPanel.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TPanel.h"

#include <QImage>

#include <array>

namespace ov {

// "Color curves": per channel a histogram panel whose axis pans and zooms
// with a drag, black and white levels as the bars below and above it, and a
// curve of one to four points drawn between them, with buttons to add and
// remove a point. Every edit re-renders only the display. Made once and
// kept for the run.
class TFormCurves : public vcl::TForm, public IFormCurves, private ICurvesWindow
{
public:
    explicit TFormCurves(QWidget* parent = nullptr);

    vcl::TPanel PanHist{this};
    THandlePanel PBRed{&PanHist};
    THandlePanel PBGre{&PanHist};
    THandlePanel PBBlu{&PanHist};
    TMXTrack TBMaxR{&PanHist};
    TMXTrack TBMinR{&PanHist};
    TMXTrack TBMaxG{&PanHist};
    TMXTrack TBMinG{&PanHist};
    TMXTrack TBMaxB{&PanHist};
    TMXTrack TBMinB{&PanHist};
    vcl::TPanel PanBottom{this};
    TXMButton ButOK{&PanBottom};
    TXMButton ButCa{&PanBottom};
    TXMButton ButRe{&PanBottom};
    TXMButton ButPrevious{&PanBottom};
    TXMButton ButHe{&PanBottom};
    TXMButton ButCompare{&PanBottom};
    TQKLang QKLang1{this};
    // The add-point button above the remove-point button; its width is the
    // side of one button.
    QImage BMButton;

    TCurvesEngine Engine{*this};

    // IFormCurves
    vcl::TModalResult ShowFor(TAstroDocument* document) override;
    const THistogram& Channel(int32_t channel) const override { return Engine.Channel(channel); }

    THandlePanel& Panel(int32_t channel);
    TMXTrack& Bar(int32_t channel, bool white);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyPress(char16_t& key) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void LayoutPanels();
    int32_t PanelWidth() const;
    int32_t PanelHeight() const;

    // ICurvesWindow
    int32_t BarPosition(int32_t channel, bool white) override { return Bar(channel, white).Value(); }
    void SetBarPosition(int32_t channel, bool white, int32_t position) override
    {
        Bar(channel, white).SetValue(position);
    }
    void PaintChannel(int32_t channel, const THistogram& histogram, const TChannelOverlay& overlay) override;
    void ShowCompareButton(bool visible) override { ButCompare.SetVisible(visible); }
    void ShowPreviousButton(bool visible) override { ButPrevious.SetVisible(visible); }
    void ShowHandCursor(int32_t channel, bool hand) override;
    void EndAsCancel() override { SetModalResult(vcl::mrCancel); }

    std::array<QImage, 3> pictures_;
    QImage marker_;
    bool centred_ = false;
};

// Installs the dialog ShowColorCurves shows.
void InstallCurvesDialog();

} // namespace ov
