/*
 * Checks how HelpHandler turns a help command and its data into one page opened in the browser, or
 * into an error box when there is no page to open. Each test gets a temporary program folder with
 * a few stub pages, and a recording UI service collects the URLs and boxes instead of showing
 * them. GlobalOptions.ProgramFolder and the UI service are shared by the whole process, so SetUp
 * replaces them and TearDown puts the folder back and clears the service.
 */
#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        // The folder is handed over with a closing slash, so a file name can be appended to it
        // directly.
        GlobalOptions.ProgramFolder = program_.Path() + "/";
        std::filesystem::create_directory(program_ / "Help");
        // Just these pages exist. Any other context, such as 999, has no page and exercises the
        // fallback.
        for (const char* page : {"index.html", "keywords.html", "308.html", "320.html", "2044.html"})
            program_.Write(std::string("Help/") + page, "<html></html>");
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed, because the service points to the member
        // ui_.
        vcl::SetUiServices(nullptr);
        GlobalOptions.ProgramFolder = savedFolder_;
    }

    // The / is evaluated before the +, so the page name is appended to the finished path of the
    // folder.
    std::string Help(const std::string& page) const { return program_ / "Help/" + page; }

    platform::test::TTempFolder program_;
    vcl::TRecordingUiServices ui_;
    std::string savedFolder_;
};

TEST_F(HelpHandlerTest, OpensTheIndexTheContentsOrTheContextsPage)
{
    // Data for the index opens the keywords page even with command 0x102, so there the command
    // makes no difference. Context 0 asks for what is under the mouse, whereas -1 goes straight to
    // the contents although 320 lies there.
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
        // Comparing the whole list also proves that no second page was opened.
        EXPECT_EQ(ui_.OpenedUrls, std::vector<std::string>{Help(c.Page)}) << c.Data << " " << c.UnderMouse;
    }
    EXPECT_TRUE(ui_.Boxes.empty());
}

TEST_F(HelpHandlerTest, AMissingPageOpensTheContentsAndNoHelpAtAllIsSaid)
{
    // A context other than 0 does not need the callback, so a null one is accepted here.
    EXPECT_TRUE(HelpHandler(HelpCommandContext, 999, nullptr));
    EXPECT_EQ(ui_.OpenedUrls, std::vector<std::string>{Help("index.html")});

    std::filesystem::remove_all(program_ / "Help");
    ui_.OpenedUrls.clear();
    // With the contents page gone too, the box names the page first asked for: context 308 reports
    // 308.html, not the index.html it would have fallen back to.
    const struct
    {
        int64_t Data;
        const char* Page;
    } cases[] = {{308, "308.html"}, {0, "index.html"}, {HelpDataIndex, "keywords.html"}};
    for (const auto& c : cases) {
        ui_.Boxes.clear();
        HelpHandler(HelpCommandContext, c.Data, [] { return 0; });
        ASSERT_EQ(ui_.Boxes.size(), 1u) << c.Page;
        EXPECT_EQ(ui_.Boxes[0].Caption, "ERROR");
        EXPECT_EQ(ui_.Boxes[0].Text, "Cannot find file:\r\n" + Help(c.Page));
    }
    EXPECT_TRUE(ui_.OpenedUrls.empty());
}

// Neither 216 nor 302 has a page in the stub folder, which does not matter, as only the calls of
// the callback are counted.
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

// The same command 0x102 is handled when its data asks for the index. With an ordinary context it
// must return false and open nothing.
TEST_F(HelpHandlerTest, LeavesOtherCommandsAlone)
{
    EXPECT_FALSE(HelpHandler(0x102, 308, [] { return 320; }));
    EXPECT_TRUE(ui_.OpenedUrls.empty());
}

#ifdef ORVETICA_RESOURCES
// The pages the build puts beside the program: the script window's Help
// (context 1200) finds its own page, and every link of the shipped pages
// leads to a shipped page.
TEST_F(HelpHandlerTest, TheShippedPagesAnswerTheScriptWindowsHelp)
{
    // Clears the stub pages away, so that a link cannot be satisfied by one of them and the copy
    // meets no existing files. The copy takes the files directly in the folder, not those in
    // subfolders.
    std::filesystem::remove_all(program_ / "Help");
    std::filesystem::copy(std::string(ORVETICA_RESOURCES) + "/help", program_ / "Help");
    EXPECT_TRUE(ShowHelpContext(1200));
    EXPECT_EQ(ui_.OpenedUrls, std::vector<std::string>{Help("1200.html")});
    EXPECT_TRUE(ui_.Boxes.empty());
    for (const auto& entry : std::filesystem::directory_iterator(program_ / "Help")) {
        const std::string text = platform::test::ReadBytes(entry.path().string());
        // Steps from one href to the next, and the 6 is the length of the search text up to and
        // including the opening quote. The target is taken whole as a path inside Help, so a link
        // with a fragment or a web address would fail here.
        for (size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
            const size_t start = at + 6;
            const std::string target = text.substr(start, text.find('"', start) - start);
            EXPECT_TRUE(std::filesystem::exists(program_ / ("Help/" + target)))
                << entry.path().filename() << " links to " << target;
        }
    }
}
#endif

} // namespace
} // namespace ov
