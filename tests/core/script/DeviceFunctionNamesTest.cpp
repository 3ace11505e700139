/*
 * Holds the device function tables to fixed lists of script names. Each of the four families is
 * compared with its list in both directions, and each name is then resolved through the registry
 * to see that the right family answers. A second test checks that alias names, in mixed letter
 * case, lead to the same table row. Both tests first select the program's own built-ins, so a
 * registry set elsewhere cannot answer for them.
 */
#include "ScriptHarness.h"
#include "script/BuiltinRegistry.h"
#include "script/DeviceFamilies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ov::test {
namespace device_function_names_test {

// The names as the function tables list them, family by family.
const std::vector<std::string> kCameraNames = {
    "camera.connect",
    "camera.disconnect",
    "camera.connected",
    "camera.start",
    "camera.startnoexcept",
    "camera.startandstack",
    "camera.wait",
    "camera.stop",
    "camera.exposing",
    "camera.isexposing",
    "camera.binning",
    "camera.subframe",
    "camera.selectdark",
    "camera.selectdarkframe",
    "camera.enabledark",
    "camera.enabledarkframe",
    "camera.settemperature",
    "camera.gettemperature",
    "camera.getgain",
    "camera.getoffset",
    "camera.setgain",
    "camera.setoffset",
    "camera.startautoguide",
    "guider.startautoguide",
    "camera.stopautoguide",
    "guider.stopautoguide",
    "camera.autofocus",
    "focuser.autofocus",
    "camera.fullframeautofocus",
    "camera.showdialog",
    "camera.hidedialog",
    "camera.waitstar",
    "guider.waitstar",
    "camera.setoption",
    "guider.setoption",
};

// The prefix does not decide the family: guider.waitstar and guider.setoption stand in the camera
// list, while autoguideloststar and the guidelog names belong here.
const std::vector<std::string> kGuiderNames = {
    "guider.connect",        "guider.disconnect",      "guider.connected",
    "guider.shortexposure",  "guider.setexposuretime", "guider.binning",
    "guider.settemperature", "guider.gettemperature",  "guider.stop",
    "guider.close",          "guider.select",          "guider.movereference",
    "guider.loststar",       "autoguideloststar",      "guider.fullframeautoguide",
    "guider.calibrate",      "guider.calibrationok",   "guider.autoguidestatus",
    "guider.flipimagesx",    "guider.flipimagesy",     "guidelog.text",
    "guidelog.clear",
};

// focuser.autofocus is missing here because the camera family holds it.
const std::vector<std::string> kFocuserNames = {
    "focuser.connect",
    "focuser.silentconnect",
    "focuser.connectascom",
    "focuser.connectsimulator",
    "focuser.connected",
    "focuser.disconnect",
    "focuser.name",
    "focuser.position",
    "focuser.temperature",
    "focuser.ismoving",
    "focuser.wait",
    "focuser.gotoabsolute",
    "focuser.goto",
    "focuser.gotorelative",
    "focuser.softwarecompensation",
    "focuser.ascomcompensation",
    "focusstring",
};

const std::vector<std::string> kSequencerNames = {
    "sequencer.start",    "sequencer.stop",      "sequencer.clear",   "sequencer.repeat",  "sequencer.add",
    "sequencer.open",     "sequencer.active",    "sequencer.index",   "sequencer.count",   "sequencer.islast",
    "sequencer.autosave", "sequencer.newwindow", "sequencer.waitall", "sequencer.waitone",
};

TEST(DeviceFunctionNames, EveryListedNameIsRegisteredAndNothingElse)
{
    SetScriptBuiltins(nullptr);
    const struct
    {
        const TBuiltinFamily& Family;
        const std::vector<std::string>& Listed;
    } families[] = {
        {kCameraFunctions, kCameraNames},
        {kGuiderFunctions, kGuiderNames},
        {kFocuserFunctions, kFocuserNames},
        {kSequencerFunctions, kSequencerNames},
    };
    // Gathers the names of all families, so a name held by two of them is caught even when each
    // family agrees with its own list.
    std::set<std::string> all;
    for (const auto& f : families) {
        const std::set<std::string> listed(f.Listed.begin(), f.Listed.end());
        // A set drops repeats, so a smaller size betrays a name listed twice; the set comparison
        // below could not see that.
        EXPECT_EQ(listed.size(), f.Listed.size()) << f.Family.Name << " lists a name twice";
        EXPECT_EQ(FamilyNames(f.Family), listed) << f.Family.Name;
        for (const std::string& name : f.Listed) {
            EXPECT_TRUE(all.insert(name).second) << name;
            // Widening char by char is correct only for ASCII, so the lists must stay plain ASCII.
            const std::u16string wide(name.begin(), name.end());
            const TBuiltinFunction* function = ResolveBasicFunction(wide);
            // Has to be fatal, because the next check dereferences the pointer.
            ASSERT_NE(function, nullptr) << name;
            // Compares the address of the family object, so an equal family name would not be
            // enough.
            EXPECT_EQ(function->Family, &f.Family) << name;
        }
    }
}

TEST(DeviceFunctionNames, AliasesShareOneRoutineInAnyCase)
{
    SetScriptBuiltins(nullptr);
    const std::pair<std::u16string, std::u16string> aliases[] = {
        {u"Camera.IsExposing", u"camera.exposing"},  {u"GUIDER.WAITSTAR", u"camera.waitstar"},
        {u"focuser.autofocus", u"camera.autofocus"}, {u"AutoguideLostStar", u"guider.loststar"},
        {u"guider.setoption", u"camera.setoption"},
    };
    for (const auto& [name, other] : aliases) {
        ASSERT_NE(ResolveBasicFunction(name), nullptr);
        // Comparing the rows lets the two names differ while the routine behind them has to be the
        // same.
        EXPECT_EQ(ResolveBasicFunction(name)->Row, ResolveBasicFunction(other)->Row);
    }
    // A known prefix with an unknown name resolves to null, not to some default of the family.
    EXPECT_EQ(ResolveBasicFunction(u"camera.nosuchthing"), nullptr);
}

} // namespace device_function_names_test
} // namespace ov::test
