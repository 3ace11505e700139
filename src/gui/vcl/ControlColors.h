#pragma once

#include "vcl/SystemColors.h"

class QImage;
class QSize;
class QWidget;

namespace ov::vcl {

// The background (Color) and text colour (Font.Color) of a standard control
// as the program sets them: a plain $00BBGGRR, or a system colour that keeps
// following the colour schemes. They go into the control's palette (Base,
// Window and Button for the background; Text, WindowText and ButtonText for
// the text) in the active and inactive groups, so a disabled control still
// shows the platform's disabled look.
void SetControlColor(QWidget& control, TColor color);
void SetControlFontColor(QWidget& control, TColor color);
// The colour set last, or Fallback when none was set.
TColor ControlColor(const QWidget& control, TColor fallback = clWindow);
TColor ControlFontColor(const QWidget& control, TColor fallback = clWindowText);

class TCanvas;

// Readies the canvas of an owner-drawn list or combo box for one item:
// Buffer (the canvas' image) grows to cover Area, and the canvas takes the
// control's font, its colours (the highlight ones for a selected item), a
// solid brush and a plain pen.
void PrepareItemCanvas(TCanvas& canvas, QImage& buffer, QSize area, const QWidget& control, bool selected);

// Puts the colours of every control that has them into its palette again,
// system colours resolved anew: after the system colours changed.
void ReapplyControlColors();

} // namespace ov::vcl
