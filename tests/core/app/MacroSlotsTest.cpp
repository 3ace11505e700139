// The eight macro slots and their file: loading, saving, damaged files, the
// single-macro files of the macro definer.

#include "dialogs/MacroSlots.h"
#include "base/Sentinels.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ov::test {
namespace macro_slots_test {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

// Clear comes first because it resets the whole step, so parameter 1 and the text have to be set
// after it. The default text equals that of a cleared step.
std::unique_ptr<TIPFilter> Step(int32_t code, double p1, const std::string& text = "<void>")
{
    auto step = std::make_unique<TIPFilter>(code);
    step->Clear();
    step->SetParam(1, p1);
    step->TextParam = text;
    return step;
}

// Goes through the step's own SaveToStream, so the expected files built from it check how records
// are strung together and not the layout inside a record.
std::string RecordOf(int32_t code, double p1)
{
    std::string out;
    Step(code, p1)->SaveToStream(out);
    return out;
}

// A count takes four bytes, written by the same helper that the record format uses.
std::string Count(int32_t n)
{
    std::string out;
    AppendRecordInt32(out, n);
    return out;
}

// The slots, the options and MacrosChanged are globals that outlive a test, so the fixture sets
// them up before each one and puts them back after it.
class MacroSlotsTest : public ::testing::Test
{
protected:
    // The config folder has to point into the temporary folder before anything is loaded or saved,
    // since the path of the macro file follows from it.
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.ConfigFolderCache = temp.Path() + "/";
        CreateMacroSlots();
        MacrosChanged = false;
    }
    void TearDown() override
    {
        FreeMacroSlots();
        MacrosChanged = false;
        ResetGlobalOptions();
    }
    void WriteMacroFile(const std::string& bytes) const { temp.Write(kMacroFileName, bytes); }
    // Slots are numbered from 1, so element 0 belongs to slot 1. The slots must exist: after
    // FreeMacroSlots, MacroSlots gives null and this would dereference it.
    static std::vector<size_t> Counts()
    {
        std::vector<size_t> counts;
        for (int32_t n = 1; n <= kMacroSlotCount; ++n)
            counts.push_back(MacroSlots(n)->Count());
        return counts;
    }

    TTempFolder temp;
};

TEST_F(MacroSlotsTest, SlotNumbersAndEmptiness)
{
    EXPECT_EQ(MacroSlots(0), nullptr);
    EXPECT_EQ(MacroSlots(9), nullptr);
    // IsMacroSlotEmpty takes numbers outside 1..8 and reports them as empty, so a caller can ask
    // without checking the range first.
    for (const int32_t n : {-1, 0, 1, 8, 9})
        EXPECT_TRUE(IsMacroSlotEmpty(n)) << n;
    ASSERT_TRUE(MacroSlots(8)->Add(Step(2, 1.1)));
    EXPECT_FALSE(IsMacroSlotEmpty(8));
    // Once freed, slot 8 answers like a number out of range: null, and empty although it held a
    // step a moment before.
    FreeMacroSlots();
    EXPECT_EQ(MacroSlots(8), nullptr);
    EXPECT_TRUE(IsMacroSlotEmpty(8));
}

TEST_F(MacroSlotsTest, ASlotRefusesItsHundredthStep)
{
    TMacroSlot& slot = *MacroSlots(1);
    // Fills the slot to its limit of 99 with parameters 0 to 98, so that each step can be told by
    // its value.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(slot.Add(Step(0, i)));
    EXPECT_FALSE(slot.Add(Step(0, 99)));
    // Insert obeys the same limit as Add. Step 0 still holding 0.0 shows that the refused insert
    // moved nothing.
    EXPECT_FALSE(slot.Insert(0, Step(0, 99)));
    EXPECT_EQ(slot.Count(), 99u);
    EXPECT_EQ(slot.Step(0).GetParam(1), 0.0);
    slot.Delete(0);
    // An index past the end is ignored. Only Delete(0) made room, so the insert succeeds and the
    // step with parameter 1 stands at index 1 again.
    slot.Delete(500);
    EXPECT_TRUE(slot.Insert(0, Step(0, -1)));
    EXPECT_EQ(slot.Step(0).GetParam(1), -1.0);
    EXPECT_EQ(slot.Step(1).GetParam(1), 1.0);
}

TEST_F(MacroSlotsTest, AMissingFileLeavesTheSlotsAndAsksForASave)
{
    // Gives slot 3 a step so that a load that emptied the slots would show. With no file to read,
    // LoadMacros keeps them and sets MacrosChanged, which makes the next save write the file.
    MacroSlots(3)->Add(Step(18, 2));
    LoadMacros();
    EXPECT_TRUE(MacrosChanged);
    EXPECT_EQ(MacroSlots(3)->Count(), 1u);
    SaveMacros();
    EXPECT_FALSE(MacrosChanged);
    // Each slot is a count followed by its records, in slot order. The 20 zero bytes are the zero
    // counts of slots 4 to 8.
    EXPECT_EQ(ReadBytes(MacroFilePath()),
              Count(0) + Count(0) + Count(1) + RecordOf(18, 2) + std::string(20, '\0'));
}

TEST_F(MacroSlotsTest, DamagedAndOddFilesKeepWhatCameBefore)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<size_t> counts;
        // The code of the last step read, -1 when none.
        int lastCode;
    };
    const std::string two = RecordOf(0, 5) + RecordOf(2, 1.1);
    // Four bytes that are not a record's mark stand for one cleared step.
    const std::string wrongMagic("\xC1\x00\x00\x00", 4);
    // Slot 2 announces three steps and its second is only the four wrong bytes. The reader
    // consumes just those four, so the record of code 6 and the count of slot 3 are still found
    // where they start.
    const std::string damagedStep =
        Count(1) + RecordOf(5, 1) + Count(3) + RecordOf(4, 1) + wrongMagic + RecordOf(6, 1) + Count(2) + two;
    // A count of 100 is over the limit of 99, so slot 1 stays empty and no records are skipped for
    // it: the next four bytes are read as the count of slot 2. When the file ends early, the whole
    // steps read so far stay and the remaining slots are empty.
    const Case cases[] = {
        {"eight zero counts", std::string(32, '\0'), {0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"empty file", "", {0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"a count of 100, then the next count at once",
         Count(100) + Count(2) + two,
         {0, 2, 0, 0, 0, 0, 0, 0},
         2},
        {"a negative count", Count(-4) + Count(1) + RecordOf(3, 2), {0, 1, 0, 0, 0, 0, 0, 0}, 3},
        {"cut inside a record",
         Count(2) + two + Count(3) + two + RecordOf(5, 1).substr(0, 60),
         {2, 2, 0, 0, 0, 0, 0, 0},
         2},
        {"a wrong mark", damagedStep, {1, 3, 2, 0, 0, 0, 0, 0}, 2},
        {"cut inside a count", Count(1) + RecordOf(5, 1) + "\x01\x00", {1, 0, 0, 0, 0, 0, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        // Puts a step into each slot beforehand, so a count of 0 proves that the load emptied the
        // slot, even one that the file ends before.
        for (int32_t n = 1; n <= kMacroSlotCount; ++n)
            MacroSlots(n)->Add(Step(99, 0));
        // Starts from true to show that loading clears the flag, for damaged files too. Only a
        // file that does not exist sets it.
        MacrosChanged = true;
        WriteMacroFile(c.bytes);
        LoadMacros();
        EXPECT_EQ(Counts(), c.counts) << c.what;
        EXPECT_FALSE(MacrosChanged) << c.what;
        int lastCode = -1;
        // Later slots overwrite the result, so this ends with the last step of the highest slot
        // that is not empty.
        for (int32_t n = 1; n <= kMacroSlotCount; ++n)
            if (!MacroSlots(n)->Empty()) lastCode = MacroSlots(n)->Step(MacroSlots(n)->Count() - 1).Code;
        EXPECT_EQ(lastCode, c.lastCode) << c.what;
    }
    // The cleared step stands where the damaged record was; the steps after
    // it keep their parameters.
    WriteMacroFile(damagedStep);
    LoadMacros();
    const TMacroSlot& damaged = *MacroSlots(2);
    EXPECT_EQ(damaged.Step(0).GetParam(1), 1.0);
    EXPECT_EQ(damaged.Step(1).GetParam(1), kUnsetParam);
    EXPECT_EQ(damaged.Step(1).TextParam, "<void>");
    EXPECT_EQ(damaged.Step(2).Code, 6);
}

TEST_F(MacroSlotsTest, SavingAndLoadingAreByteExact)
{
    MacroSlots(1)->Add(Step(18, 2.0));
    MacroSlots(1)->Add(Step(58, 0, "v * 1.1 \xC3\xA9"));
    // The disabled mark, the negative AskOnApply and the text with bytes above 127 are values that
    // a careless writer or reader could lose.
    MacroSlots(1)->Step(1).Disabled = true;
    MacroSlots(8)->Add(Step(73, -50));
    MacroSlots(8)->Step(0).AskOnApply = -1;
    // Adding steps or changing their fields does not set MacrosChanged. Code that edits a slot has
    // to set it, or SaveMacros writes nothing.
    SaveMacros();
    EXPECT_FALSE(std::filesystem::exists(MacroFilePath())); // nothing changed, nothing written
    MacrosChanged = true;
    SaveMacros();
    EXPECT_FALSE(MacrosChanged);
    const std::string first = ReadBytes(MacroFilePath());

    // New slots make sure that what is compared below came from the file and not from memory.
    FreeMacroSlots();
    CreateMacroSlots();
    LoadMacros();
    EXPECT_EQ(Counts(), (std::vector<size_t>{2, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(MacroSlots(1)->Step(1).Disabled);
    EXPECT_EQ(MacroSlots(1)->Step(1).TextParam, "v * 1.1 \xC3\xA9");
    EXPECT_EQ(MacroSlots(8)->Step(0).AskOnApply, -1);
    // Without the old file, the bytes compared next must come from the second save.
    std::filesystem::remove(MacroFilePath());
    MacrosChanged = true;
    SaveMacros();
    EXPECT_EQ(ReadBytes(MacroFilePath()), first);
}

TEST_F(MacroSlotsTest, AFailedSaveKeepsTheOldFileAndTheChangedFlag)
{
    // The superuser writes into read-only folders; a link that another user
    // planted in place of the file refuses every writer.
    const bool root = geteuid() == 0;
    // Eight zero counts, a valid file of empty slots. For the superuser it lies under another name
    // and the macro path becomes a link to it.
    const std::string old = root ? temp.Write("elsewhere.ini", std::string(32, '\0'))
                                 : temp.Write(kMacroFileName, std::string(32, '\0'));
    if (root) {
        ASSERT_EQ(symlink(old.c_str(), MacroFilePath().c_str()), 0);
        // lchown changes the owner of the link itself; chown would follow it and change the file
        // behind it.
        ASSERT_EQ(lchown(MacroFilePath().c_str(), 65534, 65534), 0);
    } else {
        // Mode 0500 lets the owner read and enter the folder but not create, rename or remove
        // files in it.
        ASSERT_EQ(chmod(temp.Path().c_str(), 0500), 0);
    }
    MacroSlots(2)->Add(Step(2, 3));
    MacrosChanged = true;
    SaveMacros();
    // Gives the write permission back so that the folder can be emptied and removed afterwards.
    chmod(temp.Path().c_str(), 0700);
    // The flag stays set after a failure, so a later save tries again.
    EXPECT_TRUE(MacrosChanged);
    EXPECT_EQ(ReadBytes(old), std::string(32, '\0'));
}

TEST_F(MacroSlotsTest, SingleMacroFilesExportAndImport)
{
    MacroSlots(4)->Add(Step(18, 1.5));
    MacroSlots(4)->Add(Step(0, 100));
    const std::string file = temp / "two.mac";
    ExportMacro(4, file);
    // A single-macro file is one slot's part of the big file: its count and its records, with no
    // slot number. That is why slot 4 can be imported into slot 6.
    EXPECT_EQ(ReadBytes(file), Count(2) + RecordOf(18, 1.5) + RecordOf(0, 100));

    // This step must be gone after the import, which replaces the slot's contents: the count is 2
    // and not 3.
    MacroSlots(6)->Add(Step(31, 0));
    ImportMacro(6, file);
    ASSERT_EQ(MacroSlots(6)->Count(), 2u);
    EXPECT_EQ(MacroSlots(6)->Step(1).GetParam(1), 100.0);

    // A file that does not exist is passed over without an exception, and the slot keeps its
    // steps.
    ImportMacro(6, temp / "missing.mac");
    EXPECT_EQ(MacroSlots(6)->Count(), 2u);
    EXPECT_THROW(ExportMacro(4, temp / "no/such/folder.mac"), EOrvetica);
    std::filesystem::create_directory(temp / "folder.mac");
    // A path that exists but cannot be read as a file throws, and the slot is left as it was.
    EXPECT_THROW(ImportMacro(6, temp / "folder.mac"), EOrvetica);
    EXPECT_EQ(MacroSlots(6)->Count(), 2u);

    // A damaged single-macro file gives the steps before the damage.
    temp.Write("cut.mac", Count(3) + RecordOf(2, 3) + RecordOf(0, 1).substr(0, 10));
    ImportMacro(6, temp / "cut.mac");
    ASSERT_EQ(MacroSlots(6)->Count(), 1u);
    EXPECT_EQ(MacroSlots(6)->Step(0).Code, 2);
    temp.Write("big.mac", Count(100) + RecordOf(2, 3));
    // The count of 100 is refused as in the big file. The slot ends up empty, although a whole
    // record follows and the slot held a step before.
    ImportMacro(6, temp / "big.mac");
    EXPECT_TRUE(MacroSlots(6)->Empty());
}

} // namespace macro_slots_test
} // namespace ov::test
