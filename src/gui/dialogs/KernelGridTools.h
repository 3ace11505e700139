#pragma once

#include "dialogs/ConvKernel.h"
#include "ui/QKButton.h"
#include "vcl/TStringGrid.h"

#include <functional>

namespace ov {

class TAstroDocument;

namespace vcl {
class TCustomForm;
}

// The 15 x 15 kernel grid and its tools, as the convolution and the
// deconvolution kernel dialogs both show them. The grid's texts live in
// Model; every tool edits the grid only (the dialog calls GridToKernel when
// it convolves or is confirmed) and reports a change through Changed
// (Save excepted).
class TKernelGridTools
{
public:
    // Parent: the form the controls belong to; Document: the document whose
    // selection and stars Get PSF reads.
    TKernelGridTools(vcl::TCustomForm& form, QWidget* parent, TKernelGrid& model,
                     std::function<TAstroDocument*()> document, std::function<void()> changed);

    vcl::TStringGrid ValGrid;
    TXMButton ButReset;
    TXMButton ButPsf;
    TXMButton ButGauss;
    TXMButton ButTrail;
    TXMButton ButRevert;
    TXMButton ButOpen;
    TXMButton ButSave;

    // The model's texts into the grid.
    void ShowGrid();
    // The grid at Left, Top (its designed width 558) and the tool buttons
    // under it; the bottom of the block.
    int32_t Place(int32_t left, int32_t top);

    void ButResetClick();
    void ButPsfClick();
    void ButGaussClick();
    void ButTrailClick();
    void ButRevertClick();
    void ButOpenClick();
    void ButSaveClick();

private:
    void Edited();
    bool KernelGridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DrawKernelGridCell(int32_t col, int32_t row, QPainter& painter, const QRect& rect) const;

    vcl::TCustomForm& form_;
    TKernelGrid& model_;
    std::function<TAstroDocument*()> document_;
    std::function<void()> changed_;
};

// The one- or two-value prompt for a kernel tool's question, remembering
// the answers per caption.
bool AskKernelPrompt(const std::string& caption, std::span<TKernelAsk> values);

} // namespace ov
