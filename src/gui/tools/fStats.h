#pragma once

#include "documents/forms/IFormStats.h"
#include "tools/StatisticsEngine.h"
#include "tools/ToolWindowForm.h"
#include "vcl/TMenus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The statistics window: the figures of a document's image, rectangle
// selection or mask, listed one per line; in real time it recomputes while
// the image or the selection changes. The highlighted line, the hidden
// fields and the font step are shared by every statistics window.
class TFormStats : public TToolWindowOf<IFormStats>
{
public:
    explicit TFormStats(QWidget* parent = nullptr);

    // The class's sizes for the run.
    static TToolWindowSizes& Sizes();

    THandlePanel* PanStats;
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem Copy{this};
    vcl::TMenuItem CopyAll{this};
    vcl::TMenuItem Sep1{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem Fields{this};
    vcl::TMenuItem FieldPath{this};
    vcl::TMenuItem FieldPixels{this};
    vcl::TMenuItem FieldRange{this};
    vcl::TMenuItem FieldAverage{this};
    vcl::TMenuItem Sep2{this};
    vcl::TMenuItem RealTimeItem{this};
    vcl::TMenuItem Sep3{this};
    vcl::TMenuItem MenuHelp{this};

    std::vector<std::string> Lines;
    int32_t LineHeight = 16;
    int32_t ValueColumn = 50;
    int32_t TopLine = 0;
    bool RealTime = false;
    TStatisticsRecord Stats;

    void SetDocument(TAstroDocument* document) override;
    void UpdateAt(TAstroDocument* document, bool tracking, int32_t dx, int32_t dy) override;
    // The document was saved or renamed: the caption and the "Path" line
    // follow its file.
    void Refresh(TAstroDocument* document) override;

    void Compute(int32_t dx, int32_t dy);
    void BuildText();
    void Layout();
    // Scrolls by Step lines; repaints when the top line changed.
    void ScrollBy(int32_t step);
    // The list's mouse: a double click toggles the highlight of the line
    // at Y, a right press picks the line Copy takes.
    void PanStatsDblClick(int32_t y);
    void PanStatsRightPress(int32_t y);
    void CopyClick();
    void CopyAllClick();
    void FontStep(int32_t step);
    void FieldClick(int32_t bit);
    void RealTimeClick();
    // Sets the check marks and enabling the menu shows.
    void PrepareMenu();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintStats();
    int32_t pickedLine_ = -1;
    // Not shown yet: the first show fits the height to the list.
    bool firstShow_ = true;
};

// Every statistics window rebuilds its lines from its stored figures.
void RebuildStatisticsWindows();
// Installs the statistics window's maker for the show command.
void InstallStatisticsWindow();

} // namespace ov
