/*
 * Runs scripts against the program's key and value store and checks what they print, the lines the
 * store holds and the files it saves. The store outlives a single script, so a test can write in
 * one run and read in the next; the fixture empties it around each test. Files go to a temporary
 * folder.
 */
#include "ScriptHarness.h"

#include "core/platform/TempFolder.h"
#include "script/GenericSupport.h"
#include "script/TFDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test {
namespace data_store_test {

// Binary mode keeps the line ends as they are on disk, so the \r\n that the store writes can be
// checked. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scripts on the program's store, emptied before each run.
class DataStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureDataStore().Clear(); }
    void TearDown() override { EnsureDataStore().Clear(); }

    std::string Run(const std::string& source)
    {
        // The runner serves several scripts in one test, so an old error must go first. Null
        // selects the program's own built-in tables, where the data functions are.
        runner.Error.clear();
        SetScriptBuiltins(nullptr);
        return runner.Run(source);
    }

    TScriptRunner runner;
    platform::test::TTempFolder folder;
};

TEST_F(DataStoreTest, WritesReadsAndReplacesIgnoringCase)
{
    // The second write replaces the first because case is ignored, and data and database reach the
    // same store.
    EXPECT_EQ(Run("data.write(\"Focus\", 12000)\ndata.write(\"FOCUS\", \"ab\")\n"
                  "print data.read(\"focus\") + \"|\" + database.read(\"Focus\")\n"
                  "print data.contains(\"fOcUs\"); data.contains(\"other\")\n"
                  "database.write(\"n\", -1.5e-7)\nprint data.read(\"N\")"),
              "ab|ab\nTrue False\n-1.5E-007");
    EXPECT_EQ(runner.Error, "");
    // The key takes the spelling of the last write. The stored number has a shorter exponent than
    // the printed one, E-7 against E-007.
    EXPECT_EQ(EnsureDataStore().Lines(), (std::vector<std::string>{"FOCUS=\"ab\"", "n=-1.5E-7"}));
    EXPECT_EQ(Run("print data.read(\"missing\")"), "");
    EXPECT_EQ(runner.Error, "Database cannot find key: missing - Line 1");
    EXPECT_EQ(Run("data.clear()\nprint data.contains(\"n\")"), "False");
}

TEST_F(DataStoreTest, SavedNumbersHaveFifteenDigitsAndReadBack)
{
    // In doubles 0.1 + 0.2 is 0.30000000000000004; fifteen digits make it 0.3, which reads back
    // equal to the literal. Clearing before the open proves that the values come from the file.
    const std::string path = folder.Path() + "/store.txt";
    EXPECT_EQ(Run("data.write(\"sum\", 0.1 + 0.2)\ndata.write(\"name\", \"M 42\")\n"
                  "print data.save(\"" +
                  path +
                  "\")\ndata.clear()\n"
                  "print data.open(\"" +
                  path + "\")\nprint data.read(\"SUM\") = 0.3; data.read(\"name\")"),
              "True\nTrue\nTrue M 42");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(FileText(path), "sum=0.3\r\nname=\"M 42\"\r\n");
    // An open that fails leaves the store as it was, so sum is still there.
    EXPECT_EQ(Run("print data.open(\"" + folder.Path() +
                  "/none.txt\"); data.contains(\"sum\")\n"
                  "print data.save(\"" +
                  folder.Path() + "/no/such/folder.txt\")"),
              "False True\nFalse");
}

// A store file longer than a text file may be is not opened at all: its cut
// text, saved back, would lose the rest of the file. The file is sparse, so
// nothing large is written.
TEST_F(DataStoreTest, AFileLongerThanTheLimitIsNotOpened)
{
    const std::string path = folder.Path() + "/huge.txt";
    std::ofstream(path, std::ios::binary) << "big=1\r\n";
    std::filesystem::resize_file(path, kMaxScriptFileBytes + 1);
    EXPECT_EQ(Run("data.write(\"kept\", 1)\nprint data.open(\"" + path +
                  "\"); data.contains(\"kept\"); data.contains(\"big\")"),
              "False True False");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(std::filesystem::file_size(path), kMaxScriptFileBytes + 1);
}

TEST_F(DataStoreTest, HandEditedLinesReadAsThePartsSay)
{
    const std::string path = folder.Path() + "/edited.txt";
    {
        // The block closes the stream, so the text is on disk before the script opens the file.
        std::ofstream out(path, std::ios::binary);
        // The first of two equal keys wins. A text loses its last character as if it were the
        // closing quote, so "ab without one reads as a. A number is read up to the first foreign
        // character, 12.5 from "12.5 mm", and an empty value reads as 0.
        out << "comment line\nkey=\"ab\nNum=12.5 mm\nempty=\nKEY=\"second\"\n";
    }
    EXPECT_EQ(Run("print data.open(\"" + path +
                  "\")\nprint data.read(\"key\") + \"|\"; data.read(\"num\"); "
                  "data.read(\"empty\")\nprint data.contains(\"comment line\")"),
              "True\na| 12.5 0\nFalse");
    EXPECT_EQ(runner.Error, "");
    // A write replaces the first line of the key.
    EXPECT_EQ(Run("data.write(\"Key\", 1)\nprint data.read(\"key\")"), "1");
    // Index 1 shows that the line without "=" is kept at index 0 and that a write does not move
    // lines.
    EXPECT_EQ(EnsureDataStore().Lines()[1], "Key=1");
    EXPECT_EQ(EnsureDataStore().Lines()[4], "KEY=\"second\"");
}

// A key with "=" or a line break, or a text with a line break, would not
// read back: the write is refused and the store keeps what it had.
TEST_F(DataStoreTest, KeysAndTextsThatCannotReadBackAreRefused)
{
    const struct
    {
        std::string Source;
        std::string Key;
    } refused[] = {
        {"data.write(\"a=b\", 1)", "a=b"},
        {"data.write(\"a\" + chr(10) + \"b\", \"x\")", "a\nb"},
        {"data.write(\"k\", \"one\" + chr(13) + chr(10) + \"two\")", "k"},
        {"database.write(\"k\", \"one\" + chr(13))", "k"},
    };
    // The message names the key even when the text is at fault, and a lone carriage return is
    // refused like a full line break.
    for (const auto& c : refused) {
        Run(c.Source);
        EXPECT_EQ(runner.Error, "Database key or text not valid: " + c.Key + " - Line 1") << c.Source;
    }
    EXPECT_TRUE(EnsureDataStore().Lines().empty());
    EXPECT_EQ(
        Run("data.write(\"quote\", \"say \" + chr$(34) + \"hi\" + chr$(34))\nprint data.read(\"quote\")"),
        "say \"hi\"");
    EXPECT_EQ(runner.Error, "");
}

TEST_F(DataStoreTest, WriteAndReadKeepTheSliceRunning)
{
    // This loop without store calls gives the slice count to compare with. Write and read add none
    // to it, while contains ends the slice at each call, 10 more for 10 passes.
    Run("for i = 1 to 10\nx = i\nnext i\nprint x");
    const int32_t without = runner.Slices;
    Run("for i = 1 to 10\ndata.write(\"k\", i)\nx = data.read(\"K\")\nnext i\nprint x");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(runner.Slices, without);
    Run("for i = 1 to 10\nx = data.contains(\"k\")\nnext i\nprint x");
    EXPECT_EQ(runner.Slices, without + 10);
}

} // namespace data_store_test
} // namespace ov::test
