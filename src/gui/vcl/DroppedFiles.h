#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace ov::vcl {

// The local files of a drop from the desktop, in their order; addresses of
// anything that is not a local file are left out.
std::vector<std::string> DroppedFiles(const QMimeData& data);

} // namespace ov::vcl
