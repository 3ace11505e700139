#pragma once

#include "vcl/SystemColors.h"

#include <QWidget>

#include <initializer_list>

namespace ov::vcl {

// What the look services (form preparation, the enabled look, the refresh
// after a change of the button style) ask of the program's own controls,
// which live above this layer.
class ILookControl
{
public:
    // The enabled or disabled look SetControlEnabledLook gives this control.
    virtual void SetEnabledLook(bool enabled) = 0;
    // An input that TGroupBox::SetInputsEnabledLook reaches (number edits and
    // drawn push buttons; labels are reached anyway).
    virtual bool IsLookInput() const { return false; }
    // Called by TCustomForm::PrepareLook at a screen scale of 175 % or more:
    // SpeedGlyphs and DrawnGlyphs say whether the speed-button and the
    // push-button glyphs are doubled.
    virtual void PrepareGlyphLook(bool /*speedGlyphs*/, bool /*drawnGlyphs*/) {}
    // Called by TCustomForm::RefreshDrawnButtons: a drawn push button paints
    // again.
    virtual void RefreshDrawnButton() {}

protected:
    ~ILookControl() = default;
};

// A text editor whose colours TCustomForm::SetEditorsDark sets (the layer's
// editor control implements it).
class IEditorColors
{
public:
    virtual void SetEditorColors(TColor back, TColor text) = 0;

protected:
    ~IEditorColors() = default;
};

// The enabled or disabled look of one control, by its kind, with text in
// window text or grey text and backgrounds in window or button face:
//   label                          text colour
//   number edit                    colours and grey arrows, stays enabled
//   check box, radio button        Enabled
//   edit, memo, list, combo box    colours
//   track bar                      bar colour
//   drawn buttons                  Enabled
// anything else is left as it is.
void SetControlEnabledLook(QWidget& control, bool enabled);
void SetControlsEnabledLook(std::initializer_list<QWidget*> controls, bool enabled);

} // namespace ov::vcl
