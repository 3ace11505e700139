/*
 * Supplies the running screen's values (installed families, menu font family, caption height) to
 * the font rules, which live in overloads of the same name and in vcl::InstalledFace; they are
 * queried afresh at each call.
 */
#include "ui/ScreenFonts.h"

#include "ui/MonoFont.h"
#include "vcl/FontFaces.h"
#include "vcl/SystemMetrics.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QFont>

namespace ov {

bool FontInstalled(const std::string& name)
{
    return FontInstalled(name, vcl::UiServices().FontFamilies());
}

QString ScreenFace(const std::string& name)
{
    return QString::fromStdString(vcl::InstalledFace(name));
}

std::string ChooseMonoFont(const std::string& name)
{
    return ChooseMonoFont(name, QApplication::font("QMenu").family().toStdString(),
                          vcl::GetSystemMetrics(vcl::SM_CYCAPTION), vcl::UiServices().FontFamilies());
}

} // namespace ov
