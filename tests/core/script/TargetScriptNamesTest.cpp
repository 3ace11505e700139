// The scripts the target-list runner writes call the program's functions by
// name: in each of the four modes, with centring and the altitude check, the
// script compiles and every dotted name resolves to a registered function.

#include "ScriptHarness.h"
#include "devices/TATargetList.h"
#include "devicewindows/TargetScript.h"
#include "script/BuiltinRegistry.h"
#include "script/TBasicScript.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace ov::test {
namespace target_script_names_test {

bool ResolveAnyTarget(const std::string&, double& raHours, double& dec)
{
    raHours = 13.5;
    dec = -5.5;
    return true;
}

// The dotted names of Lines outside comments and texts.
std::set<std::string> DottedNames(const std::vector<std::string>& lines)
{
    static const std::regex dotted(R"([A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z0-9_$]+)+)");
    std::set<std::string> names;
    for (std::string line : lines) {
        // Texts first: a quote inside a comment is part of the comment.
        line = std::regex_replace(line, std::regex("\"[^\"]*\""), "\"\"");
        if (const size_t quote = line.find('\''); quote != std::string::npos) line.resize(quote);
        for (auto it = std::sregex_iterator(line.begin(), line.end(), dotted); it != std::sregex_iterator();
             ++it)
            names.insert(it->str());
    }
    return names;
}

TEST(TargetScriptNames, DeviceNamesResolve)
{
    SetScriptBuiltins(nullptr);
    std::set<std::string> seen;
    for (const TTargetScriptMode mode : {tsmFixed, tsmDynamic, tsmVarFixed, tsmVarDynamic}) {
        TATargetList list;
        list.AddTarget("M 31", "", 0.712305, 41.269167, false);
        list.AddTarget("Vesta", "", 12.0, 1.0, true);
        std::vector<std::string> lines;
        std::string unresolved;
        ASSERT_TRUE(WriteTargetScript(list, {mode, true, true, 20}, ResolveAnyTarget, lines, unresolved));
        std::string source;
        for (const std::string& line : lines)
            source += line + "\n";
        TBasicScript script;
        TRecordedOutput output;
        EXPECT_TRUE(script.Compile(source, &output)) << script.GetErrorText() << " in mode " << mode;
        for (const std::string& name : DottedNames(lines)) {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            seen.insert(lower);
            const std::u16string wide(name.begin(), name.end());
            EXPECT_NE(ResolveBasicFunction(wide), nullptr) << name << " in mode " << mode;
        }
    }
    // The scripts do reach the mount and the list.
    EXPECT_TRUE(seen.count("telescope.goto"));
    EXPECT_TRUE(seen.count("telescope.wait"));
    EXPECT_TRUE(seen.count("targetlist.radec"));
    EXPECT_TRUE(seen.count("sequencer.start"));
}

} // namespace target_script_names_test
} // namespace ov::test
