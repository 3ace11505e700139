#include "ui/FileListClipboard.h"
#include "platform/Clock.h"
#include "ui/ListClicks.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

using namespace ov;

namespace file_list_clipboard_test {

class FileListClipboard : public ::testing::Test
{
protected:
    FileListClipboard() { vcl::SetUiServices(&ui_); }
    ~FileListClipboard() override { vcl::SetUiServices(nullptr); }

    vcl::TRecordingUiServices ui_;
};

TEST_F(FileListClipboard, FileListsAreMarkedTextLines)
{
    EXPECT_EQ(FilesClipboardText({"/data/m31.fit", "/data/m42.fit"}), "#Files\n/data/m31.fit\n/data/m42.fit");
    EXPECT_EQ(FilesClipboardText({}), "#Files");
    ui_.Clipboard = "#Files\r\n/a/1.fit\r\n/a/2.fit\r\n";
    EXPECT_EQ(ClipboardFileLines(), (std::vector<std::string>{"/a/1.fit", "/a/2.fit"}));
    ui_.Clipboard.clear();
    EXPECT_TRUE(ClipboardFileLines().empty());
}

TEST_F(FileListClipboard, OnlyLongerForeignTextsAreNoFileList)
{
    struct TCase
    {
        const char* Text;
        bool NotFileList;
        bool HasText;
    };
    for (const TCase& c :
         {TCase{"", false, false}, TCase{"abc", false, false}, TCase{"abcd", false, true},
          TCase{"abcde", false, true}, TCase{"abcdef", true, true}, TCase{"#Files\n/a.fit", false, true},
          TCase{"#Files", false, true}, TCase{"\xC2\xB0\xC2\xB0\xC2\xB0", false, true}}) {
        ui_.Clipboard = c.Text;
        EXPECT_EQ(ClipboardNotFileList(), c.NotFileList) << c.Text;
        EXPECT_EQ(ClipboardHasText(), c.HasText) << c.Text;
    }
    ui_.Clipboard = std::string(999998, 'x');
    EXPECT_TRUE(ClipboardHasText());
    ui_.Clipboard += 'x';
    EXPECT_FALSE(ClipboardHasText());
}

TEST(ListClicks, TwoClicksOnOneRowWithin400MsPair)
{
    platform::TManualClock clock(50000);
    platform::SetClock(&clock);
    ResetListClickTime();
    EXPECT_FALSE(PairListClick(10));
    clock.AdvanceMs(300);
    EXPECT_TRUE(PairListClick(10));
    // A pair is used up: the third click starts again.
    clock.AdvanceMs(100);
    EXPECT_FALSE(PairListClick(10));

    // Another row never pairs, however soon.
    clock.AdvanceMs(1000);
    EXPECT_FALSE(PairListClick(10));
    clock.AdvanceMs(300);
    EXPECT_FALSE(PairListClick(30));
    clock.AdvanceMs(300);
    EXPECT_TRUE(PairListClick(30));

    // 400 ms still pairs, 401 no longer.
    clock.AdvanceMs(1000);
    EXPECT_FALSE(PairListClick(5));
    clock.AdvanceMs(400);
    EXPECT_TRUE(PairListClick(5));
    clock.AdvanceMs(1000);
    EXPECT_FALSE(PairListClick(5));
    clock.AdvanceMs(401);
    EXPECT_FALSE(PairListClick(5));
    ResetListClickTime();
    platform::SetClock(nullptr);
}

} // namespace file_list_clipboard_test
