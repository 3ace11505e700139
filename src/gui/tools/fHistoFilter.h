#pragma once

#include "documents/forms/IFormHistoFilter.h"
#include "documents/forms/LiveDialogs.h"
#include "tools/HistoStretchView.h"
#include "tools/HistogramDrawing.h"
#include "ui/QKButton.h"
#include "ui/TBiButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/Events.h"
#include "vcl/TCustomControl.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"

#include <QImage>

#include <memory>

namespace ov {

// The panel of the histogram: it shows the off-screen bitmap the dialog draws.
class THistogramPanel : public vcl::TCustomControl
{
public:
    explicit THistogramPanel(QWidget* parent) : vcl::TCustomControl(parent) {}
    QImage Bitmap{16, 16, QImage::Format_RGB32};

protected:
    void Paint() override { Canvas().Draw(0, 0, Bitmap); }
};

// A status label that asks a value when clicked.
class THistoValueLabel : public vcl::TLabel
{
public:
    explicit THistoValueLabel(QWidget* parent) : vcl::TLabel(parent) {}
    vcl::TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        vcl::TLabel::mousePressEvent(event);
        if (OnClick) OnClick(nullptr);
    }
};

// "Histogram stretch": the histogram of one document's image under its
// display stretch, shaped by sliders, drags, curves and equalisations, and
// baked into the pixels step by step ("Apply and continue"). OK writes the
// steps into the history, Cancel undoes them. Modeless, stays on top, one at
// a time; the main window's menu bar is off while it is open. The behaviour
// lives in THistoStretchView; the form shows and forwards.
class TFormHistoFilter : public vcl::TForm, public ILiveDialog, public IFormHistoFilter
{
public:
    explicit TFormHistoFilter(QWidget* parent = nullptr);
    ~TFormHistoFilter() override;

    THistogramPanel PnHist{this};
    TMXTrack TBMax{this};
    TMXTrack TBMin{this};
    QWidget BottomPanel{this};
    vcl::TLabel LabBit{&BottomPanel};
    TBiButton ButBit{&BottomPanel};
    vcl::TLabel LabExp{&BottomPanel};
    TBiButton ButExp{&BottomPanel};
    vcl::TLabel LabEqu{&BottomPanel};
    TXMButton ButGau{&BottomPanel};
    vcl::TLabel LabCurves{&BottomPanel};
    TXMButton ButCurve{&BottomPanel};
    TBiButton ButCurvePoints{&BottomPanel};
    THistoValueLabel LabVal{&BottomPanel};
    THistoValueLabel LabCount{&BottomPanel};
    vcl::TLabel LabRange{&BottomPanel};
    TNumEdit EdRange{&BottomPanel};
    TXMButton ButApply{&BottomPanel};
    TXMButton ButOK{&BottomPanel};
    TXMButton ButCa{&BottomPanel};
    TXMButton ButHe{&BottomPanel};
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem OpenTrf{this};
    vcl::TMenuItem SaveTrf{this};
    vcl::TMenuItem CopyTrf{this};
    vcl::TMenuItem SaveText{this};
    vcl::TMenuItem CopyClip{this};
    vcl::TMenuItem MenuHelp{this};
    vcl::TPopupMenu PMEqu{this};
    vcl::TMenuItem Equalized{this};
    vcl::TMenuItem Equalized50{this};
    vcl::TMenuItem GaussEqualized{this};
    vcl::TMenuItem GaussEqualized50{this};
    TQKLang QKLang1{this};

    // ILiveDialog: SetDocument binds the document; Show is the opening.
    void SetDocument(const TLiveLaunch& launch) override;
    void Show() override;
    void DocumentClosing(TAstroDocument* document) override { DocumentClosed(document); }

    // Unless the dialog is refreshing the views itself: the sliders follow
    // the document's levels and the panel is drawn again.
    void Refresh() override;
    // Marks an ADU value by a dotted column (again at the same place: off).
    void MarkValue(double v) override;
    // Closes the dialog, restoring nothing, when Document is its document.
    void DocumentClosed(TAstroDocument* document);

    // The handlers, as the user's actions reach them.
    void TBMinChange();
    void TBMaxChange();
    void ButExpClick() { View().ExpSpin(ButExp.UpPressed()); }
    void ButBitClick();
    void ButCurveClick() { View().ChooseType(kUserCurveKind); }
    void ButCurvePointsClick();
    void ButApplyClick();
    void ButOKClick();
    void ButCaClick();
    void ButHeClick();
    void EdRangeIncDec();
    void LabValClick();
    void OpenTransferFunction();
    void SaveTransferFunctionClick();
    void CopyTransferFunction();
    void SaveAsText();
    void CopyToClipboard();
    void PnHistMouseDown(vcl::TMouseButton button, int32_t x, int32_t y);
    void PnHistMouseMove(int32_t x, int32_t y);
    void PnHistMouseUp(vcl::TMouseButton button);
    void Wheel(int32_t delta, vcl::TShiftState shift);

    THistoStretchView& View() const { return *view_; }
    TAstroDocument* Document() const { return view_ ? &view_->Document : nullptr; }
    const TCurveMarkers& Markers() const { return markers_; }
    // The process-wide dialog, null while none is open.
    static TFormHistoFilter* Current();

protected:
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DrawHistogram();
    void SyncSliders();
    void Layout();
    void UpdateLabels();
    void ChooseEqualisation(int32_t type);
    void UnmarkColumn();
    void ToggleColumn(int32_t column);
    void FinishClose();

    std::unique_ptr<THistoStretchView> view_;
    QImage marker_;
    TCurveMarkers markers_;
    bool slidersSettable_ = true;
    // How the dialog closes: by OK or Cancel (the view did its part), else
    // by the title bar or the document (nothing restored).
    bool closedByButton_ = false;
    int32_t markedColumn_ = -1;
    uint64_t menuClosedTick_ = 0;
};

} // namespace ov
