/*
 * Tells star lists from images by extension first and then by a title searched in the first 30
 * bytes, so other extensions are never opened.
 */
#include "imagefiles/FileInformation.h"

#include "base/FileNameHelpers.h"
#include "platform/FileServices.h"

#include <unistd.h>

namespace ov {

bool IsStarListFile(const std::string& fileName)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".sta" && ext != ".txt") return false;
    const int fd = platform::OpenRegularFileForReading(fileName);
    if (fd < 0) return false;
    char bytes[30];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    close(fd);
    if (n < 0) return false;
    std::string title(bytes, static_cast<size_t>(n));
    // Cuts the title at the first NUL, so words behind it do not count.
    title.resize(title.find('\0') == std::string::npos ? title.size() : title.find('\0'));
    const auto beyondEighth = [&](const char* text) {
        const size_t pos = title.find(text);
        // Counted from 0: a match at 7 fails, one at 8 passes.
        return pos != std::string::npos && pos >= 8;
    };
    return beyondEighth("star file") || beyondEighth("stars database") ||
           title.find("Orvetica Photometry") != std::string::npos;
}

} // namespace ov
