/*
 * Hands callers the installed prompts when the form factory yields some, and otherwise a fallback
 * that refuses every question.
 */
#include "ui/AskPrompts.h"

#include "vcl/FormFactory.h"

namespace ov {

namespace {

// Without a display nobody can answer: every prompt is cancelled.
class THeadlessAskPrompts : public IAskPrompts
{
public:
    bool AskOne(const TAskOneSetup&, double&) override { return false; }
    bool AskTwo(const TAskTwoSetup&, double&, double&) override { return false; }
    bool AskMany(const TAskManySetup&, std::vector<double>&) override { return false; }
    bool AskString(const TAskStringSetup&, std::string&) override { return false; }
};

} // namespace

IAskPrompts& AskPrompts()
{
    if (IAskPrompts* prompts = vcl::TFormFactory<IAskPrompts>::Ensure()) return *prompts;
    // Built on first need and shared by later calls, so the returned reference stays valid.
    static THeadlessAskPrompts headless;
    return headless;
}

} // namespace ov
