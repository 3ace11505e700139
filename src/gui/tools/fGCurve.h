#pragma once

#include "tools/IFormGrowCurve.h"
#include "tools/WindowPlacement.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TChart.h"
#include "vcl/TForm.h"
#include "vcl/TMemo.h"

#include <QTabWidget>

#include <memory>
#include <string>

namespace ov {

// "Growth curve": the growth curves of a document's stars as a magnitude
// chart, an S/N chart and a text table, each page saved, copied and printed
// with the buttons on the right. A new window per command; it frees itself
// when closed.
class TFormGrowCurve : public vcl::TForm, public IFormGrowCurve
{
public:
    explicit TFormGrowCurve(QWidget* parent = nullptr);

    void SetCaption(const std::string& caption) override;
    void SetCurves(std::unique_ptr<TBWImage> curves) override;
    void ShowPlaced() override;

    // Fills both charts and the text page from a growth table.
    void Compute(const TBWImage& table);

    // Where the last growth-curve window was left (shared by all).
    static TPlacementMemory& LastPlacement();

    QTabWidget PCGro{this};
    QWidget TabSheet1;
    QWidget TabSheet2;
    QWidget TabSheet3;
    vcl::TChart Chart1{&TabSheet1};
    vcl::TChart Chart2{&TabSheet2};
    vcl::TMemo Memo1{&TabSheet3};
    QWidget Panel1{this};
    vcl::TButton ButSave{&Panel1};
    vcl::TButton ButCopy{&Panel1};
    vcl::TButton ButPrint{&Panel1};
    vcl::TButton ButHelp{&Panel1};
    TQKLang QKLang1{this};

    void ButSaveClick();
    void ButCopyClick();
    void ButPrintClick();
    // The chart of the page shown; null on the "Data" page.
    vcl::TChart* ShownChart();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ChartClickSeries(bool magnitude, vcl::TChartSeries& series, int32_t index);
    void FollowThemeGrid();
};

void InstallGrowCurveWindow();

} // namespace ov
