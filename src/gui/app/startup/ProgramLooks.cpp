#include "app/startup/ProgramLooks.h"

#include "ui/SkinStyle.h"
#include "vcl/SystemPalette.h"

#include <QApplication>
#include <QFont>

namespace ov {

void ApplyProgramLooks()
{
    // The face the windows were drawn for; the desktop's font settings
    // choose what stands in for it.
    QApplication::setFont(QFont("Segoe UI", 9));
    vcl::ApplySystemColorsToApplication();
    InstallSkinStyle();
}

} // namespace ov
