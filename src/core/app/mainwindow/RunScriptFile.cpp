/*
 * Keeps one script runner for the whole process, replaced by SetScriptFileRunner and called by
 * RunScriptFile, which does nothing while it is empty.
 */
#include "app/mainwindow/RunScriptFile.h"

#include <utility>

namespace ov {

namespace {

std::function<void(const std::string&)>& Runner()
{
    static std::function<void(const std::string&)> runner;
    return runner;
}

} // namespace

void RunScriptFile(const std::string& fileName)
{
    if (Runner()) Runner()(fileName);
}

void SetScriptFileRunner(std::function<void(const std::string&)> runner)
{
    Runner() = std::move(runner);
}

} // namespace ov
