/*
 * Tests the store of control states, a list of "identifier%value" lines. EncodeIdent joins a form
 * and a control name with "?" and scrambles them, and DecodeIdent reverses that. SetValue edits
 * the lines in memory, and the save and load calls move them to and from a file. The file tests
 * run in temporary folders and check the exact bytes, that an unchanged store is not written again
 * and that a failed write leaves the old file intact.
 */
#include "base/options/TAutosaver.h"
#include "vcl/EOrvetica.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::AgeFile;
using test::ReadBytes;
using test::TLines;

// The 38 characters an identifier may hold. "?" separates form from control, and "%" is absent
// because it ends the identifier within a store line.
constexpr std::string_view kAllowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ?_";

TEST(TAutosaver, IdentifiersScrambleWithinTheAllowedCharacters)
{
    const std::string ident = TAutosaver::EncodeIdent("FormLRGB", "edGamma_2");
    EXPECT_EQ(ident.size(), std::string("FORMLRGB?EDGAMMA_2").size());
    EXPECT_NE(ident, "FORMLRGB?EDGAMMA_2");
    std::string form, control;
    ASSERT_TRUE(TAutosaver::DecodeIdent(ident, form, control));
    // Names come back in upper case, so two controls that differ only in case share one
    // identifier.
    EXPECT_EQ(form, "FORMLRGB");
    EXPECT_EQ(control, "EDGAMMA_2");
}

TEST(TAutosaver, RandomIdentifiersComeBackUnchanged)
{
    // A fixed seed gives the same names on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low bits, which repeat after short periods in a generator of this kind with a
        // power-of-two modulus.
        return (seed >> 8) % n;
    };
    for (int32_t round = 0; round < 2000; ++round) {
        std::string form(1 + next(12), ' '), control(1 + next(20), ' ');
        // The form name ends at the first "?", so only the control may hold one.
        for (char& c : form)
            c = kAllowed[next(kAllowed.size())];
        for (char& c : control)
            c = kAllowed[next(kAllowed.size())];
        std::replace(form.begin(), form.end(), '?', '_');
        const std::string ident = TAutosaver::EncodeIdent(form, control);
        // Scrambling keeps the length: both names plus one separator.
        ASSERT_EQ(ident.size(), form.size() + 1 + control.size());
        ASSERT_EQ(ident.find('%'), std::string::npos) << ident;
        ASSERT_EQ(ident.find_first_not_of(kAllowed), std::string::npos) << ident;
        std::string decodedForm, decodedControl;
        ASSERT_TRUE(TAutosaver::DecodeIdent(ident, decodedForm, decodedControl)) << form << "?" << control;
        EXPECT_EQ(decodedForm, form);
        EXPECT_EQ(decodedControl, control);
    }
}

TEST(TAutosaver, EncodeRefusesOtherCharacters)
{
    for (const char* control : {"ED-1", "Ed 1", "Gr\xC3\xBCn", "A%B"})
        EXPECT_THROW(
            {
                try {
                    TAutosaver::EncodeIdent("Form", control);
                } catch (const EOrvetica& e) {
                    EXPECT_STREQ(e.what(), "EncodeIden");
                    // EXPECT_THROW checks only the type, so the message is compared here and the
                    // exception passed on. Without this rethrow the macro would see none.
                    throw;
                }
            },
            EOrvetica)
            << control;
}

TEST(TAutosaver, DecodeRejectsSilently)
{
    // The marker values show at the end that a refused identifier leaves both outputs untouched.
    std::string form = "kept", control = "kept";
    const std::string good = TAutosaver::EncodeIdent("F", "C");
    for (const std::string& ident :
         {std::string(), std::string("ab?c"), std::string("AB%C"), good.substr(0, 1), good + "-"})
        EXPECT_FALSE(TAutosaver::DecodeIdent(ident, form, control)) << ident;
    // A "?" first or last leaves no form or no control name.
    EXPECT_FALSE(TAutosaver::DecodeIdent(TAutosaver::EncodeIdent("", "B"), form, control));
    EXPECT_FALSE(TAutosaver::DecodeIdent(TAutosaver::EncodeIdent("A", ""), form, control));
    EXPECT_EQ(form, "kept");
    EXPECT_EQ(control, "kept");
}

TEST(TAutosaver, SetValueReplacesTheLastLineOfItsIdentifier)
{
    TAutosaver store;
    store.Lines = {"other text", "ID1%a", "ID10%b", "ID1%c"};
    store.SetValue("ID1", "new");
    // Of the two ID1 lines only the last changes, and ID10 is left alone because the whole
    // identifier is compared, not its beginning.
    EXPECT_EQ(store.Lines, (TLines{"other text", "ID1%a", "ID10%b", "ID1%new"}));
    store.SetValue("ID10", "");
    EXPECT_EQ(store.Lines, (TLines{"other text", "ID1%a", "ID10%", "ID1%new"}));
    store.SetValue("ID2", "x%y");
    // An unknown identifier is appended. The value may contain "%", since the first one ends the
    // identifier.
    EXPECT_EQ(store.Lines.back(), "ID2%x%y");
    store.SetValue("", "nothing");
    // An empty identifier adds no line, so the count stays at the four original lines plus ID2.
    EXPECT_EQ(store.Lines.size(), 5u);
    // A line without "%" is its own identifier.
    store.SetValue("other text", "1");
    EXPECT_EQ(store.Lines.front(), "other text%1");
}

class AutosaverFile : public test::OptionsFolderTest
{
protected:
    std::string StorePath() const { return ConfigPath() + "/" + std::string(AutosaverFileName); }
};

TEST_F(AutosaverFile, ConfigFileIsUtf8WithMarkAndCrLf)
{
    TAutosaver store;
    EXPECT_FALSE(store.LoadFromConfig(ProductFolderName, AutosaverFileName));
    store.Lines = {"A%1", "Z\xC3\xBCrich%2"};
    ASSERT_TRUE(store.SaveToConfig(ProductFolderName, AutosaverFileName));
    EXPECT_EQ(TAutosaver::ConfigFilePath(ProductFolderName, AutosaverFileName), StorePath());
    // The literal is split after the mark because "A" is a hexadecimal digit and would otherwise
    // be read as part of the \xBF escape.
    EXPECT_EQ(ReadBytes(StorePath()), "\xEF\xBB\xBF"
                                      "A%1\r\nZ\xC3\xBCrich%2\r\n");

    TAutosaver read;
    // Loading must replace these lines, not add to them.
    read.Lines = {"old"};
    ASSERT_TRUE(read.LoadFromConfig(ProductFolderName, AutosaverFileName));
    EXPECT_EQ(read.Lines, store.Lines);
}

TEST_F(AutosaverFile, AnUnchangedStoreIsNotRewritten)
{
    TAutosaver store;
    store.Lines = {"A%1"};
    ASSERT_TRUE(store.SaveToConfig(ProductFolderName, AutosaverFileName));
    // An old time makes a rewrite visible even where file times are too coarse to separate two
    // quick saves.
    AgeFile(StorePath());
    const auto before = std::filesystem::last_write_time(StorePath());
    ASSERT_TRUE(store.SaveToConfig(ProductFolderName, AutosaverFileName));
    EXPECT_EQ(std::filesystem::last_write_time(StorePath()), before);
    store.Lines.push_back("B%2");
    ASSERT_TRUE(store.SaveToConfig(ProductFolderName, AutosaverFileName));
    EXPECT_NE(std::filesystem::last_write_time(StorePath()), before);
}

TEST_F(AutosaverFile, AFailedWriteKeepsTheStoredStates)
{
    const std::string previous = "\xEF\xBB\xBF"
                                 "A%1\r\n";
    WriteConfigFile(AutosaverFileName, previous);
    TAutosaver store;
    // Each line takes 44 bytes with its CR LF, so 200 lines need 8800 bytes, far above the 1024
    // allowed.
    store.Lines.assign(200, std::string(40, 'X') + "%1");

    const auto written = test::WithSmallFileLimit([&] {
        // The limit holds for the whole process, so both results are carried out and checked after
        // it is lifted.
        return std::make_pair(store.SaveToConfig(ProductFolderName, AutosaverFileName),
                              store.SaveToFile(StorePath()));
    });
    const auto [toConfig, toFile] = written;

    EXPECT_FALSE(toConfig);
    EXPECT_FALSE(toFile);
    EXPECT_EQ(ReadBytes(StorePath()), previous);
    // The stored file must be the only entry, so the failed saves left no partial or temporary
    // file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ConfigPath()), {}), 1);
}

TEST_F(AutosaverFile, FilesOfTheirOwnAndMissingOnes)
{
    TAutosaver store;
    store.Lines = {"A%1"};
    const std::string path = Root() / "guide.ini";
    ASSERT_TRUE(store.SaveToFile(path));
    TAutosaver read;
    ASSERT_TRUE(read.LoadFromFile(path));
    EXPECT_EQ(read.Lines, store.Lines);
    EXPECT_FALSE(read.LoadFromFile(Root() / "missing.ini"));
    // A folder given as the file counts as a failed load, like a missing file, and neither failure
    // clears the lines already held.
    EXPECT_FALSE(read.LoadFromFile(Root().Path()));
    EXPECT_EQ(read.Lines, store.Lines);
    // SaveToFile does not create missing parent folders, whereas SaveToConfig makes the
    // configuration folder.
    EXPECT_FALSE(store.SaveToFile(Root() / "no/such/folder/x.ini"));
}

} // namespace
} // namespace ov
