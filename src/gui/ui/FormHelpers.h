#pragma once

#include "vcl/SystemColors.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

class QFont;
class QWidget;

namespace ov {

namespace vcl {
class TCanvas;
class TEdit;
class TLabel;
class TPaintBox;
} // namespace vcl

// Small services of forms and controls.

// Puts a picture of the form on the clipboard: its client area on a margin
// of ScaleByDpi(6) in Color, the Title above it ("Segoe UI" 9 points) and a
// frame around the whole.
void CopyFormToClipboard(QWidget& form, vcl::TColor color, const QString& title);
// Puts what the paint box shows on the clipboard.
void CopyPaintBoxToClipboard(vcl::TPaintBox& paintBox);

// An outline from (Left, Top) to (Right, Top), (Right, Bottom), (Left,
// Bottom) and back, in the current pen.
void CanvasFrameLines(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Runs the colour dialog preset with the edit's "#RRGGBB" colour (Default
// when it cannot be read); a chosen colour goes back into the edit as "#"
// and six upper-case hexadecimal digits. True when one was chosen.
bool PickColorToEdit(vcl::TEdit& edit, vcl::TColor defaultColor);
// "#RRGGBB" (the "#" read as a hexadecimal prefix) as a colour, Default when
// unreadable; and back.
vcl::TColor ColorFromHashText(const QString& text, vcl::TColor defaultColor);
QString HashTextOfColor(vcl::TColor color);

void SetControlsVisible(std::initializer_list<QWidget*> controls, bool visible);
void SetLabelsFontSize(std::initializer_list<vcl::TLabel*> labels, int32_t size);
// The font becomes bold or plain.
void SetBold(QFont& font, bool bold);

} // namespace ov
