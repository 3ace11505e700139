/*
 * Builds observing scripts from target lists with WriteTargetScript and checks them twice: word
 * for word against texts assembled here, and by feeding them to the script compiler. Expected puts
 * the literal parts together in the order the generator has to follow, and Joined turns the
 * generated lines into one string for the comparison. TScriptCompiler supplies the built-in names,
 * with stubs for those the program's registry lacks, and publishes its registry through a global
 * pointer, so an instance has to live while scripts are compiled or run. The later tests cover
 * stored positions, moving targets that cannot be resolved, column padding, and names that contain
 * script text.
 */
#include "devicewindows/TargetScript.h"

#include "base/SexagesimalTexts.h"
#include "devices/TATargetList.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test::target_script {

// --- The expected scripts, put together from their literal parts ---

constexpr std::string_view kHead = R"(dir = SelectDir("", "Select a folder for saving the sequence")
if dir = "" then Script.Stop

if Sequencer.Active Then
  print "Sequencer already running"
  script.Stop
end if
)";

// "@" stands where the altitude check goes when it is asked for.
constexpr std::string_view kFixedLoop = R"(
for i = 1 To UBound(objects)
  name = StringToFilename(objects(i))
  ra,de = StringToRaDec(objects(i))
  print name ; " | " ; RaToString(ra) ; DecToString(de)
@  DoTelescope(ra, de)
  DoSequencer(name)
next i
)";

// The table of this mode holds bare names, so the script looks each position up while it runs. A
// negative RA is the sign that the lookup found nothing, and the target is skipped before the
// telescope is touched.
constexpr std::string_view kDynamicLoop = R"(
Atlas.OpenMinorPlanets
for i = 1 To UBound(objects)
  name = objects(i)
  ra,de = ObjectCoordinates(name)
  if ra < 0 then
     print "Cannot find object:" ; name
     continue
  end if
  print name ; " > " ; RaToString(ra) ; DecToString(de)
@  DoTelescope(ra, de)
  DoSequencer(name)
next i
)";

// Names and positions come from TargetList at run time, so this loop needs no objects table ahead
// of it.
constexpr std::string_view kVarFixedLoop = R"(
TargetList.Sort  'remove if not needed

for i = 1 To TargetList.Count
  name = TargetList.Name(i)
  ra,de = TargetList.RaDec(i)
  print name ; " : " ; RaToString(ra) ; DecToString(de)
@  DoTelescope(ra, de)
  DoSequencer(name)
next i
)";

// Differs from kVarFixedLoop by two UpdateDynamic calls: one without an index ahead of the sort,
// and one for target i just before its name and position are read.
constexpr std::string_view kVarDynamicLoop = R"(
TargetList.UpdateDynamic
TargetList.Sort  'remove if not needed

for i = 1 To TargetList.Count
  TargetList.UpdateDynamic(i)
  name = TargetList.Name(i)
  ra,de = TargetList.RaDec(i)
  print name ; " : " ; RaToString(ra) ; DecToString(de)
@  DoTelescope(ra, de)
  DoSequencer(name)
next i
)";

// Stops inside DoTelescope, with no "end sub" yet. That leaves room for kCentring to follow as
// further lines of the same sub; kSequencerSub then opens with the missing "end sub".
constexpr std::string_view kEnd = R"(
print "Completed !"
end  '-------------------- End of script --------------------

sub DoTelescope(ra, de)
  Telescope.Goto(ra ,de)
  Telescope.Wait
)";

// Goes between kEnd and kSequencerSub. Its indented lines belong to DoTelescope, and its final
// newline puts the "end sub" that follows on a line of its own.
constexpr std::string_view kCentring = R"(  Telescope.AutoCenter
  if not Telescope.AutoCenterOK then print "Plate solve failed"
)";

// The first line closes DoTelescope, with or without the centring lines before it. There is no
// newline at the end because Joined adds none after the last line, and this part can be the last
// one.
constexpr std::string_view kSequencerSub = R"(end sub

sub DoSequencer(name)
  Sequencer.NewWindow(false)
  ' Sequence.Open(... your favourite setup ...)
  ' or build it at runtime:
  '   Sequencer.Reset
  '   Sequencer.Add("R", 10, 60.0, 2)
  '   Sequencer.Add("G", 10, 60.0, 2)
  Sequencer.Autosave(name, dir)
  Sequencer.Start
  Sequencer.WaitAll
end sub)";

// The two newlines at the start end the "end sub" line before it and leave one empty line. The
// function reads MinAltitude, which the first line of the script sets, so the two have to appear
// together.
constexpr std::string_view kAltitudeFunction = R"(

function CheckAltitude(name, ra, de)
  lon = Observatory.Longitude
  lat = Observatory.Latitude
  azi,alt = EquatToAltaz(ra, de, lon, lat)
  if alt < MinAltitude then
     print name ; "too low, altitude =" ; Round(alt) ; "°"
     return false
  end if
  return true
end function)";

// The table of the three targets of ThreeTargets().
constexpr std::string_view kFixedTable = R"(dim objects(3)
objects(1) = "M 31 | 00 42 44.3  +41 16 09"
objects(2) = "Vesta | 13 30 00.0  -05 30 00"
objects(3) = "NGC 7000 | 20 59 17.1  +44 31 44"
)";

// Here the coordinates are just a comment for the reader. Vesta shows its stored place, 12 h and
// +1°, since this mode does not resolve moving targets; kFixedTable has 13 h 30 m for the same
// target. The quoted names are padded to 17 characters so that the comments line up.
constexpr std::string_view kDynamicTable = R"(dim objects(3)
objects(1) = "M 31"           ' 00 42.7  +41 16
objects(2) = "Vesta"          ' 12 00.0  +01 00
objects(3) = "NGC 7000"       ' 20 59.3  +44 32
)";

// One script mode with the two parts of the text that depend on it. The remaining parts are shared
// by the four modes.
struct TGolden
{
    TTargetScriptMode Mode;
    // Empty for the modes that read TargetList while the script runs.
    std::string_view Table;
    std::string_view Loop;
};

// An altitude of 20 with the check on makes "MinAltitude = 20" the first line, ahead of whichever
// table is named here; the loop follows after kHead.
constexpr std::array<TGolden, 4> kGoldens = {{
    {tsmFixed, kFixedTable, kFixedLoop},
    {tsmDynamic, kDynamicTable, kDynamicLoop},
    {tsmVarFixed, "", kVarFixedLoop},
    {tsmVarDynamic, "", kVarDynamicLoop},
}};

// Assembles the text in script order: the altitude limit, table, head, loop, end, centring lines,
// sequencer sub and altitude function. The limit, the check in the loop and the function at the
// end hang on skipBelow together; altitude is ignored when it is false.
std::string Expected(const TGolden& golden, bool center, bool skipBelow, int32_t altitude)
{
    std::string loop(golden.Loop);
    // Each loop text holds exactly one "@", so the search succeeds; a text without it would make
    // replace throw.
    const size_t mark = loop.find('@');
    // The mark sits in front of the indentation of the DoTelescope line. Replacing it with nothing
    // leaves that line intact, and the inserted check ends in a newline so that DoTelescope stays
    // on its own line.
    loop.replace(mark, 1, skipBelow ? "  if not CheckAltitude(name, ra, de) then continue\n" : "");
    std::string text = skipBelow ? "MinAltitude = " + std::to_string(altitude) + "\n" : "";
    text += std::string(golden.Table) + std::string(kHead) + loop + std::string(kEnd);
    if (center) text += kCentring;
    text += kSequencerSub;
    if (skipBelow) text += kAltitudeFunction;
    return text;
}

// Puts newlines between the lines and none after the last, so the result can be compared with
// Expected directly. An empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

// M 31 and NGC 7000 where the catalogue has them; Vesta moving, stored where
// it stood when it was added (12 h, +1°) and resolved to 13 h 30 m, -5° 30'.
void ThreeTargets(TATargetList& list)
{
    // RA is in hours and Dec in degrees, and the last argument marks a moving target. 0.712305 h x
    // 3600 = 2564.3 s, which is the 00 42 44.3 of kFixedTable.
    list.AddTarget("M 31", "", 0.712305, 41.269167, false);
    list.AddTarget("Vesta", "", 12.0, 1.0, true);
    list.AddTarget("NGC 7000", "", 20.988083, 44.528889, false);
}

// Refuses every name but Vesta and leaves the outputs untouched then. The test with "2099 ZZ"
// depends on that refusal.
bool ResolveVesta(const std::string& name, double& raHours, double& dec)
{
    if (name != "Vesta") return false;
    raHours = 13.5;
    dec = -5.5;
    return true;
}

// --- The compiler check: the landed families plus the device names ---

void FnStub(TFuncParams& p)
{
    // The stubs serve compilation. The one test that runs a script runs just its table lines,
    // which call no built-in.
    p.Result->SetNumber(0);
}

// Every built-in name the scripts call, as the registry holds it.
constexpr std::array<std::string_view, 27> kScriptNames = {"selectdir",
                                                           "stringtofilename",
                                                           "stringtoradec",
                                                           "ratostring",
                                                           "dectostring",
                                                           "objectcoordinates",
                                                           "equattoaltaz",
                                                           "round",
                                                           "ubound",
                                                           "script.stop",
                                                           "sequencer.active",
                                                           "sequencer.newwindow",
                                                           "sequencer.autosave",
                                                           "sequencer.start",
                                                           "sequencer.waitall",
                                                           "atlas.openminorplanets",
                                                           "telescope.list.sort",
                                                           "telescope.list.count",
                                                           "telescope.list.updatedynamic",
                                                           "telescope.list.name",
                                                           "telescope.list.radec",
                                                           "telescope.goto",
                                                           "telescope.wait",
                                                           "telescope.autocenter",
                                                           "telescope.autocenterok",
                                                           "observatory.longitude",
                                                           "observatory.latitude"};

// The program's families, and for each name they do not hold yet a stub
// that takes any arguments: the scripts must compile against the names as
// written, whichever of them the program has.
class TScriptCompiler
{
public:
    // Starts from the program's own families and fills the gaps. The registry is published after
    // the stubs are in, so a script compiled later finds the full set of names.
    TScriptCompiler() : registry_(ProgramBuiltinFamilies())
    {
        for (const std::string_view name : kScriptNames) {
            // A name the program already has, in either group, gets no stub, so the script is
            // checked against the real entry.
            if (registry_.FindBasic(name) || registry_.FindApplication(name)) continue;
            // The dot decides the scope: "telescope.goto" is entered as a family name, "round" as
            // a general one.
            const bool prefixed = name.find('.') != std::string_view::npos;
            rows_.push_back({{TBuiltinRow{name, FnStub, "*"}}});
            families_.push_back({"target script stubs", prefixed ? bsFamily : bsGeneral, rows_.back()});
            registry_.Add(families_.back());
        }
        SetScriptBuiltins(&registry_);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // registry_ still exists.
    ~TScriptCompiler() { SetScriptBuiltins(nullptr); }
    // The global pointer holds the address of this object's registry_. A copy going out of scope
    // would clear it for the instance still in use.
    TScriptCompiler(const TScriptCompiler&) = delete;
    TScriptCompiler& operator=(const TScriptCompiler&) = delete;

    // The compiler's error text, empty when the script compiled.
    std::string Compile(const std::vector<std::string>& lines)
    {
        // Drops what the script prints. The tests look at the error text, not at the output.
        struct TOutput : IScriptOutput
        {
            void Write(const std::string&) override {}
            std::string Text() override { return {}; }
        } output;
        TBasicScript script;
        if (script.Compile(Joined(lines), &output)) return {};
        // A failure without an error text must not come back as an empty string, because callers
        // read that as success.
        return script.GetErrorText().empty() ? "not compiled" : script.GetErrorText();
    }

    // Runs Lines and returns the text of the script variable Name at the end
    // (an error text in brackets when the run failed).
    std::string ValueAfterRun(const std::vector<std::string>& lines, const std::string& name)
    {
        struct TOutput : IScriptOutput
        {
            void Write(const std::string&) override {}
            std::string Text() override { return {}; }
        } output;
        TBasicScript script;
        if (!script.Compile(Joined(lines), &output)) return "[" + script.GetErrorText() + "]";
        // The limit of 1000 slices keeps a script that does not end from hanging the test; the
        // variable is then read as it stands.
        for (int32_t slice = 0; script.IsRunning() && slice < 1000; ++slice)
            if (!script.RunSlice()) return "[" + script.GetErrorText() + "]";
        bool found = false;
        const std::string value = script.GetVariableText(name, found);
        // A variable that does not exist gives "[no probe]" for the name "probe", which tells it
        // apart from one holding an empty text.
        return found ? value : "[no " + name + "]";
    }

private:
    TBuiltinRegistry registry_;
    // A deque does not move its elements when it grows at the end, so references to earlier rows
    // and families stay valid while the constructor adds more. A vector could relocate them.
    std::deque<std::array<TBuiltinRow, 1>> rows_;
    std::deque<TBuiltinFamily> families_;
};

// Covers 4 modes x 2 centring choices x 2 altitude choices = 16 scripts.
TEST(TargetScript, EveryModeWithAndWithoutCentringAndAltitudeCheckIsTheGoldenTextAndCompiles)
{
    TScriptCompiler compiler;
    for (const TGolden& golden : kGoldens) {
        for (const bool center : {true, false}) {
            for (const bool skipBelow : {false, true}) {
                // The list is rebuilt for each combination because the fixed mode writes the
                // resolved position of Vesta into it. A list carried over would show 13 30.0 in
                // the dynamic table instead of 12 00.0.
                TATargetList list;
                ThreeTargets(list);
                std::vector<std::string> lines;
                std::string unresolved;
                // The altitude of 20 is passed even with the check off, where it must leave no
                // trace in the text.
                const TTargetScriptChoice choice{golden.Mode, center, skipBelow, 20};
                ASSERT_TRUE(WriteTargetScript(list, choice, ResolveVesta, lines, unresolved));
                EXPECT_EQ(unresolved, "");
                const std::string context = "mode " + std::to_string(golden.Mode) +
                                            (center ? " centred" : "") + (skipBelow ? " altitude" : "");
                EXPECT_EQ(Joined(lines), Expected(golden, center, skipBelow, 20)) << context;
                EXPECT_EQ(compiler.Compile(lines), "") << context;
                // The check sees a broken script: the last "end" cut off.
                lines.pop_back();
                EXPECT_NE(compiler.Compile(lines), "") << context;
            }
        }
    }
    // An unknown name has to be refused. Without this, a successful compile would say nothing
    // about the built-in names in the scripts.
    EXPECT_NE(compiler.Compile({"Telescope.Park2"}), "");
}

// Fixed mode has a side effect: the resolved coordinates are written back to the list. Items count
// from 0, so item 1 is Vesta, added at 12 h and +1°.
TEST(TargetScript, FixedCoordinatesStoreThePositionsOfMovingTargets)
{
    TATargetList list;
    ThreeTargets(list);
    std::vector<std::string> lines;
    std::string unresolved;
    ASSERT_TRUE(WriteTargetScript(list, {tsmFixed}, ResolveVesta, lines, unresolved));
    EXPECT_DOUBLE_EQ(list.GetItem(1)->RA, 13.5);
    EXPECT_DOUBLE_EQ(list.GetItem(1)->Dec, -5.5);
    // Storing a position does not turn the target into a fixed one.
    EXPECT_TRUE(list.GetItem(1)->IsDynamic());
    EXPECT_DOUBLE_EQ(list.GetItem(0)->RA, 0.712305) << "fixed targets are not resolved";

    // The other modes leave the list as it is.
    list.GetItem(1)->RA = 12.0;
    // RA was put back to 12.0 first, so a mode that resolved Vesta would show up as 13.5.
    for (const TTargetScriptMode mode : {tsmDynamic, tsmVarFixed, tsmVarDynamic}) {
        ASSERT_TRUE(WriteTargetScript(list, {mode}, ResolveVesta, lines, unresolved));
        EXPECT_DOUBLE_EQ(list.GetItem(1)->RA, 12.0) << mode;
    }
}

// Vesta can be resolved here but the fourth target cannot, and one such target is enough to fail
// the whole call.
TEST(TargetScript, AMovingTargetWithoutPositionLeavesNoScript)
{
    TATargetList list;
    ThreeTargets(list);
    list.AddTarget("2099 ZZ", "", 3.0, 4.0, true);
    // Filled beforehand to show that a failed call empties the output instead of leaving an older
    // script in it.
    std::vector<std::string> lines = {"left from before"};
    std::string unresolved;
    EXPECT_FALSE(WriteTargetScript(list, {tsmFixed, true, true, 20}, ResolveVesta, lines, unresolved));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(unresolved, "2099 ZZ");
    EXPECT_DOUBLE_EQ(list.GetItem(3)->RA, 3.0);
    EXPECT_DOUBLE_EQ(list.GetItem(3)->Dec, 4.0);

    // Without a way to position it, the same.
    EXPECT_FALSE(WriteTargetScript(list, {tsmFixed}, TTargetResolver{}, lines, unresolved));
    // With no resolver at all, the first moving target in list order is the one reported, ahead of
    // "2099 ZZ".
    EXPECT_EQ(unresolved, "Vesta");
    // The modes that position nothing now do not need one.
    EXPECT_TRUE(WriteTargetScript(list, {tsmDynamic}, TTargetResolver{}, lines, unresolved));
    // The name left by the failed call before is cleared on success.
    EXPECT_EQ(unresolved, "");
}

TEST(TargetScript, LongNamesAreWrittenWholeBeforeTheirComment)
{
    TATargetList list;
    const std::string name(30, 'x');
    list.AddTarget(name, "", 1.5, -20.25, false);
    list.AddTarget("Étoile", "", 0.0, 0.0, false);
    std::vector<std::string> lines;
    std::string unresolved;
    ASSERT_TRUE(WriteTargetScript(list, {tsmDynamic}, {}, lines, unresolved));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "dim objects(2)");
    // The name with its quotes takes 32 characters, more than the 17 that short names are padded
    // to, so just two spaces separate it from the comment. 1.5 h is written as 01 30.0 and -20.25°
    // as -20 15.
    EXPECT_EQ(lines[1], "objects(1) = \"" + name + "\"  ' 01 30.0  -20 15");
    // The padding counts characters, not bytes.
    EXPECT_EQ(lines[2], "objects(2) = \"Étoile\"         ' 00 00.0  +00 00");
}

// Both names repeat text that occurs in the script's own lines. Leaving out the centring lines and
// putting in the altitude check must not act on the table entries that contain the same words.
TEST(TargetScript, TargetNamesDoNotSteerTheEditsOfTheScript)
{
    TATargetList list;
    list.AddTarget("Telescope.AutoCenter", "", 1.0, 2.0, false);
    list.AddTarget("DoTelescope(", "", 3.0, 4.0, false);
    std::vector<std::string> lines;
    std::string unresolved;
    for (const TTargetScriptMode mode : {tsmFixed, tsmDynamic}) {
        ASSERT_TRUE(WriteTargetScript(list, {mode, false, true, -5}, {}, lines, unresolved));
        EXPECT_EQ(lines[0], "MinAltitude = -5");
        EXPECT_EQ(lines[1], "dim objects(2)");
        EXPECT_EQ(lines[2].rfind("objects(1) = \"Telescope.AutoCenter", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("objects(2) = \"DoTelescope(", 0), 0u) << lines[3];
        // The two leading spaces matter: the table entry holds the same words after a quote, so -1
        // shows that the centring line itself is absent.
        EXPECT_EQ(IndexOfLineWith(lines, "  Telescope.AutoCenter"), -1);
        const int32_t check = IndexOfLineWith(lines, "CheckAltitude(name");
        ASSERT_GT(check, 4);
        EXPECT_EQ(lines[static_cast<size_t>(check) + 1], "  DoTelescope(ra, de)");
    }
}

TEST(TargetScript, HostileNamesStayOneStringOfTheTable)
{
    // Contains quotes, a line break, a colon and an apostrophe, which in script text could end the
    // string, the line or the statement, or begin a comment.
    const std::string hostile = "Bad \"name\"\r\nprint \"x\" : Script.Stop '";
    TScriptCompiler compiler;
    for (const TTargetScriptMode mode : {tsmFixed, tsmDynamic}) {
        // The same coordinates under a harmless first name, as the yardstick for the lines that
        // must not change.
        TATargetList plain;
        plain.AddTarget("M 1", "", 5.575, 22.0167, false);
        plain.AddTarget("M 2", "", 21.558, -0.823, false);
        TATargetList list;
        list.AddTarget(hostile, "", 5.575, 22.0167, false);
        list.AddTarget("M 2", "", 21.558, -0.823, false);
        std::vector<std::string> expected;
        std::vector<std::string> lines;
        std::string unresolved;
        for (const bool center : {false, true}) {
            const TTargetScriptChoice choice{mode, center, true, 15};
            ASSERT_TRUE(WriteTargetScript(plain, choice, {}, expected, unresolved));
            ASSERT_TRUE(WriteTargetScript(list, choice, {}, lines, unresolved));
            // Only the first entry differs: the name changes no other line.
            ASSERT_EQ(lines.size(), expected.size()) << mode;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (i == 2) continue;
                EXPECT_EQ(lines[i], expected[i]) << mode << " line " << i;
            }
            EXPECT_EQ(compiler.Compile(lines), "") << mode;
        }
        // The table as the engine reads it: the name comes back whole.
        std::vector<std::string> table(lines.begin(), lines.begin() + 4);
        // The table is the first four lines: the limit, the dim and both entries. The added
        // assignments copy the array elements into plain variables that ValueAfterRun can ask for
        // by name.
        table.push_back("probe = objects(1)");
        table.push_back("other = objects(2)");
        // RADecToText takes RA in degrees, hence 5.575 h x 15 = 83.625°. Fixed mode keeps the
        // coordinates inside the string after " | "; the dynamic mode has them in a comment, so
        // they are not part of the value.
        const std::string coordinates = mode == tsmFixed ? " | " + RADecToText(5.575 * 15.0, 22.0167) : "";
        EXPECT_EQ(compiler.ValueAfterRun(table, "probe"), hostile + coordinates) << mode;
        // Just the first three characters are compared, because fixed mode appends coordinates to
        // this entry too.
        EXPECT_EQ(compiler.ValueAfterRun(table, "other").substr(0, 3), "M 2") << mode;
    }
}

// The result is the index of the first line containing the text, or -1. The optional third
// argument is the line to start from: 1 passes over "a.AutoCenter", and 3, the size of the list,
// finds nothing.
TEST(TargetScript, LinesAreFoundByCaseSensitiveSubstring)
{
    const std::vector<std::string> lines = {"a.AutoCenter", "  Telescope.AutoCenter", "x"};
    EXPECT_EQ(IndexOfLineWith(lines, ".AutoCenter"), 0);
    EXPECT_EQ(IndexOfLineWith(lines, ".AutoCenter", 1), 1);
    EXPECT_EQ(IndexOfLineWith(lines, ".autocenter"), -1);
    EXPECT_EQ(IndexOfLineWith(lines, "x", 3), -1);
    EXPECT_EQ(IndexOfLineWith({}, "x"), -1);
}

} // namespace ov::test::target_script
