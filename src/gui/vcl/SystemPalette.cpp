#include "vcl/SystemPalette.h"

#include "vcl/QtColors.h"

#include <QApplication>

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
    for (const TRoleColor& rc : kRoles)
        palette.setColor(rc.Role, ToQColor(rc.Color));
    for (QPalette::ColorRole role : kTextRoles)
        palette.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
    return palette;
}

void ApplySystemColorsToApplication()
{
    QApplication::setPalette(PaletteFromSystemColors());
}

} // namespace ov::vcl
