#pragma once

#include "base/Colors.h"
#include "ui/ColorSchemes.h"
#include "ui/FontSteps.h"
#include "vcl/LookControl.h"
#include "vcl/QtColors.h"
#include "vcl/TCustomForm.h"

#include <QFont>

#include <cstdint>
#include <initializer_list>

class QCalendarWidget;
class QComboBox;

namespace ov {

class TXMButton;

// The process-wide look of the windows: colour schemes, title bars and dark
// editors (TCustomForm.h), the enabled look of controls (LookControl.h),
// font steps (FontSteps.h), and the joining of drawn buttons into strips.

// Writes scheme N (0..8, ColorSchemes.h) into the system colours of the
// program's windows in one call; any other N does nothing.
void ApplySysColorScheme(int32_t n);

// Left and Right become one strip: the sides where they touch are square,
// and Left reaches one pixel under Right.
void JoinButtons(TXMButton& left, TXMButton& right);
// Buttons side by side become one strip: only the outer sides stay round,
// each button but the last reaches one pixel under the next.
void JoinButtonRow(std::initializer_list<TXMButton*> buttons);

// Font steps of the editors on a Qt font (pixel size -Height).
void SetFontSizeStep(QFont& font, double step);
void ChangeFontSizeStep(QFont& font, bool up, double& step);
bool HandleFontZoomKey(int32_t& key, vcl::TShiftState shift, QFont& font, double defaultStep, double& step);

// The edit and the items of a drop-down list ScaleByDpi(17) pixels high.
void SetComboItemHeight(QComboBox& combo);
// A month calendar in window colours with a blue title (0xC8A820) and the
// days of the neighbouring months in the 3-D dark shadow.
void SetCalendarColors(QCalendarWidget& calendar);
// The grid colour of chart axes: window text blended into the window.
inline vcl::TColor ChartGridColor()
{
    return TextWindowBlend();
}
// Sets the grid colour of an axis (anything with setGridLineColor(QColor)).
template <class Axis> void SetChartGridColor(Axis& axis)
{
    axis.setGridLineColor(vcl::ToQColor(ChartGridColor()));
}

} // namespace ov
