#include "vcl/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

namespace ov::vcl {

std::vector<std::string> DroppedFiles(const QMimeData& data)
{
    std::vector<std::string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    return files;
}

} // namespace ov::vcl
