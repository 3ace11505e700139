#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

class HelpHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFolder_ = GlobalOptions.ProgramFolder;
        GlobalOptions.ProgramFolder = "/opt/orvetica/";
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        GlobalOptions.ProgramFolder = savedFolder_;
    }

    vcl::TRecordingUiServices ui_;
    std::string savedFolder_;
};

TEST_F(HelpHandlerTest, OpensTheIndexTheContentsOrTheContextsPage)
{
    const struct
    {
        uint16_t Command;
        int64_t Data;
        int32_t UnderMouse;
        const char* Page;
    } cases[] = {
        {HelpCommandContext, HelpDataIndex, 320, "keywords.html"},
        {0x102, HelpDataIndex, 320, "keywords.html"},
        {HelpCommandContext, 308, 320, "308.html"},
        // F1 ("Help topics", context 0) takes what lies under the mouse.
        {HelpCommandContext, 0, 320, "320.html"},
        {HelpCommandContext, 0, 2044, "2044.html"},
        // Nothing known under the mouse, or no context at all.
        {HelpCommandContext, 0, -1, "index.html"},
        {HelpCommandContext, 0, 0, "index.html"},
        {HelpCommandContext, -1, 320, "index.html"},
    };
    for (const auto& c : cases) {
        ui_.OpenedUrls.clear();
        EXPECT_TRUE(HelpHandler(c.Command, c.Data, [&] { return c.UnderMouse; }));
        EXPECT_EQ(ui_.OpenedUrls, std::vector<std::string>{std::string("/opt/orvetica/Help/") + c.Page})
            << c.Data << " " << c.UnderMouse;
    }
}

TEST_F(HelpHandlerTest, AsksWhatIsUnderTheMouseOnlyForContextZero)
{
    int asked = 0;
    const auto underMouse = [&] {
        ++asked;
        return 302;
    };
    HelpHandler(HelpCommandContext, 216, underMouse);
    HelpHandler(HelpCommandContext, HelpDataIndex, underMouse);
    EXPECT_EQ(asked, 0);
    HelpHandler(HelpCommandContext, 0, underMouse);
    EXPECT_EQ(asked, 1);
}

TEST_F(HelpHandlerTest, LeavesOtherCommandsAlone)
{
    EXPECT_FALSE(HelpHandler(0x102, 308, [] { return 320; }));
    EXPECT_TRUE(ui_.OpenedUrls.empty());
}

} // namespace
} // namespace ov
