/*
 * Asks for two numbers, or a number and a switch, in one form that is reused for every question.
 * Setup loads ranges, start values and any remembered answer; SetCheckBoxMode may then swap the
 * second edit for a check box; OK copies the results into the public fields. The second edit holds
 * the second value in both modes, so reading and remembering need no special case. Closing
 * restores the two-number look for the next caller.
 */
#include "dialogs/TAsk2f.h"

#include "app/HelpTopics.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <QApplication>
#include <QStyle>

namespace ov {

TAsk2f* Ask2f()
{
    return vcl::FindForm<TAsk2f>();
}

TAskMemory<std::pair<double, double>>& TAsk2f::Memory()
{
    // One memory shared by all instances, made at first use and kept until the program ends.
    static TAskMemory<std::pair<double, double>> memory;
    return memory;
}

TAsk2f::TAsk2f(QWidget* parent) : TAskPrompt(parent)
{
    Ed1.setGeometry(12, 14, 100, 24);
    Ed2.setGeometry(124, 14, 100, 24);
    CB2.setGeometry(124, 15, 100, 24);
    CB2.SetText("Enabled");
    CB2.SetVisible(false);
    ButOk.setGeometry(12, 52, 80, 26);
    ButCa.setGeometry(100, 52, 80, 26);
    ButHelp.setGeometry(236, 52, 26, 26);
    SetUpOkCancel(ButOk, ButCa);
    ButHelp.setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton));
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(helpContext_); };
    Ed1.OnExit = [this](vcl::TComponent*) { EditExit(Ed1); };
    Ed2.OnExit = [this](vcl::TComponent*) { EditExit(Ed2); };
    CB2.OnClick = [this](vcl::TComponent*) {
        // Only the user's click: Setup checks the box from the value.
        if (CB2.hasFocus()) Ed2.SetValue(CB2.Checked() ? 1.0 : 0.0);
    };
    BindNumberKeys(Ed1, ButOk, ButCa);
    BindNumberKeys(Ed2, ButOk, ButCa);
    setFixedHeight(90);
}

void TAsk2f::EditExit(TNumEdit& edit)
{
    edit.GetValue();
    valid_ = edit.InRange();
}

namespace {

void SetUpEdit(TNumEdit& edit, double minimum, double maximum, double start, double increment,
               bool realAllowed)
{
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    edit.ErrValue = start;
    edit.Increment = increment;
    edit.AlwaysInteger = !realAllowed;
    // The value goes in last, once the limits and the integer mode are in place.
    edit.SetValue(start);
}

} // namespace

void TAsk2f::Setup(const std::string& caption, double minimum1, double maximum1, double start1,
                   double increment1, double minimum2, double maximum2, double start2, double increment2,
                   bool realAllowed1, bool realAllowed2, bool remember, int32_t helpContext)
{
    key_ = caption;
    SetCaption(QString::fromStdString(caption));
    SetUpEdit(Ed1, minimum1, maximum1, start1, increment1, realAllowed1);
    SetUpEdit(Ed2, minimum2, maximum2, start2, increment2, realAllowed2);
    // A remembered pair replaces the start values just set. The caption is the key, so two
    // questions with the same caption share their answers.
    if (remember)
        if (const auto* last = Memory().Recall(caption)) {
            Ed1.SetValue(last->first);
            Ed2.SetValue(last->second);
        }
    // Read after the recall, so the box agrees with the value finally in Ed2: 1 checks it, 0 does
    // not.
    CB2.SetChecked(Ed2.GetValue() > 0.5);
    helpContext_ = helpContext;
    ButHelp.SetVisible(helpContext > 0);
    // Without a help topic the form ends at x = 236, where the help button begins; with one it
    // takes in the button's 26 pixels and a margin.
    setFixedWidth(helpContext > 0 ? ButHelp.x() + ButHelp.width() + ScaleByDpi(9) : ButHelp.x());
}

void TAsk2f::SetCheckBoxMode(const std::string& caption)
{
    Ed2.SetVisible(false);
    CB2.SetVisible(true);
    if (!caption.empty()) CB2.SetText(QString::fromStdString(caption));
}

void TAsk2f::CentredRect(int32_t cx, int32_t cy, int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const
{
    // Both ends are inclusive. For cx = 100, a width of 5 gives 98 to 102; a width of 4 gives 98
    // to 101, the extra pixel falling left of the centre.
    x1 = cx - IntValue1 / 2;
    x2 = x1 + IntValue1 - 1;
    y1 = cy - IntValue2 / 2;
    y2 = y1 + IntValue2 - 1;
}

void TAsk2f::FormShow()
{
    Ed1.setFocus();
}

void TAsk2f::FormClose(vcl::TCloseAction&)
{
    // Undoes SetCheckBoxMode, which therefore has to be called again before each showing that
    // wants the box.
    Ed2.SetVisible(true);
    CB2.SetVisible(false);
    CB2.SetText(QString::fromStdString(Translate("Enabled")));
}

void TAsk2f::ButOkClick()
{
    if (!valid_) {
        vcl::ShowWarningBox("Orvetica", Translate("Incorrect value"));
        valid_ = true;
        return;
    }
    Value1 = Ed1.GetValue();
    Value2 = Ed2.GetValue();
    IntValue1 = TruncSafe(Value1);
    IntValue2 = TruncSafe(Value2);
    // Stored on OK only, so Cancel leaves the memory alone. The pair is kept even when Setup was
    // told not to remember; that flag governs only the recall.
    Memory().Store(key_, {Value1, Value2});
    SetModalResult(vcl::mrOk);
}

} // namespace ov
