/*
 * Reads and sets radio groups by scanning a container's children at each call, so no list of
 * buttons is kept. Every function goes through FindRadio with its own test; buttons nested in an
 * inner widget are not found, as children() holds direct children.
 */
#include "ui/RadioGroups.h"

#include "ui/QKButton.h"

#include <QWidget>

#include <functional>

namespace ov {

namespace {

// The first radio button child of Container for which Test holds.
TMyRadButton* FindRadio(const QWidget& container, const std::function<bool(const TMyRadButton&)>& test)
{
    for (QObject* child : container.children())
        if (auto* radio = dynamic_cast<TMyRadButton*>(child); radio != nullptr && test(*radio)) return radio;
    return nullptr;
}

TMyRadButton* FirstChecked(const QWidget& container)
{
    return FindRadio(container, [](const TMyRadButton& radio) { return radio.Checked(); });
}

} // namespace

int32_t GetRadioGroupValue(const QWidget& container, int32_t base)
{
    const TMyRadButton* checked = FirstChecked(container);
    return checked != nullptr ? checked->Tag - base : 0;
}

// The inverse of GetRadioGroupValue: with base 10, value 2 checks the button tagged 12. If that
// one is already checked, SetChecked does nothing and no OnClick runs.
void SetRadioGroupValue(QWidget& container, int32_t value, int32_t base)
{
    if (TMyRadButton* radio =
            FindRadio(container, [&](const TMyRadButton& r) { return r.Tag == value + base; }))
        radio->SetChecked(true);
}

QString GetCheckedRadioCaption(const QWidget& groupBox)
{
    const TMyRadButton* checked = FirstChecked(groupBox);
    return checked != nullptr ? checked->Text() : QString();
}

bool RadioGroupFocused(const QWidget& groupBox)
{
    return FindRadio(groupBox, [](const TMyRadButton& radio) { return radio.hasFocus(); }) != nullptr;
}

} // namespace ov
