#pragma once

#include "preprocessing/IFormPreReport.h"
#include "ui/TPageControl.h"
#include "vcl/TChart.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TMenus.h"
#include "vcl/TTextEditor.h"
#include "vcl/TTimer.h"

#include <QPoint>

#include <cstdint>
#include <memory>

namespace ov {

// The report of a preprocessing run: its log on the Text page and one
// per-frame quantity of its statistics charted on the Graph page. Closing
// only hides it; the newest hidden reports stay for the menu command that
// shows them again.
class TFormPreReport : public vcl::TForm, public IFormPreReport
{
public:
    static constexpr int32_t kPageText = 0;
    static constexpr int32_t kPageGraph = 1;

    explicit TFormPreReport(QWidget* parent = nullptr);
    ~TFormPreReport() override;

    // The window's running number among the reports of this program run.
    int32_t Number = 0;

    TPageControl PCMain{this};
    QWidget TSText;
    QWidget TSGraph;
    vcl::TTextEditor REdit{&TSText};
    vcl::TComboBox CBGraph{&TSGraph};
    vcl::TChart ChartPreproc{&TSGraph};
    vcl::TPopupMenu PMText{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem Save1{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem Help1{this};
    vcl::TPopupMenu PMGraph{this};
    vcl::TMenuItem CopyImage1{this};
    vcl::TMenuItem CopyText1{this};
    vcl::TMenuItem CopySheet1{this};
    vcl::TMenuItem Interpolation1{this};
    vcl::TMenuItem Interpolation2{this};
    vcl::TMenuItem HelpGraph1{this};
    vcl::TTimer Timer1{this};

    // IFormPreReport
    void Show() override { TForm::Show(); }

    // Takes the run's report: caption, log lines, place and statistics
    // (owned from now on).
    void SetReport(TPreprocReport report);
    const TPreprocStatistics* Statistics() const { return statistics_.get(); }

    void DrawChart();
    void PCMainChange();
    void CBGraphChange();
    void ChartPreprocClickSeries(vcl::TChartSeries& series, int32_t valueIndex, Qt::MouseButton button);
    void ChartPreprocMouseDown(Qt::MouseButton button, QPoint pos);
    void ChartPreprocMouseUp(Qt::MouseButton button, QPoint pos);
    void CopyImage1Click();
    // Spreadsheet: the decimal separator of the user's locale.
    void CopyText1Click(bool spreadsheet);
    // Average false: the straight line.
    void Interpolation1Click(bool average);
    void Save1Click();
    void Copy1Click();
    void FontP1Click() { FontStep(1); }
    void FontM1Click() { FontStep(-1); }
    // Ctrl with plus or minus changes the font, Ctrl+0 resets it; true
    // when the key was taken.
    bool REditKeyDown(int32_t key, Qt::KeyboardModifiers modifiers);
    void PMGraphPopup();
    void Timer1Timer();
    void Help1Click();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void FontStep(int32_t step);
    void ApplyFont();

    std::unique_ptr<TPreprocStatistics> statistics_;
    bool shownOnce_ = false;
    bool chartPending_ = false;
    QPoint rightDownAt_;
    bool rightDown_ = false;
};

// Opens a new report window for each report of a run.
void InstallFormPreReport();

} // namespace ov
