#pragma once

#include <initializer_list>

class QWidget;

namespace ov {

namespace vcl {
class TButton;
}

// What the chart windows (profile, growth curve) share: the column of flat
// icon buttons at their right, and the wheel's zoom step.

struct TSideButton
{
    vcl::TButton* Button;
    const char* Hint; // untranslated
    const char* Icon; // a theme icon name
};
// Lays Buttons out top-down in Panel, each 24 x 24 with its hint and icon.
void BuildSideButtons(QWidget& panel, std::initializer_list<TSideButton> buttons);

// The zoom percentage of a wheel turn: 120 forward, 83.3 backward, the fourth
// root of that step with Shift; 0 for no turn.
double ChartWheelPercent(int delta, bool shift);

} // namespace ov
