#include "app/commands/TOVMasterModalCommand.h"

#include <utility>

namespace ov {

namespace {

std::function<void(const std::string&, const std::vector<std::string>&)>& Editor()
{
    static std::function<void(const std::string&, const std::vector<std::string>&)> editor;
    return editor;
}

} // namespace

void TOVMasterModalCommand::TextEditor(const std::string& caption, const std::vector<std::string>& lines)
{
    if (Editor()) Editor()(caption, lines);
}

void TOVMasterModalCommand::SetTextEditor(
    std::function<void(const std::string&, const std::vector<std::string>&)> editor)
{
    Editor() = std::move(editor);
}

} // namespace ov
