// The apply-macro window's decisions: choices, enabling, OK, the overwrite
// question, adding names and the fields' keys.

#include "app/filters/AppMacroRules.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"
#include "dialogs/MacroSlots.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace app_macro_rules_test {

using platform::test::TTempFolder;

// Sets the three destination flags independently, so a caller can also leave them all off; Rename,
// Folder and NumberText are for the test to fill.
TAppMacroOutput Saving(bool memory, bool same, bool selected)
{
    TAppMacroOutput output;
    output.SaveImages = true;
    output.Memory = memory;
    output.SameFolder = same;
    output.SelectedFolder = selected;
    return output;
}

TEST(AppMacroRules, ChoicesFollowSaveImages)
{
    TAppMacroOutput output = Saving(false, false, true);
    output.Folder = "/out";
    output.Rename = true;
    output.ShowImages = true;
    output.KeepDateVisible = true;
    // The text carries two results, its value 7 and its width 3, so the leading zeros survive as
    // Digits.
    output.NumberText = "007";
    TBatchChoices choices = BatchChoicesFrom(output, 3, {"/a.fit"});
    EXPECT_TRUE(choices.ToDisk);
    EXPECT_FALSE(choices.KeepInMemory);
    EXPECT_TRUE(choices.Rename && choices.ShowImages && choices.KeepDate);
    EXPECT_EQ(choices.OutputFolder, "/out");
    EXPECT_EQ(choices.FirstNumber, 7);
    EXPECT_EQ(choices.Digits, 3);
    EXPECT_EQ(choices.Selection, 3);

    output.KeepDateVisible = false;
    output.NumberText = "";
    output.SelectedFolder = false;
    // Folder still holds "/out" from above, so the empty OutputFolder shows that the same-folder
    // choice drops the leftover path.
    output.SameFolder = true;
    choices = BatchChoicesFrom(output, 0, {});
    EXPECT_FALSE(choices.KeepDate);
    EXPECT_EQ(choices.Digits, 1);
    EXPECT_EQ(choices.FirstNumber, 0);
    EXPECT_EQ(choices.OutputFolder, "");
    // One letter spoils the whole text: the result is 0, not the leading 12.
    output.NumberText = "12a";
    EXPECT_EQ(BatchChoicesFrom(output, 0, {}).FirstNumber, 0);

    // Rename and ShowImages are still set in the output, so they must be masked when SaveImages is
    // off.
    output.SaveImages = false;
    choices = BatchChoicesFrom(output, 0, {});
    EXPECT_FALSE(choices.ToDisk || choices.KeepInMemory || choices.Rename || choices.ShowImages);
    output.SaveImages = true;
    // SameFolder is still true here; memory has to win over it, or ToDisk would be set as well.
    output.Memory = true;
    choices = BatchChoicesFrom(output, 0, {});
    EXPECT_TRUE(choices.KeepInMemory);
    EXPECT_FALSE(choices.ToDisk);
}

TEST(AppMacroRules, OutputControlsEnabling)
{
    struct TCase
    {
        bool Save, Memory, Selected, Rename;
        TOutputEnabling Expected;
    };
    // From the top: saving off disables everything despite a chosen folder and renaming; memory
    // leaves just Choices; a chosen folder adds its field and the format; the same folder with
    // renaming has no folder field but opens name and number.
    const TCase cases[] = {
        {false, false, true, true, {false, false, false, false}},
        {true, true, false, false, {true, false, false, false}},
        {true, false, true, false, {true, true, true, false}},
        {true, false, false, true, {true, false, true, true}},
    };
    for (const TCase& c : cases) {
        // The same folder is what remains when neither memory nor a selected folder is set, as in
        // the last row.
        TAppMacroOutput output = Saving(c.Memory, !c.Memory && !c.Selected, c.Selected);
        output.SaveImages = c.Save;
        output.Rename = c.Rename;
        const TOutputEnabling e = OutputEnablingOf(output);
        EXPECT_EQ(e.Choices, c.Expected.Choices);
        EXPECT_EQ(e.FolderField, c.Expected.FolderField);
        EXPECT_EQ(e.FormatAndShow, c.Expected.FormatAndShow);
        EXPECT_EQ(e.NameAndNumber, c.Expected.NameAndNumber);
    }
}

class AppMacroRulesCommands : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The slots exist from after the base set-up until before the base tear-down, so a test
        // may fill them freely.
        CreateMacroSlots();
    }
    void TearDown() override
    {
        FreeMacroSlots();
        CommandTest::TearDown();
    }
};

TEST_F(AppMacroRulesCommands, OkNeedsImagesAndAUsableEntry)
{
    // Slot 2 gets one step and script 5 a file name; macro 3 and script 2 stay empty and serve as
    // the refused counterparts.
    MacroSlots(2)->Add(std::make_unique<TIPFilter>(0));
    GlobalOptions.Filters.ScriptFile5 = "/s/five.bas";
    // The arguments are whether images are listed, whether scripts are meant instead of macros,
    // and the chosen entry. Entry 0 needs neither a filled slot nor a script file.
    EXPECT_FALSE(AppMacroOkEnabled(false, false, 0));
    EXPECT_TRUE(AppMacroOkEnabled(true, false, 0));
    EXPECT_TRUE(AppMacroOkEnabled(true, true, 0));
    EXPECT_TRUE(AppMacroOkEnabled(true, false, 2));
    EXPECT_FALSE(AppMacroOkEnabled(true, false, 3));
    EXPECT_FALSE(AppMacroOkEnabled(true, true, 2));
    EXPECT_TRUE(AppMacroOkEnabled(true, true, 5));
    EXPECT_FALSE(AppMacroOkEnabled(true, false, 9));
    GlobalOptions.Filters.ScriptFile5.clear();
    EXPECT_EQ(AppMacroEntryZero(false), "[ None ]");
    EXPECT_EQ(AppMacroEntryZero(true), "[ Current ]");
}

TEST_F(AppMacroRulesCommands, OverwriteQuestionLooksAtEveryEntrysFolder)
{
    TTempFolder in, out;
    const std::vector<std::string> entries = {in / "a.fit", out / "b.fit", in / "c.fit"};
    TAppMacroOutput same = Saving(false, true, false);
    EXPECT_TRUE(OverwriteQuestionNeeded(same, entries));
    // In the same folder each input would be its own output; new names take that clash away, and
    // the question with it.
    same.Rename = true;
    EXPECT_FALSE(OverwriteQuestionNeeded(same, entries));

    TAppMacroOutput chosen = Saving(false, false, true);
    // The trailing slash must not make the folder differ from the one the entries lie in.
    chosen.Folder = out.Path() + "/";
    // Only the middle entry lies in the output folder.
    EXPECT_TRUE(OverwriteQuestionNeeded(chosen, entries));
    EXPECT_FALSE(OverwriteQuestionNeeded(chosen, {in / "a.fit", in / "c.fit"}));
    // Results kept in memory write no file, so there is nothing to overwrite.
    EXPECT_FALSE(OverwriteQuestionNeeded(Saving(true, false, false), entries));

    // An open image counts with its path.
    TAstroDocument* document = Open(4, 4, 1.0f);
    // The list holds a document entry, not a path, so the rule has to look up the document and use
    // its FilePath.
    document->FilePath = out / "open.fit";
    EXPECT_TRUE(OverwriteQuestionNeeded(chosen, {in / "a.fit", document->MakeDocumentEntry(), in / "c.fit"}));
}

TEST(AppMacroRules, AddingNames)
{
    const std::string filter = "FITS|*.fit;*.fts;*.fits|TIFF|*.tif";
    // Both names share an extension the filter lacks and are still taken. In the mixed list below
    // the filter decides, ignoring case: .TIF passes through *.tif.
    EXPECT_EQ(AcceptedDroppedNames({"/a.xyz", "/b.xyz"}, filter),
              (std::vector<std::string>{"/a.xyz", "/b.xyz"}));
    EXPECT_EQ(AcceptedDroppedNames({"/a.fit", "/b.txt", "/c.TIF", "/d"}, filter),
              (std::vector<std::string>{"/a.fit", "/c.TIF"}));
    EXPECT_TRUE(AcceptedDroppedNames({"/noext", "/other"}, filter).empty());

    std::vector<std::string> list = {"/a.fit", "/b.fit"};
    // A name already in the list is refused and the list stays as it was.
    EXPECT_FALSE(AppendImageEntry(list, "/a.fit"));
    EXPECT_TRUE(AppendImageEntry(list, "/c.fit"));
    EXPECT_EQ(list.size(), 3u);
    // A SER or AVI film stands alone: three entries shrink to this one, and the next film replaces
    // it in turn.
    EXPECT_TRUE(AppendImageEntry(list, "/v/Jupiter.SER"));
    EXPECT_EQ(list, std::vector<std::string>{"/v/Jupiter.SER"});
    EXPECT_TRUE(AppendImageEntry(list, "/v/Mars.avi"));
    EXPECT_EQ(list, std::vector<std::string>{"/v/Mars.avi"});
}

TEST(AppMacroRules, FieldKeysAndInputFolder)
{
    for (const char32_t refused : {U' ', U'*', U'<', U'>', U'?', U'|'})
        EXPECT_FALSE(NameFieldAccepts(refused));
    for (const char32_t taken : {U'a', U'_', U'7', U'é', U'-'})
        EXPECT_TRUE(NameFieldAccepts(taken));
    EXPECT_TRUE(NumberFieldAccepts(U'0'));
    EXPECT_TRUE(NumberFieldAccepts(U'9'));
    // The control character 8 passes beside the digits, so the rule is wider than a plain digit
    // test.
    EXPECT_TRUE(NumberFieldAccepts(8));
    EXPECT_FALSE(NumberFieldAccepts(U'a'));
    EXPECT_FALSE(NumberFieldAccepts(U'-'));

    TTempFolder folder;
    EXPECT_TRUE(UsableInputFolder(folder.Path()));
    EXPECT_FALSE(UsableInputFolder(folder / "missing"));
    EXPECT_FALSE(UsableInputFolder(folder.Write("file.fit")));
    EXPECT_FALSE(UsableInputFolder("relative"));
    // The root exists and is absolute, yet it is refused like a relative path, a plain file or a
    // missing folder.
    EXPECT_FALSE(UsableInputFolder("/"));
}

} // namespace app_macro_rules_test
} // namespace ov::test
