#pragma once

#include "astrometry/BatchPhotometryView.h"
#include "astrometry/IFormBatchPhotometry.h"
#include "astrometry/TBatchPhotometry.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TChart.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TTextEditor.h"

#include <QTabWidget>

#include <memory>
#include <string>

namespace ov {

// "Batch photometry": the result of a batch photometry run as the flux
// report, flux curves of stars or star ratios, the magnitude table of the
// line template and magnitude curves. Owns the run's measurements and frees
// itself when closed.
class TFormBatchPhotometry : public vcl::TForm, public IFormBatchPhotometry
{
public:
    explicit TFormBatchPhotometry(QWidget* parent = nullptr);

    QWidget LeftPanel{this};
    vcl::TGroupBox GroupOptions{&LeftPanel};
    vcl::TComboBox CBDate{&GroupOptions};
    vcl::TEdit EdFormat{&GroupOptions};
    vcl::TCheckBox CBCheckStar{&GroupOptions};
    vcl::TButton ButHelp{&GroupOptions};
    vcl::TGroupBox GroupFlux{&LeftPanel};
    vcl::TEdit EdFlux{&GroupFlux};
    vcl::TButton ButFlux{&GroupFlux};
    vcl::TGroupBox GroupMag{&LeftPanel};
    vcl::TEdit EdMag{&GroupMag};
    TNumEdit EdMagOff{&GroupMag};
    vcl::TMemo MemoFormat{&GroupMag};
    vcl::TButton ButCalc{&GroupMag};
    vcl::TButton ButMag{&GroupMag};
    QTabWidget PCMain{this};
    vcl::TTextEditor MemoFlux{nullptr};
    vcl::TChart ChartFlux{nullptr};
    vcl::TTextEditor MemoMag{nullptr};
    vcl::TChart ChartMag{nullptr};
    vcl::TPopupMenu PMText{this};
    vcl::TMenuItem Save1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem CopySheet1{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem HelpText1{this};
    vcl::TPopupMenu PMMenuGraph{this};
    vcl::TMenuItem CopyGraph1{this};
    vcl::TMenuItem InterpolationLinear1{this};
    vcl::TMenuItem InterpolationAverage1{this};
    vcl::TMenuItem HelpGraph1{this};

    // IFormBatchPhotometry
    void SetBatch(std::unique_ptr<TBatchPhotometry> batch) override;
    void FillFluxTable() override { ShowFluxTable(); }
    void Show() override { TForm::Show(); }

    void ShowFluxTable();
    void ButCalcClick();
    // False (with a beep) when the text names no number.
    bool ButFluxClick();
    bool ButMagClick();
    // Linear true: the straight line, else the running mean.
    void Interpolation1Click(bool linear);
    void CopySheet1Click();
    void CopyAll1Click();
    void CopyGraph1Click();
    void Save1Click();
    // Ctrl with plus, minus or 0 in either editor steps both editors' font;
    // true when the key was taken.
    bool MemoFluxKeyDown(int32_t& key, vcl::TShiftState shift);
    // The text of point Index of data curve Curve (0: the first plotted).
    std::string PointInfo(bool magnitudePage, int32_t curve, int32_t index) const;

    const TBatchPhotometry* Batch() const { return batch_.get(); }

protected:
    void FormClose(vcl::TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBatchDateAxis DateAxis() const;
    bool MagnitudePage() const;
    vcl::TTextEditor& ActiveEditor();
    vcl::TChart& ActiveChart();
    void PlotCurve(vcl::TChart& chart, std::vector<TCurvePoint> points, int32_t slot, bool first);
    void FontStep(bool up);
    void SetEditorsFont(const QFont& font);
    void ClickPoint(bool magnitudePage, int32_t curve, int32_t index);

    std::unique_ptr<TBatchPhotometry> batch_;
    // The points of each data series, per chart (flux, magnitude).
    std::vector<std::vector<TCurvePoint>> curves_[2];
};

// Installs the window's maker for the batch photometry command.
void InstallBatchPhotometryWindow();

} // namespace ov
