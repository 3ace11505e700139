/*
 * Edits a convolution kernel in a grid of text cells, with a row of tool buttons below it. The
 * kernel itself lives in model_, which the owner passes in; the grid only shows it. Typing goes
 * from the grid into the model, while the tools change the model first, then call ShowGrid to copy
 * it back and Edited to tell the owner. A tool that is cancelled or fails stops before both steps.
 * AskKernelPrompt provides the modal prompts for the tools that need numbers.
 */
#include "dialogs/KernelGridTools.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "dialogs/KernelFile.h"
#include "dialogs/TAsk2f.h"
#include "tools/TAsk1f.h"
#include "vcl/QtColors.h"
#include "vcl/SystemColors.h"
#include "vcl/TCustomForm.h"
#include "vcl/UiServices.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kKernelGridDesignedWidth = 558;
constexpr int32_t kKernelGridHeight = 348;
constexpr int32_t kKernelToolHeight = 26;

} // namespace

// form and model are kept as references and must outlive this object. Either callback may be
// empty: without document the PSF tool does nothing, and without changed edits are not reported.
TKernelGridTools::TKernelGridTools(vcl::TCustomForm& form, QWidget* parent, TKernelGrid& model,
                                   std::function<TAstroDocument*()> document, std::function<void()> changed)
    : ValGrid(parent), ButReset(parent), ButPsf(parent), ButGauss(parent), ButTrail(parent),
      ButRevert(parent), ButOpen(parent), ButSave(parent), form_(form), model_(model),
      document_(std::move(document)), changed_(std::move(changed))
{
    ValGrid.Tag = kKernelGridDesignedWidth;
    ValGrid.SetSize(TKernelGrid::kSide, TKernelGrid::kSide);
    // Calibri's narrow figures keep long numbers readable in the small cells.
    if (GlobalOptions.HasCalibri) {
        QFont font = ValGrid.font();
        font.setFamily(QStringLiteral("Calibri"));
        // pointSizeF is -1 for a font whose size was set in pixels; the maximum turns that into 8
        // points as well as lifting smaller sizes.
        font.setPointSizeF(std::max(font.pointSizeF(), 8.0));
        ValGrid.setFont(font);
    }
    // Stores the text as typed, without checking that it is a number; the characters were already
    // filtered by OnKeyPress.
    ValGrid.OnSetEditText = [this](int32_t col, int32_t row) {
        model_.Cell(col, row) = ValGrid.Cell(col, row).toStdString();
    };
    ValGrid.OnKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        return KernelGridKeyDown(key, modifiers);
    };
    ValGrid.OnKeyPress = [this](char16_t& key) {
        // The filter works on a single char, so anything outside ASCII is passed as 0x7F instead
        // of being cut to a byte that could look like a valid character. A refused key is set to 0
        // and is not typed.
        char c = key < 128 ? static_cast<char>(key) : '\x7f';
        if (!KernelGridKeyPress(c)) {
            key = 0;
            return;
        }
        key = static_cast<char16_t>(c);
        Edited();
    };
    ValGrid.OnDrawCell = [this](int32_t col, int32_t row, QPainter& painter, const QRect& rect) {
        DrawKernelGridCell(col, row, painter, rect);
    };
    ButReset.SetText("Reset");
    ButReset.OnClick = [this](vcl::TComponent*) { ButResetClick(); };
    ButPsf.SetText("Get PSF");
    ButPsf.OnClick = [this](vcl::TComponent*) { ButPsfClick(); };
    ButGauss.SetText("Gauss");
    ButGauss.OnClick = [this](vcl::TComponent*) { ButGaussClick(); };
    ButTrail.SetText("Trail");
    ButTrail.OnClick = [this](vcl::TComponent*) { ButTrailClick(); };
    ButRevert.SetText("Rotate");
    ButRevert.OnClick = [this](vcl::TComponent*) { ButRevertClick(); };
    ButOpen.SetHint("Open");
    ButOpen.SetIconName("09_Open");
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButSave.SetHint("Save");
    ButSave.SetIconName("10_Save");
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
}

// Copies the whole model into the grid. It does not call Edited, so the owner can use it to show a
// kernel without a change being reported.
void TKernelGridTools::ShowGrid()
{
    for (int32_t row = 0; row < TKernelGrid::kSide; ++row)
        for (int32_t col = 0; col < TKernelGrid::kSide; ++col)
            ValGrid.SetCell(col, row, QString::fromStdString(model_.Cell(col, row)));
}

// Returns the bottom edge of the tool row, so the caller can place its next controls below. With
// top 10 the grid ends at 358, the buttons stand at 364 and the result is 390.
int32_t TKernelGridTools::Place(int32_t left, int32_t top)
{
    ValGrid.setGeometry(left, top, kKernelGridDesignedWidth, kKernelGridHeight);
    // Cells fill the grid less its frame.
    ValGrid.SetDefaultColWidth((ValGrid.Width() - 14) / TKernelGrid::kSide);
    // Integer division leaves any remainder as a small gap at the edge, so that the cells together
    // are never larger than the space less the frame.
    ValGrid.SetDefaultRowHeight((ValGrid.Height() - 18) / TKernelGrid::kSide);
    const int32_t y = top + kKernelGridHeight + 6;
    int32_t x = left;
    for (TXMButton* button : {&ButReset, &ButPsf, &ButGauss, &ButTrail, &ButRevert}) {
        button->setGeometry(x, y, 80, kKernelToolHeight);
        x += 86;
    }
    // Five buttons 86 apart leave x at left + 430, so Open stands at left + 440 and Save at left +
    // 478, set off from the others and still within the grid's width.
    ButOpen.setGeometry(x + 10, y, 34, kKernelToolHeight);
    ButSave.setGeometry(x + 48, y, 34, kKernelToolHeight);
    return y + kKernelToolHeight;
}

void TKernelGridTools::Edited()
{
    if (changed_) changed_();
}

void TKernelGridTools::ButResetClick()
{
    // The order matters for all the tools: by the time the owner is told, the model and the grid
    // already agree.
    ResetKernel(model_);
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButPsfClick()
{
    // The document is asked for at each click instead of being kept, since the owner may have
    // moved on to another one or have none.
    TAstroDocument* document = document_ ? document_() : nullptr;
    if (document == nullptr || !KernelFromDocument(model_, *document, form_.Text().toStdString())) return;
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButGaussClick()
{
    // AskKernelPrompt is handed over as the way to ask for the parameters; when the call returns
    // false, neither the grid nor the owner is disturbed.
    if (!GaussKernel(model_, AskKernelPrompt)) return;
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButTrailClick()
{
    if (!MotionBlurKernel(model_, AskKernelPrompt)) return;
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButRevertClick()
{
    RotateKernel180(model_);
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButOpenClick()
{
    // The title goes in as the current caption and comes back as the one for the loaded kernel. It
    // is put on the form only after a successful load.
    std::string caption = form_.Text().toStdString();
    if (!LoadKernelFile(model_, caption)) return;
    form_.SetText(QString::fromStdString(caption));
    ShowGrid();
    Edited();
}

void TKernelGridTools::ButSaveClick()
{
    SaveKernelFile(model_);
}

bool TKernelGridTools::KernelGridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Takes Ctrl without Shift only; all other combinations are left to the grid.
    if ((modifiers & Qt::ControlModifier) == 0 || (modifiers & Qt::ShiftModifier) != 0) return false;
    // Without a current cell the grid may give a negative index, which is treated as the first
    // column or row.
    const int32_t col = std::max(ValGrid.Col(), 0), row = std::max(ValGrid.Row(), 0);
    if (key == Qt::Key_C) {
        vcl::UiServices().SetClipboardText(model_.Cell(col, row));
        return true;
    }
    if (key != Qt::Key_V) return false;
    // KernelGridPaste gets no cell of its own, so the target has to be set in the model
    // beforehand.
    model_.Col = col;
    model_.Row = row;
    if (KernelGridPaste(model_, vcl::UiServices().ClipboardText())) {
        ValGrid.SetCell(col, row, QString::fromStdString(model_.Cell(col, row)));
        Edited();
    }
    // Ctrl+V counts as handled even when the paste was refused. Returning false would let the grid
    // act on the key itself and bring in the rejected text.
    return true;
}

void TKernelGridTools::DrawKernelGridCell(int32_t col, int32_t row, QPainter& painter,
                                          const QRect& rect) const
{
    painter.setPen(vcl::ToQColor(FaceShadeColor()));
    // Top and left lines are enough for the grid pattern, because the neighbours to the right and
    // below draw theirs. The ring is drawn afterwards, so that it covers these lines.
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    const TKernelCellRing ring = KernelCellRing(col, row);
    // Colour 0 stands for a cell without a ring, so black cannot be used as a ring colour.
    if (ring.Color == 0) return;
    const TColor window = vcl::SysColor(vcl::clWindow);
    // The sum lightens all three channels at once, for example 0x808080 to 0x8C8C8C. A channel
    // above 0xF3 would carry into the next one, so ring colours have to stay at or below that.
    painter.setPen(vcl::ToQColor(SkinShiftColor(window, ring.Color + 0x0C0C0C, ring.Color)));
    // The right and bottom of a QRect are its last pixels inside, so the ring stays within this
    // cell and is not overdrawn by its neighbours.
    if (ring.Right) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (ring.Left) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (ring.Bottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (ring.Top) painter.drawLine(rect.topLeft(), rect.topRight());
}

// Values holds the limits and defaults on entry and the answers on return. They are written only
// after OK, so a cancelled prompt leaves them as they were.
bool AskKernelPrompt(const std::string& caption, std::span<TKernelAsk> values)
{
    if (values.size() == 1) {
        TAsk1f* ask = Ask1f();
        if (ask == nullptr) return false;
        const TKernelAsk& v = values[0];
        ask->Setup(caption, "", v.Min, v.Max, v.Value, v.Step, true, true, 0);
        if (ask->ShowModal() != vcl::mrOk) return false;
        values[0].Value = ask->Value;
        return true;
    }
    TAsk2f* ask = Ask2f();
    // One value was dealt with above, so only a pair is accepted here. An empty or longer list
    // returns false before values[0] and values[1] are read.
    if (ask == nullptr || values.size() != 2) return false;
    const TKernelAsk &a = values[0], &b = values[1];
    ask->Setup(caption, a.Min, a.Max, a.Value, a.Step, b.Min, b.Max, b.Value, b.Step, true, true, true, 0);
    if (ask->ShowModal() != vcl::mrOk) return false;
    values[0].Value = ask->Value1;
    values[1].Value = ask->Value2;
    return true;
}

} // namespace ov
