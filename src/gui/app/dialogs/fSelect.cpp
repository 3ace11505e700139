/*
 * Shows a modal list of image documents in a hand-painted grid and lets the user pick one. Execute
 * stores its arguments and opens the dialog; showing it refills Selector, which the grid then
 * paints from and which the caller reads afterwards through Chosen. Mouse and keyboard both go
 * through SelectRow, which keeps the grid's row and the selector's current document in step. The
 * current document also carries a selected mark, taken off before the choice moves and again when
 * the dialog closes.
 */
#include "app/dialogs/fSelect.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr int32_t kClientWidth = 416;
constexpr int32_t kClientHeight = 183;
constexpr int32_t kPanelHeight = 41;
constexpr vcl::TColor kWarningColor = 0x4060D0;
// The cursor row: a pale tone of the selection colour.
constexpr vcl::TColor kPaleHighlight = 0xF8E4CC;
// Relative widths that add up to 8.0. At the design width one unit is 50 pixels, so the columns
// are 25, 165, 65 and 145 pixels wide, 400 in all.
constexpr std::array<double, TImageSelector::kColumns> kColumnUnits = {0.5, 3.3, 1.3, 2.9};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TFormSelect* FormSelect()
{
    return vcl::FindForm<TFormSelect>();
}

void InstallFormSelect()
{
    vcl::TFormFactory<IFormSelect>::Install(
        [] { return std::unique_ptr<IFormSelect>(vcl::CreateForm<TFormSelect>(nullptr)); });
}

TSelectGrid::TSelectGrid(TFormSelect& form, QWidget* parent) : TCustomControl(parent), form_(form)
{
    setFocusPolicy(Qt::StrongFocus);
}

// The 6 extra pixels match the text offset of 3 in Paint. The height follows the canvas font, so
// Paint sets the font before it asks for it.
int32_t TSelectGrid::RowHeight()
{
    return Canvas().TextHeight("Ap") + 6;
}

int32_t TSelectGrid::ColumnWidth(int32_t column) const
{
    const double unit = 50.0 * width() / kDesignWidth;
    return RoundClamped(kColumnUnits[static_cast<size_t>(column)] * unit);
}

// Starts at 1 like Paint, so hits match the drawn cells. At the design width x = 25 is still
// column 0 and x = 26 is column 1; anything right of the cells counts as the last column.
int32_t TSelectGrid::ColumnAt(int32_t x) const
{
    int32_t left = 1;
    for (int32_t c = 0; c < TImageSelector::kColumns; ++c) {
        left += ColumnWidth(c);
        if (x < left) return c;
    }
    return TImageSelector::kColumns - 1;
}

// Row 0 is the title row and row n shows list entry n - 1. The result can lie beyond the list, so
// callers check it.
int32_t TSelectGrid::RowAt(int32_t y)
{
    return (y - 1) / RowHeight();
}

void TSelectGrid::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    if (GlobalOptions.HasSegoeUI) {
        canvas.Font.Name = "Segoe UI";
        canvas.Font.Size = 9;
    }
    canvas.Brush.Color = vcl::clBtnFace;
    canvas.FillRect({0, 0, width(), height()});
    const int32_t rowHeight = RowHeight();
    const TImageSelector& selector = form_.Selector;
    const int32_t rows = static_cast<int32_t>(selector.List.size());
    for (int32_t r = 0; r <= rows; ++r) {
        const int32_t top = 1 + r * rowHeight;
        if (top >= height()) break;
        int32_t left = 1;
        for (int32_t c = 0; c < TImageSelector::kColumns; ++c) {
            const TRect cell{left, top, left + ColumnWidth(c), top + rowHeight};
            left = cell.Right;
            // Set again for each cell, because the warning colour of a differing size would
            // otherwise carry over to the next ones.
            canvas.Font.Color = vcl::clWindowText;
            if (r == 0) {
                canvas.Brush.Color = vcl::clBtnFace;
                canvas.FillRect(cell);
                const std::string title = c == 0 ? SelectorColumnTitle(0) : Translate(SelectorColumnTitle(c));
                canvas.TextOut(cell.Left + 2, cell.Top + 3, Q(title));
                continue;
            }
            const TAstroDocument& document = *selector.List[static_cast<size_t>(r - 1)];
            canvas.Brush.Color = r == Row ? kPaleHighlight : vcl::clWindow;
            canvas.FillRect(cell);
            if (c == 2 && selector.SizeDiffers(document)) canvas.Font.Color = kWarningColor;
            canvas.TextOut(cell.Left + 2, cell.Top + 3, Q(selector.CellText(document, c)));
        }
    }
    // Drawn last so that the cells cannot cover the frame.
    canvas.Brush.Color = vcl::clBtnShadow;
    canvas.FrameRect({0, 0, width(), height()});
}

TFormSelect::TFormSelect(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(kClientWidth, kClientHeight);
    setMinimumSize(295, 150);
    ButOk.SetText("OK");
    ButOk.SetDefault(true);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    dg.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                            int32_t y) { dgMouseDown(button, x, y); };
    dg.OnKeyUp = [this](vcl::TComponent*, int32_t& key, vcl::TShiftState) { dgKeyUp(key); };
    dg.OnKeyPress = [this](vcl::TComponent*, char16_t& key) { dgKeyPress(key); };
}

void TFormSelect::FormCreate()
{
    PrepareLook();
}

// The three values must be stored before ShowModal, because FormShow reads them. Browsing brings
// other documents to the front, so any result but OK shows the reference window again; a null
// reference is allowed.
vcl::TModalResult TFormSelect::Execute(TAstroDocument* reference, const std::string& caption,
                                       bool compareSize)
{
    reference_ = reference;
    compareSize_ = compareSize;
    caption_ = caption;
    const vcl::TModalResult result = ShowModal();
    if (result != vcl::mrOk && reference != nullptr) reference->ShowWindow();
    return result;
}

// Closing does not clear the choice, even after Cancel, so check the result of Execute first.
TAstroDocument* TFormSelect::Chosen() const
{
    return Selector.Current;
}

void TFormSelect::FormShow()
{
    SetText(Q(caption_.empty() ? Translate("Select an image") : caption_));
    // A caption serves one showing only; the next one without a caption gets the default title.
    caption_.clear();
    FillList();
    MarkCurrent(true);
    if (Selector.Current != nullptr) Selector.Current->ShowWindow();
    dg.Row = Selector.List.empty() ? 0 : 1;
    dg.Repaint();
    dg.setFocus();
}

void TFormSelect::FillList()
{
    std::vector<TAstroDocument*> documents;
    if (OVMasterImages != nullptr) {
        OVMasterImages->Reset();
        documents = OVMasterImages->Documents;
    }
    Selector.FillList(documents, reference_, compareSize_);
}

// Call it with false before Selector.Current changes and with true afterwards, or the previous
// document keeps its mark.
void TFormSelect::MarkCurrent(bool selected)
{
    if (Selector.Current != nullptr) Selector.Current->SetSelectedState(selected);
}

void TFormSelect::SelectRow(int32_t row)
{
    if (row < 1 || row > static_cast<int32_t>(Selector.List.size())) return;
    Selector.Current = Selector.List[static_cast<size_t>(row - 1)];
    dg.Row = row;
    Selector.Current->BringToFront();
    dg.Repaint();
}

void TFormSelect::dgMouseDown(vcl::TMouseButton button, int32_t x, int32_t y)
{
    if (button != vcl::mbLeft) return;
    const int32_t row = dg.RowAt(y);
    if (row == 0) {
        Selector.SortByColumn(dg.ColumnAt(x));
        dg.Repaint();
        return;
    }
    MarkCurrent(false);
    if (row > static_cast<int32_t>(Selector.List.size())) return;
    const bool twice = Selector.Click(row, platform::TickCount());
    SelectRow(row);
    MarkCurrent(true);
    // Pressed only after SelectRow, so the dialog closes with the clicked document as the choice.
    if (twice) ButOk.Click();
}

void TFormSelect::dgKeyUp(int32_t& key)
{
    if (key != vcl::VK_UP && key != vcl::VK_DOWN) return;
    const int32_t step = key == vcl::VK_UP ? -1 : 1;
    // Stops at both ends: with three rows, Up on row 1 stays at 1 and Down on row 3 stays at 3.
    const int32_t row = std::clamp(dg.Row + step, 1, static_cast<int32_t>(Selector.List.size()));
    MarkCurrent(false);
    SelectRow(row);
    MarkCurrent(true);
}

void TFormSelect::dgKeyPress(char16_t& key)
{
    if (key != u'\r') return;
    key = 0;
    SelectRow(dg.Row);
    ButOk.Click();
}

void TFormSelect::FormKeyPress(char16_t& key)
{
    if (key != u'\x1b') return;
    key = 0;
    ButCa.Click();
}

void TFormSelect::ButOkClick()
{
    // An empty list may be confirmed too; otherwise a row must be selected, or the dialog stays
    // open.
    if (Selector.List.empty() || dg.Row >= 1) SetModalResult(vcl::mrOk);
}

void TFormSelect::FormClose(vcl::TCloseAction&)
{
    MarkCurrent(false);
}

void TFormSelect::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    BotPanel.setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    ButCa.setGeometry(width() - 88, 8, 80, 25);
    ButOk.setGeometry(width() - 176, 8, 80, 25);
    dg.setGeometry(0, 0, width(), height() - kPanelHeight);
    // Column widths depend on the grid's width, so a new size needs a full repaint.
    dg.Repaint();
}

} // namespace ov
