#pragma once

#include "documents/forms/IFormHistoChild.h"
#include "tools/HistoChildRules.h"
#include "tools/HistoStretchView.h"
#include "tools/HistogramDrawing.h"
#include "tools/ToolWindowForm.h"
#include "tools/fHistoFilter.h"
#include "ui/QKButton.h"
#include "ui/TBiButton.h"
#include "ui/TMXTrack.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"

#include <QFrame>

#include <memory>

namespace ov {

// The docked histogram window: the followed document's histogram under its
// display stretch, and the everyday way to set its display levels, transfer
// type and user curve. It is a configuration of the stretch dialog's view
// (THistoStretchView::ToolWindow) without steps; while the stretch dialog is
// open that dialog owns the display and these controls do nothing.
class TFormHistoChild : public TToolWindowOf<IFormHistoChild>
{
public:
    explicit TFormHistoChild(QWidget* parent = nullptr);
    ~TFormHistoChild() override;

    static TToolWindowSizes& Sizes();
    // The split state every new window takes.
    static bool& LastSplit();

    QWidget* PanBody;
    THistogramPanel* PnHist;
    TMXTrack* TBMax;
    TMXTrack* TBMin;
    QWidget* PnBottom;
    vcl::TLabel* LabBit;
    TBiButton* ButBit;
    vcl::TLabel* LabExp;
    TBiButton* ButExp;
    vcl::TLabel* LabEqu;
    TXMButton* ButGau;
    vcl::TLabel* LabLum;
    TBiButton* ButLum;
    vcl::TLabel* LabCntr;
    TBiButton* ButCntr;
    vcl::TLabel* LabCurves;
    TXMButton* ButCurve;
    TBiButton* ButCurvePoints;
    QFrame* ShapeStats;
    THistoValueLabel* LabVal;
    THistoValueLabel* LabCount;
    TXMButton* ButSplitRGB;
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem OpenTrf{this};
    vcl::TMenuItem SaveTrf{this};
    vcl::TMenuItem CopyTrf{this};
    vcl::TMenuItem SplitRGB1{this};
    vcl::TMenuItem SaveText{this};
    vcl::TMenuItem CopyClip{this};
    vcl::TMenuItem HistoStretch1{this};
    vcl::TMenuItem MenuHelp{this};
    vcl::TPopupMenu PMEqu{this};
    vcl::TMenuItem Equalized{this};
    vcl::TMenuItem Equalized50{this};
    vcl::TMenuItem GaussEqualized{this};
    vcl::TMenuItem GaussEqualized50{this};

    bool Split = false;

    // IFormHistoChild
    void SetDocument(TAstroDocument* document, bool force, bool histogram) override;
    void DocumentClosed(TAstroDocument* document) override;

    // The display of the followed document, else of the last one followed.
    float DisplayLow() const;
    float DisplayHigh() const;
    int32_t DisplayType() const;
    // The shown interval.
    THistoChildView ViewRange() const;
    THistoStretchView* View() const { return view_.get(); }
    const TCurveMarkers& Markers() const { return markers_; }

    void TBMinChange();
    void TBMaxChange();
    void ButBitClick();
    void ButExpClick();
    void ButCurveClick();
    void ButCurvePointsClick();
    void ButLumDownClick(bool up);
    void ButCntDownClick(bool up);
    void ChooseEqualisation(int32_t type);
    void ButSplitRGBClick();
    // The value or count label clicked: a typed value shows with its count.
    void LabValClick();
    void HistoStretchClick();
    void OpenTransferFunction();
    void CopyTransferFunction();
    // Sets the menu's enabling as the popup shows it.
    void PMMenuPopup();
    void PnHistMouseDown(vcl::TMouseButton button, int32_t x, int32_t y);
    void PnHistMouseMove(int32_t x, int32_t y);
    void PnHistMouseUp(vcl::TMouseButton button, int32_t x, int32_t y);
    void Wheel(int32_t delta, vcl::TShiftState shift);
    void DrawHistogram();
    void LayoutBody();

protected:
    void FormCreate() override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active, true, true); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The controls act only with a document and while the stretch dialog
    // does not own the display.
    bool ControlsAct() const;
    void TakeDocumentView(TAstroDocument& document);
    void SyncSliders();
    void LayoutBottom();
    void ApplyLabelColours();
    void SetLevels(double low, double high);
    void DisplayChanged();
    void NormalizeDocument(double v, TAstroDocument& document);

    std::unique_ptr<THistoStretchView> view_;
    THistoChildView range_ = kInitialHistoChildView;
    QImage marker_;
    TCurveMarkers markers_;
    float lastLow_ = 0.0f;
    float lastHigh_ = 65535.0f;
    int32_t lastType_ = 0;
    bool slidersSettable_ = true;
    bool rightPressed_ = false;
    QSize bodySize_;
};

// Installs the histogram window's maker for the show command.
void InstallHistogramWindow();

} // namespace ov
