#pragma once

#include "base/options/TOVOptions.h"

#include <QByteArray>
#include <QString>

namespace ov::test {

// Fresh options whose configuration and user folders are Folder, so the
// script window's last script and script folder stay inside the test.
inline void UseScriptTestFolders(const QString& folder)
{
    ResetGlobalOptions();
    GlobalOptions.ConfigFolderCache = folder.toStdString() + "/";
    qputenv("ORVETICA_USER_DIR", folder.toUtf8());
}

} // namespace ov::test
