/*
 * Holds the script names of the mount and observatory functions as hand-written lists and checks
 * them against the registered families. The comparison runs both ways: a family's own names must
 * equal its list as a set, and each listed name must also resolve through the general lookup. A
 * second test compares the resolved pointers, to show which spellings lead to one routine and
 * which must stay apart. Both tests begin with SetScriptBuiltins(nullptr), and the lookups after
 * it must still succeed. A function added to or removed from one of these families therefore needs
 * the same change in its list.
 */
#include "ScriptHarness.h"
#include "script/BuiltinRegistry.h"
#include "script/ObservatoryFamilies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ov::test {
namespace observatory_function_names_test {

// The names as the function tables of the mount and observatory list them,
// family by family.
const std::vector<std::string> kTelescopeNames = {
    "telescope.connect",
    "telescope.disconnect",
    "telescope.connected",
    "telescope.goto",
    "telescope.gotoaz",
    "telescope.syncto",
    "telescope.wait",
    "telescope.pulse",
    "telescope.stop",
    "telescope.speed",
    "telescope.park",
    "telescope.unpark",
    "telescope.findhome",
    "telescope.starttracking",
    "telescope.stoptracking",
    "telescope.tracking",
    "telescope.parked",
    "telescope.atpark",
    "telescope.athome",
    "telescope.pierside",
    "telescope.setpierside",
    "telescope.ra",
    "telescope.dec",
    "telescope.radec",
    "telescope.send",
    "telescope.receive",
    "telescope.receive$",
    "telescope.aocenter",
    "telescope.autocenter",
    "telescope.autocenterok",
    "telescope.jd",
    "telescope.rightascensionrate",
    "telescope.declinationrate",
};

// Listed under the "telescope.list." prefix alone. The set comparison therefore also demands that
// FamilyNames leaves out the "targetlist." spellings; those are covered by the alias test.
const std::vector<std::string> kTargetListNames = {
    "telescope.list.count",   "telescope.list.clear",         "telescope.list.ra",
    "telescope.list.dec",     "telescope.list.radec",         "telescope.list.name",
    "telescope.list.name$",   "telescope.list.comment",       "telescope.list.comment$",
    "telescope.list.dynamic", "telescope.list.updatedynamic", "telescope.list.delete",
    "telescope.list.open",    "telescope.list.append",        "telescope.list.save",
    "telescope.list.sort",    "telescope.list.add",
};

const std::vector<std::string> kMeridianMonitorNames = {
    "meridianmonitor.start",
    "meridianmonitor.stop",
    "meridianmonitor.active",
    "meridianmonitor.flipping",
};

// Unlike the rotator, switch, weather and safety monitor lists, this one has no silentconnect;
// registering one without listing it here fails the comparison.
const std::vector<std::string> kFilterWheelNames = {
    "wheel.connect",      "wheel.disconnect", "wheel.connected", "wheel.filters", "wheel.position",
    "wheel.positionname", "wheel.ismoving",   "wheel.goto",      "wheel.wait",
};

// syncto and syncsoftware both stand here although they resolve to one routine: the comparison
// counts names, not routines.
const std::vector<std::string> kRotatorNames = {
    "rotator.connect",      "rotator.silentconnect", "rotator.disconnect",
    "rotator.connected",    "rotator.position",      "rotator.move",
    "rotator.syncsoftware", "rotator.syncto",        "rotator.synchardware",
};

// One family carries both boxes, nine names under each prefix. The boxes are separate devices, so
// a name under "switch2." is no alias of its twin.
const std::vector<std::string> kSwitchNames = {
    "switch.connect",    "switch.silentconnect", "switch.disconnect",     "switch.connected",
    "switch.get",        "switch.set",           "switch.getvalue",       "switch.setvalue",
    "switch.getname",    "switch2.connect",      "switch2.silentconnect", "switch2.disconnect",
    "switch2.connected", "switch2.get",          "switch2.set",           "switch2.getvalue",
    "switch2.setvalue",  "switch2.getname",
};

const std::vector<std::string> kWeatherNames = {
    "weather.connect",     "weather.silentconnect", "weather.disconnect",     "weather.connected",
    "weather.temperature", "weather.humidity",      "weather.dewpoint",       "weather.rain",
    "weather.clouds",      "weather.pressure",      "weather.fwhm",           "weather.windspeed",
    "weather.windgust",    "weather.winddirection", "weather.skytemperature", "weather.skybrightness",
    "weather.skyquality",
};

const std::vector<std::string> kSafetyMonitorNames = {
    "safetymonitor.connect",   "safetymonitor.silentconnect", "safetymonitor.disconnect",
    "safetymonitor.connected", "safetymonitor.status",        "safetymonitor.issafe",
};

const std::vector<std::string> kDomeNames = {
    "dome.connect",     "dome.connectpoth",  "dome.connected", "dome.disconnect", "dome.name",
    "dome.openshutter", "dome.closeshutter", "dome.findhome",  "dome.park",       "dome.shutterstatus",
    "dome.athome",      "dome.atpark",       "dome.slewing",   "dome.getslaved",  "dome.setslaved",
};

// The same nine names under two prefixes in one family. Here the prefixes are true aliases for one
// device, so a new function needs both spellings.
const std::vector<std::string> kCoverNames = {
    "covercalibrator.connect", "covercalibrator.connected", "covercalibrator.disconnect",
    "covercalibrator.name",    "covercalibrator.state",     "covercalibrator.light",
    "covercalibrator.open",    "covercalibrator.close",     "covercalibrator.stop",
    "flatpanel.connect",       "flatpanel.connected",       "flatpanel.disconnect",
    "flatpanel.name",          "flatpanel.state",           "flatpanel.light",
    "flatpanel.open",          "flatpanel.close",           "flatpanel.stop",
};

TEST(ObservatoryFunctionNames, EveryListedNameIsRegisteredAndNothingElse)
{
    // The lookups below go through shared state, so it is set before the first of them and not
    // left as another test had it.
    SetScriptBuiltins(nullptr);
    const struct
    {
        // References, so the table copies neither families nor lists and FamilyNames receives the
        // registered object itself.
        const TBuiltinFamily& Family;
        const std::vector<std::string>& Listed;
    } families[] = {
        {kTelescopeFunctions, kTelescopeNames},
        {kTargetListFunctions, kTargetListNames},
        {kMeridianMonitorFunctions, kMeridianMonitorNames},
        {kFilterWheelFunctions, kFilterWheelNames},
        {kRotatorFunctions, kRotatorNames},
        {kSwitchFunctions, kSwitchNames},
        {kWeatherFunctions, kWeatherNames},
        {kSafetyMonitorFunctions, kSafetyMonitorNames},
        {kDomeFunctions, kDomeNames},
        {kCoverFunctions, kCoverNames},
    };
    for (const auto& f : families) {
        // The set drops repeats, so a shorter set betrays a name listed twice: ten rotator entries
        // with one repeated would leave nine. The comparison below could not see that.
        const std::set<std::string> listed(f.Listed.begin(), f.Listed.end());
        EXPECT_EQ(listed.size(), f.Listed.size()) << f.Family.Name << " lists a name twice";
        // Equality of sets fails for a listed name that is not registered as well as for a
        // registered one that is not listed.
        EXPECT_EQ(FamilyNames(f.Family), listed) << f.Family.Name;
        for (const std::string& name : f.Listed) {
            // Widening char by char is right only because the listed names are plain ASCII.
            const std::u16string wide(name.begin(), name.end());
            EXPECT_NE(ResolveBasicFunction(wide), nullptr) << name;
        }
    }
}

// Twins share one routine; the target list is also "targetlist.".
TEST(ObservatoryFunctionNames, AliasesAreTheSameFunction)
{
    SetScriptBuiltins(nullptr);
    const struct
    {
        // Some entries are in mixed case, so the pairs also show that the lookup ignores case.
        const char16_t* A;
        const char16_t* B;
    } pairs[] = {
        {u"targetlist.count", u"telescope.list.count"},    {u"TargetList.RaDec", u"telescope.list.radec"},
        {u"telescope.parked", u"telescope.atpark"},        {u"telescope.receive$", u"telescope.receive"},
        {u"rotator.syncto", u"rotator.syncsoftware"},      {u"flatpanel.light", u"covercalibrator.light"},
        {u"Telescope.List.Name$", u"telescope.list.name"},
    };
    for (const auto& p : pairs) {
        // Needed before the comparison: two names that both failed to resolve would give null
        // twice and pass as equal.
        EXPECT_NE(ResolveBasicFunction(p.A), nullptr);
        EXPECT_EQ(ResolveBasicFunction(p.A), ResolveBasicFunction(p.B));
    }
    // The counterpart to the pairs: the same name under the two switch prefixes must reach
    // different routines, or a script would address the wrong box.
    EXPECT_NE(ResolveBasicFunction(u"switch.get"), ResolveBasicFunction(u"switch2.get"));
}

} // namespace observatory_function_names_test
} // namespace ov::test
