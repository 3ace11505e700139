#include "vcl/LookControl.h"

#include "base/Colors.h"
#include "vcl/ControlColors.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"

#include <QRadioButton>

namespace ov::vcl {

void SetControlEnabledLook(QWidget& control, bool enabled)
{
    if (auto* own = dynamic_cast<ILookControl*>(&control)) {
        own->SetEnabledLook(enabled);
        return;
    }
    if (dynamic_cast<TLabel*>(&control)) {
        SetControlFontColor(control, EnabledTextColor(enabled));
        return;
    }
    if (dynamic_cast<TCheckBox*>(&control) || dynamic_cast<QRadioButton*>(&control)) {
        control.setEnabled(enabled);
        return;
    }
    if (dynamic_cast<TEdit*>(&control) || dynamic_cast<TMemo*>(&control) ||
        dynamic_cast<TListBox*>(&control) || dynamic_cast<TComboBox*>(&control)) {
        SetControlColor(control, EnabledBackColor(enabled));
        SetControlFontColor(control, EnabledTextColor(enabled));
    }
}

void SetControlsEnabledLook(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls)
        if (control) SetControlEnabledLook(*control, enabled);
}

} // namespace ov::vcl
