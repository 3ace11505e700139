#pragma once

#include "atlas/ObjectInfo.h"
#include "documents/drawing/TImg32.h"
#include "ui/TBiButton.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TCustomControl.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TRect.h"

#include <QFrame>

#include <array>
#include <cstdint>

namespace ov {

class TAChart;
class TFormAtlasInfo;
struct TSkyItem;

// The information grid: three columns (40 %, 30 % and the rest of the width)
// and five rows that the window paints; a click selects a row.
class TAtlasInfoGrid : public vcl::TCustomControl
{
public:
    TAtlasInfoGrid(TFormAtlasInfo& form, QWidget* parent);

    std::array<int32_t, 3> ColWidths{};
    int32_t RowHeight = 20;
    int32_t GridLineWidth = 1;
    // The selected row.
    int32_t Row = 0;

    TRect CellRect(int32_t col, int32_t row) const;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;

private:
    TFormAtlasInfo& form_;
};

// The object information window the atlas opens for a clicked object: name,
// position, magnitude, altazimuth, culmination, rising and setting, and a
// 24-hour altitude graph with the Moon's distance and phase. The date steps
// by days; times are local or UT. For the kinds that have it, "Show always"
// writes Item.Marked, which the atlas hands to the provider after OK.
//
//   if (ExecuteAtlasInfo(item, index, chart) == vcl::mrOk)
//       provider->SetItemFlag(index, item.Marked);
class TFormAtlasInfo : public vcl::TForm
{
public:
    static constexpr int32_t kHelpContext = 717;

    explicit TFormAtlasInfo(QWidget* parent = nullptr);

    vcl::TEdit EdName{this};
    vcl::TCheckBox CBAlwaysVisible{this};
    vcl::TButton ButObs{this};
    QFrame ShapeDG{this};
    TAtlasInfoGrid DG{*this, this};
    vcl::TPaintBox PBox{this};
    vcl::TGroupBox GBDate{this};
    vcl::TLabel LabelUT{&GBDate};
    vcl::TLabel LabelLT{&GBDate};
    TBiButton ButTime1{&GBDate};
    TBiButton ButTime7{&GBDate};
    TBiButton ButTime30{&GBDate};
    vcl::TLabel LabDay1{&GBDate};
    vcl::TLabel LabDay7{&GBDate};
    vcl::TLabel LabDay30{&GBDate};
    vcl::TCheckBox CBUT{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButHelp{this};

    // Set by the atlas before showing; not owned.
    TSkyItem* Item = nullptr;
    int32_t ItemIndex = -1;
    TAChart* Chart = nullptr;
    // The object, the date and the texts.
    TObjectInfo Info;
    // The mouse column over the graph, 0 when elsewhere.
    int32_t MouseX = 0;
    TImg32 Graph{true};
    bool GridClicked = false;

    // The state of "UT" kept from one window to the next.
    static bool& InfoShowsUT();

    void ShiftDays(int32_t days);
    void UpdateTimeLabels();
    void DrawAltitudeGraph();

    void CBAlwaysVisibleClick();
    void DGMouseDown();
    void DGDrawCell(vcl::TCanvas& canvas, int32_t col, int32_t row, const TRect& rect,
                    const TObjectInfo::TGridTexts& cells);
    void ButTime1ButtonClick(vcl::TComponent* sender);
    void CBUTClick();
    void PBoxMouseMove(int32_t x);
    void PBoxMouseLeave();
    void PBoxPaint();
    void ButObsClick();
    void ButHelpClick();

    // The grid's texts for this paint (the compass labels from the chart).
    TObjectInfo::TGridTexts GridTexts();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyPress(char16_t& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the window modally for Item (its item number Index) at the chart's
// date; the window is gone when this returns.
vcl::TModalResult ExecuteAtlasInfo(TSkyItem& item, int32_t itemIndex, TAChart& chart);

} // namespace ov
