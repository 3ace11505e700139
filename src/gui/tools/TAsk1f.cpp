/*
 * Asks for one number in a modal form. Setup fills the edit and its limits, and OK puts the result
 * in Value and IntValue. Leaving the edit records whether its value was in range, and the OK
 * handler relies on that record, so focus has to leave the edit before OK is handled.
 */
#include "tools/TAsk1f.h"

#include "app/HelpTopics.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <QApplication>
#include <QStyle>

namespace ov {

TAsk1f* Ask1f()
{
    return vcl::FindForm<TAsk1f>();
}

TAskMemory<double>& TAsk1f::Memory()
{
    static TAskMemory<double> memory;
    return memory;
}

TAsk1f::TAsk1f(QWidget* parent) : TAskPrompt(parent)
{
    Ed1.setGeometry(12, 14, 110, 24);
    LabMis.setGeometry(130, 14, 70, 24);
    ButOK.setGeometry(12, 52, 80, 26);
    ButCa.setGeometry(100, 52, 80, 26);
    ButHelp.setGeometry(188, 52, 26, 26);
    SetUpOkCancel(ButOK, ButCa);
    ButHelp.setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton));
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(helpContext_); };
    Ed1.OnExit = [this](vcl::TComponent*) {
        Ed1.GetValue();
        valid_ = Ed1.InRange();
    };
    BindNumberKeys(Ed1, ButOK, ButCa);
    setFixedHeight(90);
}

void TAsk1f::Setup(const std::string& caption, const std::string& label, double minimum, double maximum,
                   double start, double increment, bool realAllowed, bool remember, int32_t helpContext)
{
    key_ = caption;
    UpdateCaption();
    LabMis.SetText(QString::fromStdString(label));
    Ed1.MinValue = minimum;
    Ed1.MaxValue = maximum;
    Ed1.ErrValue = start;
    Ed1.Increment = increment;
    Ed1.AlwaysInteger = !realAllowed;
    Ed1.SetValue(start);
    // The remembered value replaces only the text shown; ErrValue stays at start.
    if (remember)
        if (const double* last = Memory().Recall(caption)) Ed1.SetValue(*last);
    helpContext_ = helpContext;
    ButHelp.SetVisible(helpContext > 0);
    // Without a help topic the form ends at the help button's left edge; with one it widens to
    // take in the button and a margin.
    setFixedWidth(helpContext > 0 ? ButHelp.x() + ButHelp.width() + ScaleByDpi(9) : ButHelp.x());
}

void TAsk1f::SetupInt(const std::string& caption, const std::string& label, int32_t minimum, int32_t maximum,
                      int32_t start, int32_t step, bool remember, int32_t helpContext)
{
    Setup(caption, label, minimum, maximum, start, step, false, remember, helpContext);
}

void TAsk1f::SetContext(const std::string& text)
{
    context_ = text;
    UpdateCaption();
}

void TAsk1f::UpdateCaption()
{
    // The key stays free of the context: " Angle ?" with context "A" shows as " Angle ?  (A)" but
    // is remembered as " Angle ?".
    SetCaption(QString::fromStdString(context_.empty() ? key_ : key_ + "  (" + context_ + ")"));
}

void TAsk1f::FormShow()
{
    Ed1.setFocus();
}

void TAsk1f::FormClose(vcl::TCloseAction&)
{
    // Clearing the context here limits it to one showing, so SetContext must be called again
    // before the next.
    context_.clear();
    UpdateCaption();
}

void TAsk1f::ButOKClick()
{
    if (!valid_) {
        // One warning; the next OK takes the value limited to the range.
        vcl::ShowWarningBox(key_, "\n" + Translate("Incorrect value"));
        valid_ = true;
        return;
    }
    Value = Ed1.GetValue();
    IntValue = TruncSafe(Value);
    // The value is stored even if Setup was called without remember, so a later Setup that asks
    // for it under the same caption will find it.
    Memory().Store(key_, Value);
    SetModalResult(vcl::mrOk);
}

} // namespace ov
