#include "ui/FileListClipboard.h"

#include "platform/TextFileUTF8.h"
#include "vcl/UiServices.h"
#include "vcl/Utf8.h"

#include <string_view>

namespace ov {

namespace {

constexpr std::string_view kFilesMark = "#Files";

} // namespace

std::string FilesClipboardText(const std::vector<std::string>& paths)
{
    std::string text(kFilesMark);
    for (const std::string& path : paths) {
        text += '\n';
        text += path;
    }
    return text;
}

std::vector<std::string> ClipboardFileLines()
{
    std::vector<std::string> lines = platform::SplitLines(vcl::UiServices().ClipboardText());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

bool ClipboardNotFileList()
{
    const std::string text = vcl::UiServices().ClipboardText();
    return Utf8Length(text) >= 6 && !text.starts_with(kFilesMark);
}

bool ClipboardHasText()
{
    const size_t block = vcl::UiServices().ClipboardText().size() + 1;
    return block >= 5 && block <= 999999;
}

} // namespace ov
