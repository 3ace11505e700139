/*
 * Turns the table of system colours into a Qt palette and pushes it through the running
 * application. SetSysColors writes the table first, then the palette is built from it, installed,
 * and the controls refreshed, so the table has to be up to date before
 * ApplySystemColorsToApplication runs.
 */
#include "vcl/SystemPalette.h"

#include "vcl/ControlColors.h"
#include "vcl/QtColors.h"
#include "vcl/TCustomControl.h"

#include <QApplication>

#include <algorithm>

namespace ov::vcl {

namespace {

struct TRoleColor
{
    QPalette::ColorRole Role;
    TColor Color;
};

constexpr TRoleColor kRoles[] = {
    {QPalette::Window, clBtnFace},
    {QPalette::WindowText, clWindowText},
    {QPalette::Button, clBtnFace},
    {QPalette::ButtonText, clBtnText},
    {QPalette::Base, clWindow},
    {QPalette::Text, clWindowText},
    {QPalette::AlternateBase, cl3DLight},
    {QPalette::PlaceholderText, clGrayText},
    {QPalette::Light, clBtnHighlight},
    {QPalette::Midlight, cl3DLight},
    {QPalette::Mid, clBtnShadow},
    {QPalette::Dark, clBtnShadow},
    {QPalette::Shadow, cl3DDkShadow},
    {QPalette::Highlight, clHighlight},
    {QPalette::HighlightedText, clHighlightText},
    {QPalette::ToolTipBase, clInfoBk},
    {QPalette::ToolTipText, clInfoText},
    {QPalette::Link, clHotLight},
};

constexpr QPalette::ColorRole kTextRoles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text};

} // namespace

QPalette PaletteFromSystemColors()
{
    QPalette palette;
    // Without a group argument setColor writes the active, inactive and disabled groups together,
    // so the grey disabled texts must be set after this loop or it would overwrite them.
    for (const TRoleColor& rc : kRoles)
        palette.setColor(rc.Role, ToQColor(rc.Color));
    for (QPalette::ColorRole role : kTextRoles)
        palette.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
    return palette;
}

void ApplySystemColorsToApplication()
{
    QApplication::setPalette(PaletteFromSystemColors());
    // Controls given a system colour of their own keep their palette: resolve
    // it anew.
    ReapplyControlColors();
    // Drawn controls keep their last picture until told to paint again, and
    // they draw with the system colours, not with the palette.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* control = dynamic_cast<TCustomControl*>(widget)) control->Invalidate();
}

void SetSysColors(std::span<const int32_t> elements, std::span<const TColor> colors)
{
    // Three elements with two colours change two entries. Going upward lets a later pair for the
    // same number win.
    const size_t count = std::min(elements.size(), colors.size());
    for (size_t i = 0; i < count; ++i)
        SetSystemColor(elements[i], colors[i]);
    // Called once after the loop, so a whole scheme costs one round of repainting.
    ApplySystemColorsToApplication();
}

} // namespace ov::vcl
