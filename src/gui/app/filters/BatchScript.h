#pragma once

#include "app/filters/AutoProcessorWindows.h"

#include <functional>

namespace ov {

class TFormScript;

// The script window as a batch in script mode drives it. Show opens it
// beside the main window with the main window's end notification; the
// window is looked up again at every call, since the script may close it.
class TBatchScript : public IBatchScript
{
public:
    explicit TBatchScript(std::function<TFormScript*()> show) : show_(std::move(show)) {}

    void ShowBesideMainWindow() override;
    void LoadLibraryScript(int32_t n) override;
    void DetectPrintStatements() override;
    bool CompileAndRun(bool clearOutput) override;
    bool IsWaiting() const override;
    void StopScript() override;

private:
    std::function<TFormScript*()> show_;
};

// Batches reach the script window through vcl::TFormFactory<IBatchScript>;
// Show opens it as the main window's "Define Script" does.
void InstallBatchScript(std::function<TFormScript*()> show);

} // namespace ov
