/*
 * Moves control values between a form and a store of text lines. StoreForm turns each tagged
 * control it can record into text under an identifier built from the form's and the control's
 * names. RestoreForm splits each line at its percent sign, keeps those of its own form and passes
 * the value to ApplyValue. ValueOf and SetValueOf are the two directions of one mapping, so a new
 * kind of control has to be added to both.
 */
#include "base/AutosaverForms.h"

#include "base/options/OptionsField.h"
#include "ui/QKButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TListBox.h"
#include "vcl/TRadioGroup.h"
#include "vcl/TextHelpers.h"

#include <exception>
#include <optional>
#include <string>

namespace ov {

namespace {

std::string NameOf(const QObject& object)
{
    return object.objectName().toStdString();
}

// The value text of a control that the store records; nothing for the others.
std::optional<std::string> ValueOf(vcl::TComponent& component)
{
    if (auto* edit = dynamic_cast<vcl::TEdit*>(&component)) return edit->text().toStdString();
    if (auto* box = dynamic_cast<vcl::TCheckBox*>(&component)) return box->Checked() ? "1" : "0";
    // One test reads both TMyChkBox and TMyRadButton, which SetValueOf handles one by one.
    if (auto* toggle = dynamic_cast<TMyToggleControl*>(&component)) return toggle->Checked() ? "1" : "0";
    if (auto* list = dynamic_cast<vcl::TListBox*>(&component)) return OptionValueText(list->ItemIndex());
    if (auto* combo = dynamic_cast<vcl::TComboBox*>(&component)) return OptionValueText(combo->ItemIndex());
    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(&component)) return OptionValueText(group->ItemIndex());
    return std::nullopt;
}

// Sets Component from Value; false when it is not a control that the store
// records.
bool SetValueOf(vcl::TComponent& component, std::string_view value)
{
    // Comes before the test for an empty value, because for an edit empty text is a real value
    // that clears it.
    if (auto* edit = dynamic_cast<vcl::TEdit*>(&component)) {
        edit->SetText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        return true;
    }
    // ValueOf serves here only to tell whether the control is of a recorded kind; the text it
    // returns is not used.
    if (!ValueOf(component)) return false;
    // Still true, so that ApplyValue takes the line as dealt with and stops searching.
    if (value.empty()) return true;
    int32_t number = 0;
    // Text such as "abc" thus unchecks a box or chooses the first item, while "2" checks a box
    // just as "1" does.
    if (!ParseOptionValue(value, number)) number = 0;
    if (auto* box = dynamic_cast<vcl::TCheckBox*>(&component))
        box->SetChecked(number != 0);
    else if (auto* box = dynamic_cast<TMyChkBox*>(&component))
        box->SetChecked(number != 0);
    else if (auto* button = dynamic_cast<TMyRadButton*>(&component))
        button->SetChecked(number != 0);
    else if (auto* list = dynamic_cast<vcl::TListBox*>(&component))
        list->SetItemIndex(number);
    else if (auto* combo = dynamic_cast<vcl::TComboBox*>(&component))
        combo->SetItemIndex(number);
    else if (auto* group = dynamic_cast<vcl::TRadioGroup*>(&component))
        group->SetItemIndex(number);
    return true;
}

} // namespace

void StoreForm(TAutosaver& store, const vcl::TCustomForm& form)
{
    // Names are put in upper case for storing and for restoring, so a change of case alone does
    // not lose a stored value.
    const std::string formName = UpperCaseAscii(NameOf(form.Widget()));
    for (vcl::TComponent* component : form.Components()) {
        auto* control = dynamic_cast<vcl::TControl*>(component);
        if (!control || component->Tag != AutosaveTag) continue;
        const std::optional<std::string> value = ValueOf(*component);
        // A tagged control of another kind, such as a label, leaves no line at all.
        if (!value) continue;
        store.SetValue(TAutosaver::EncodeIdent(formName, UpperCaseAscii(NameOf(control->Widget()))), *value);
    }
}

void RestoreForm(const TAutosaver& store, vcl::TCustomForm& form)
{
    const std::string formName = UpperCaseAscii(NameOf(form.Widget()));
    // A control's handler may record values while the form is restored: the
    // lines are read by position, each one copied first.
    for (size_t i = 0; i < store.Lines.size(); ++i) {
        const std::string line = store.Lines[i];
        // The first percent sign ends the identifier, so a value may hold more of them: what
        // follows it in "AB%50%" is "50%".
        const size_t percent = line.find('%');
        // Passes over lines of up to five characters, without a percent sign, or with nothing
        // before it.
        if (line.size() <= 5 || percent == std::string::npos || percent == 0) continue;
        std::string lineForm, control;
        if (!TAutosaver::DecodeIdent(std::string_view(line).substr(0, percent), lineForm, control) ||
            lineForm != formName)
            continue;
        try {
            // The value is a view into the local copy of the line, so it stays valid even if a
            // handler changes the store meanwhile.
            ApplyValue(form, control, std::string_view(line).substr(percent + 1));
        } catch (const std::exception&) {
            // The control keeps what it had; the other lines still apply.
        }
    }
}

void ApplyValue(vcl::TCustomForm& form, std::string_view controlName, std::string_view value)
{
    for (vcl::TComponent* component : form.Components()) {
        auto* control = dynamic_cast<vcl::TControl*>(component);
        if (!control || component->Tag != AutosaveTag) continue;
        if (UpperCaseAscii(NameOf(control->Widget())) != controlName) continue;
        // Returning at once also ends the walk over the components before anything a handler did
        // to the form could disturb it. A name that no control bears changes nothing.
        if (SetValueOf(*component, value)) return;
    }
}

} // namespace ov
