/*
 * Two independent helpers that keep no state: one stacks the given buttons in a panel, the other
 * turns a wheel movement into a zoom percentage.
 */
#include "tools/ChartWindowParts.h"

#include "vcl/TButton.h"

#include <QIcon>
#include <QVBoxLayout>

#include <cmath>

namespace ov {

void BuildSideButtons(QWidget& panel, std::initializer_list<TSideButton> buttons)
{
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(1, 2, 1, 2);
    for (const TSideButton& item : buttons) {
        item.Button->SetHint(QString::fromUtf8(item.Hint));
        item.Button->setIcon(QIcon::fromTheme(QString::fromUtf8(item.Icon)));
        item.Button->setFlat(true);
        item.Button->setFixedSize(24, 24);
        layout->addWidget(item.Button);
    }
    layout->addStretch();
    panel.setFixedWidth(26);
}

double ChartWheelPercent(int delta, bool shift)
{
    if (delta == 0) return 0;
    // Only the sign of delta counts. The backward factor is 1/1.2, so one turn each way cancels
    // out.
    double factor = delta > 0 ? 1.2 : 0.8333333333333334;
    // Four Shift steps equal one full step: forward, each gives about 104.66 percent.
    if (shift) factor = std::pow(factor, 0.25);
    return factor * 100;
}

} // namespace ov
