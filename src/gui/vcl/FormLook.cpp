// The look services of the form base: title bars, dark editors, glyphs
// doubled on large screens and the refresh of the drawn buttons.

#include "ui/ScreenScale.h"
#include "ui/TWindowsDarkBorder.h"
#include "vcl/ControlColors.h"
#include "vcl/FormRegistry.h"
#include "vcl/LookControl.h"
#include "vcl/TButton.h"
#include "vcl/TCustomForm.h"
#include "vcl/TListBox.h"
#include "vcl/TMDIChildForm.h"
#include "vcl/TMainWindowForm.h"
#include "vcl/TMemo.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ov::vcl {

namespace {

bool formsDarkTitleBar = false;
bool editorsDark = false;

// From this screen scale on the glyphs of buttons are doubled.
constexpr int32_t kDoubleGlyphsPercent = 175;

constexpr TColor kDarkEditorBack = 0x383838;
constexpr TColor kDarkEditorText = 0xFFFFFF;

bool IsMdiChild(const TCustomForm* form)
{
    return dynamic_cast<const TMDIChildForm*>(form) != nullptr;
}

bool IsMdiMain(const TCustomForm* form)
{
    return dynamic_cast<const TMainWindowForm*>(form) != nullptr;
}

bool HasBorder(const TCustomForm* form)
{
    return !form->Widget().windowFlags().testFlag(Qt::FramelessWindowHint);
}

} // namespace

void SetFormsDarkTitleBar(bool dark)
{
    formsDarkTitleBar = dark;
}

bool FormsDarkTitleBar()
{
    return formsDarkTitleBar;
}

void ApplyDarkTitleBar(TCustomForm& form, bool dark, bool force)
{
    if (!((force && dark) || dark != formsDarkTitleBar)) return;
    form.darkTitleBar_ = dark;
    WindowsDarkBorder().Apply(&form.Widget(), dark);
}

void SetAllFormsDarkTitleBar(bool dark)
{
    for (TCustomForm* form : LiveForms())
        if (!IsMdiChild(form) && HasBorder(form)) ApplyDarkTitleBar(*form, dark, false);
    formsDarkTitleBar = dark;
}

bool EditorsDark()
{
    return editorsDark;
}

void SetAllFormsEditorsDark(bool dark)
{
    for (TCustomForm* form : LiveForms())
        if (!IsMdiMain(form) && !IsMdiChild(form)) form->SetEditorsDark(dark);
    editorsDark = dark;
}

void RefreshAllDrawnButtons()
{
    for (TCustomForm* form : LiveForms())
        if (!IsMdiMain(form) && !IsMdiChild(form) && HasBorder(form)) form->RefreshDrawnButtons();
}

void TCustomForm::PrepareLook(bool speedGlyphs, bool drawnGlyphs)
{
    ApplyDarkTitleBar(*this, formsDarkTitleBar, formsDarkTitleBar);
    if (ScreenScalePercent() < kDoubleGlyphsPercent) return;
    for (TComponent* c : components_) {
        if (auto* own = dynamic_cast<ILookControl*>(c)) {
            own->PrepareGlyphLook(speedGlyphs, drawnGlyphs);
            continue;
        }
        // The platform's buttons show their glyph as an icon.
        if (auto* button = dynamic_cast<TButton*>(c); speedGlyphs && button && !button->icon().isNull())
            button->setIconSize(button->iconSize() * 2);
    }
}

void TCustomForm::SetEditorsDark(bool dark)
{
    if (dark == editorsDark) return;
    const TColor back = dark ? kDarkEditorBack : clWindow;
    const TColor text = dark ? kDarkEditorText : clWindowText;
    for (TComponent* c : components_) {
        if (auto* editor = dynamic_cast<IEditorColors*>(c)) {
            editor->SetEditorColors(back, text);
        } else if (dynamic_cast<TMemo*>(c) || dynamic_cast<TListBox*>(c)) {
            QWidget& widget = dynamic_cast<TControl*>(c)->Widget();
            SetControlColor(widget, back);
            SetControlFontColor(widget, text);
        }
    }
}

void TCustomForm::RefreshDrawnButtons()
{
    for (TComponent* c : components_)
        if (auto* own = dynamic_cast<ILookControl*>(c)) own->RefreshDrawnButton();
}

} // namespace ov::vcl
