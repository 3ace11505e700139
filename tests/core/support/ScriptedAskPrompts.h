#pragma once

#include "ui/AskPrompts.h"
#include "vcl/FormFactory.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

// The prompts a test scripts: each prompt takes the next answer (an empty
// script answers Cancel) and every set-up is kept. Installed for the life of
// the object.
//
//   TScriptedAskPrompts prompts;
//   prompts.Answers.push_back(prompts.Ok({5}));
//   OVMasterMask->ErodeDilate(true, doc);
//   EXPECT_EQ(prompts.OneSetups[0].Caption, "Radius ?");
class TScriptedAskPrompts : public IAskPrompts
{
public:
    struct TAnswer
    {
        bool Ok = false;
        std::vector<double> Values;
        std::string Text;
    };
    std::deque<TAnswer> Answers;
    // An OK with these numbers.
    static TAnswer Ok(std::vector<double> values) { return {true, std::move(values), {}}; }
    std::vector<TAskOneSetup> OneSetups;
    std::vector<TAskTwoSetup> TwoSetups;
    std::vector<TAskManySetup> ManySetups;
    std::vector<TAskStringSetup> StringSetups;

    TScriptedAskPrompts()
    {
        vcl::TFormFactory<IAskPrompts>::Release();
        vcl::TFormFactory<IAskPrompts>::Install([this] { return std::make_unique<TForward>(*this); });
    }
    ~TScriptedAskPrompts() override
    {
        vcl::TFormFactory<IAskPrompts>::Release();
        vcl::TFormFactory<IAskPrompts>::Install({});
    }
    TScriptedAskPrompts(const TScriptedAskPrompts&) = delete;
    TScriptedAskPrompts& operator=(const TScriptedAskPrompts&) = delete;

    bool AskOne(const TAskOneSetup& setup, double& value) override
    {
        OneSetups.push_back(setup);
        const TAnswer a = Next(1);
        if (a.Ok) value = a.Values[0];
        return a.Ok;
    }
    bool AskTwo(const TAskTwoSetup& setup, double& value1, double& value2) override
    {
        TwoSetups.push_back(setup);
        const TAnswer a = Next(2);
        if (a.Ok) {
            value1 = a.Values[0];
            value2 = a.Values[1];
        }
        return a.Ok;
    }
    bool AskMany(const TAskManySetup& setup, std::vector<double>& values) override
    {
        ManySetups.push_back(setup);
        const TAnswer a = Next(setup.Fields.size());
        if (a.Ok) values = a.Values;
        return a.Ok;
    }
    bool AskString(const TAskStringSetup& setup, std::string& text) override
    {
        StringSetups.push_back(setup);
        const TAnswer a = Next(0);
        if (a.Ok) text = a.Text;
        return a.Ok;
    }

private:
    // The factory owns what it makes; this hands the calls on.
    class TForward : public IAskPrompts
    {
    public:
        explicit TForward(TScriptedAskPrompts& to) : to_(to) {}
        bool AskOne(const TAskOneSetup& s, double& v) override { return to_.AskOne(s, v); }
        bool AskTwo(const TAskTwoSetup& s, double& a, double& b) override { return to_.AskTwo(s, a, b); }
        bool AskMany(const TAskManySetup& s, std::vector<double>& v) override { return to_.AskMany(s, v); }
        bool AskString(const TAskStringSetup& s, std::string& t) override { return to_.AskString(s, t); }

    private:
        TScriptedAskPrompts& to_;
    };

    // The next answer, its values padded with zeros to Count.
    TAnswer Next(size_t count)
    {
        if (Answers.empty()) return {};
        TAnswer a = Answers.front();
        Answers.pop_front();
        if (a.Values.size() < count) a.Values.resize(count, 0.0);
        return a;
    }
};

} // namespace ov::test
