#include "script/ScriptEvents.h"
#include "script/IFormScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::test::script_events {

class TFakeScriptWindow : public IFormScript
{
public:
    TFakeScriptWindow() { SetFormScript(this); }
    ~TFakeScriptWindow() override { SetFormScript(nullptr); }
    void RunScriptByName(const std::string&) override {}
    void SetClosing() override {}
    void PostEvent(uint8_t code) override { Events.push_back(code); }
    uint8_t ExecutorState() const override { return State; }

    std::vector<uint8_t> Events;
    uint8_t State = 0;
};

TEST(ScriptEvents, WithoutAWindowNothingHappensAndNothingWaits)
{
    ASSERT_EQ(FormScript(), nullptr);
    PostScriptEvent(seImageReady);
    EXPECT_FALSE(ScriptWaitsForGuider());
    EXPECT_FALSE(ScriptWaitsForSequenceStep());
    ShowScriptWindow(nullptr, true);
}

TEST(ScriptEvents, EventsReachTheWindowInOrder)
{
    TFakeScriptWindow window;
    PostScriptEvent(seImageReady);
    PostScriptEvent(seSequenceStepDone);
    EXPECT_EQ(window.Events, (std::vector<uint8_t>{100, 113}));
}

TEST(ScriptEvents, WaitQueriesFollowTheMachineState)
{
    TFakeScriptWindow window;
    struct Case
    {
        uint8_t state;
        bool guider, step;
    };
    for (const Case& c : {Case{0, false, false}, Case{3, false, false}, Case{8, true, false},
                          Case{13, false, false}, Case{14, false, true}}) {
        window.State = c.state;
        EXPECT_EQ(ScriptWaitsForGuider(), c.guider) << int(c.state);
        EXPECT_EQ(ScriptWaitsForSequenceStep(), c.step) << int(c.state);
    }
}

TEST(ScriptEvents, ShowGoesThroughTheInstalledMaker)
{
    std::vector<bool> shown;
    ScriptWindowShower() = [&](vcl::TCustomForm* form, bool reposition) {
        EXPECT_EQ(form, nullptr);
        shown.push_back(reposition);
    };
    ShowScriptWindow(nullptr, false);
    ShowScriptWindow(nullptr, true);
    ScriptWindowShower() = nullptr;
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

} // namespace ov::test::script_events
