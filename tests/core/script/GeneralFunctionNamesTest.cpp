/*
 * Pins the script function names of seven families against lists written out by hand.
 * CheckFamilies pairs a family's table with its list, resolves each listed name through the
 * registry and returns how many different names it saw, which the tests compare with a fixed
 * total. Adding, renaming or moving a function therefore means changing the table, the list and
 * sometimes the total together. The last test reads the rows themselves for their KeepRunning
 * flag, then checks that aliases and letter case lead to the same function. The built-ins are
 * selected before the first lookup, so an earlier test's choice does not matter.
 */
#include "ScriptHarness.h"
#include "script/BuiltinRegistry.h"
#include "script/GeneralFamilies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ov::test {
namespace general_function_names_test {

// The names as the function tables list them, family by family.
const std::vector<std::string> kAstronomyNames = {"jd",
                                                  "datetojd",
                                                  "jdtodate",
                                                  "jdtodateiso",
                                                  "utdatetime",
                                                  "ltbias",
                                                  "ra$",
                                                  "ratostring",
                                                  "dec$",
                                                  "dectostring",
                                                  "stringtoradec",
                                                  "moonradec",
                                                  "sunradec",
                                                  "distancefrommoon",
                                                  "distancefromsun",
                                                  "distanceequat",
                                                  "equattoaltaz",
                                                  "altaztoequat",
                                                  "culmination",
                                                  "sideraltime",
                                                  "hourangle",
                                                  "precession",
                                                  "precessionjnow",
                                                  "precessionj2000",
                                                  "objectcoordinates",
                                                  "objectmagnitude",
                                                  "stringtofilename",
                                                  "objectname"};

// The "$" is an ordinary character of a name and may stand inside it, as in "test$array".
const std::vector<std::string> kApplicationNames = {
    "selectfile",   "selectfiles",   "selectdir",  "inputbutton", "speak",
    "keyboardctrl", "test$array",    "setoption",  "getoption",   "setstaraperture",
    "setcamerasn",  "preprocessing", "pauseresume"};

const std::vector<std::string> kScriptControlNames = {
    "observatory.latitude",   "observatory.longitude", "observatory.open", "script.stop",
    "script.execute",         "script.pause",          "output.setlines",  "system.shutdown",
    "system.shutdownwindows", "starnet.check",         "starnet.execute"};

// "data.write" and "database.write" share one row but count as two names here, because FamilyNames
// gives the aliases of a row separately.
const std::vector<std::string> kDataStoreNames = {"data.clear", "data.write",    "database.write",
                                                  "data.read",  "database.read", "data.contains",
                                                  "data.open",  "data.save"};

const std::vector<std::string> kGuidingProgramNames = {"phd.pause",
                                                       "phd.resume",
                                                       "phd.stop",
                                                       "phd.connectdevices",
                                                       "phd.disconnectdevices",
                                                       "phd.status",
                                                       "phd.guide",
                                                       "phd.calibrateandguide",
                                                       "phd.dither",
                                                       "phd.setexposure"};

const std::vector<std::string> kRemoteScriptNames = {"remotescript.execute",
                                                     "remotescript.stop",
                                                     "remotescript.resume",
                                                     "remotescript.isrunning",
                                                     "remotescript.ispaused",
                                                     "remotescript.iswaiting",
                                                     "log.ok",
                                                     "log.error"};

const std::vector<std::string> kSerialUdpNames = {"serial.connect", "serial.disconnect", "serial.send",
                                                  "serial.receive", "serial.receive$",   "udp.send"};

struct TListedFamily
{
    // Both members are references, so nothing is copied and the address of Family stays that of
    // the real table. The objects must outlive the call; the tables and lists the tests pass live
    // at namespace scope.
    const TBuiltinFamily& Family;
    const std::vector<std::string>& Listed;
};

// Every listed name resolves through the program's registry to its own
// family's row, and each family registers exactly the listed names.
size_t CheckFamilies(std::initializer_list<TListedFamily> families)
{
    // Has to come before the lookups below, which go through whichever registry is selected at
    // that moment.
    SetScriptBuiltins(nullptr);
    // Spans all families of one call, so a name listed under two of them fails at its second
    // insert.
    std::set<std::string> all;
    for (const TListedFamily& f : families) {
        // The set drops repeats, so a shorter set than list means a name was written twice; the
        // comparison of sets below could not show that.
        const std::set<std::string> listed(f.Listed.begin(), f.Listed.end());
        EXPECT_EQ(listed.size(), f.Listed.size()) << f.Family.Name << " lists a name twice";
        // Equality works both ways: a row without a listed name fails, and so does a listed name
        // without a row.
        EXPECT_EQ(FamilyNames(f.Family), listed) << f.Family.Name;
        for (const std::string& name : f.Listed) {
            EXPECT_TRUE(all.insert(name).second) << name;
            // Widening char by char gives correct UTF-16 only because the listed names are plain
            // ASCII.
            const TBuiltinFunction* function = ResolveBasicFunction(std::u16string(name.begin(), name.end()));
            EXPECT_NE(function, nullptr) << name;
            // EXPECT_NE lets the test go on after a failure, so the pointer is tested again before
            // it is used.
            if (function != nullptr) {
                // Compares addresses, not contents: the function found must belong to this very
                // table, not to another family that registers the same name.
                EXPECT_EQ(function->Family, &f.Family) << name;
            }
        }
    }
    // A name seen twice counts once, so a total that matches also means no overlap.
    return all.size();
}

TEST(GeneralFunctionNames, TheGeneralNamesAndTheStore)
{
    // 28 astronomy, 13 application, 11 script control and 8 data store names make 60.
    EXPECT_EQ(CheckFamilies({{kGeneralAstronomyFunctions, kAstronomyNames},
                             {kGeneralApplicationFunctions, kApplicationNames},
                             {kScriptControlFunctions, kScriptControlNames},
                             {kDataStoreFunctions, kDataStoreNames}}),
              60u);
}

TEST(GeneralFunctionNames, GuidingProgramRemoteScriptAndLog)
{
    // 10 guiding names and 8 for remote scripts and the log make 18.
    EXPECT_EQ(CheckFamilies({{kGuidingProgramFunctions, kGuidingProgramNames},
                             {kRemoteScriptFunctions, kRemoteScriptNames}}),
              18u);
}

TEST(GeneralFunctionNames, SerialPortAndUdp)
{
    EXPECT_EQ(CheckFamilies({{kSerialUdpFunctions, kSerialUdpNames}}), 6u);
}

TEST(GeneralFunctionNames, OnlyTheStoreKeepsTheSliceRunning)
{
    SetScriptBuiltins(nullptr);
    // The comparison checks both directions: the two store rows must have the flag and the other
    // rows of these four families must not. Names holds a row's aliases joined by "|", so the
    // order of the aliases in the table matters to this test.
    for (const TBuiltinFamily* family : {&kGeneralAstronomyFunctions, &kGeneralApplicationFunctions,
                                         &kScriptControlFunctions, &kDataStoreFunctions})
        for (const TBuiltinRow& row : family->Rows)
            EXPECT_EQ(row.KeepRunning,
                      row.Names == "data.write|database.write" || row.Names == "data.read|database.read")
                << row.Names;
    // Equal pointers show that the alias and the letter case both lead to one entry, not to two
    // entries that behave alike.
    EXPECT_EQ(ResolveBasicFunction(u"Data.Write"), ResolveBasicFunction(u"DATABASE.WRITE"));
    EXPECT_EQ(ResolveBasicFunction(u"RA$"), ResolveBasicFunction(u"ratostring"));
}

} // namespace general_function_names_test
} // namespace ov::test
