/*
 * Checks how the registry of script built-ins takes in tables, finds names and screens arguments.
 * A family of rows goes in through Add, which registers all its names or throws and registers
 * none. Lookups then give a pointer to the function's record, or null, and the record's Accepts
 * compares a call's argument types and count with the forms in its row.
 */
#include "ScriptHarness.h"

#include "script/BuiltinRegistry.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ov::test {
namespace {

void Nothing(TFuncParams&) {}

// Gives the text of the exception Add throws, or an empty string when the family is accepted, so a
// table wrongly let in shows as a text mismatch.
std::string Refusal(const TBuiltinFamily& family, TBuiltinRegistry& registry)
{
    try {
        registry.Add(family);
    } catch (const EOrvetica& e) {
        return e.what();
    }
    return {};
}

TEST(BuiltinRegistry, RefusesBadTablesWholeAndKeepsNothingOfThem)
{
    TBuiltinRegistry registry;
    const TBuiltinRow good[] = {{"left$|left", Nothing, "sn"}};
    registry.Add({"strings", bsGeneric, good});
    EXPECT_EQ(registry.NameCount(), 2u);

    struct TCase
    {
        TBuiltinRow Row;
        TBuiltinScope Scope;
        const char* Refusal;
    };
    // The empty spelling after the bar in "ok|" is an invalid name, hence the message that ends at
    // the colon. Duplicates count across scopes, as left was registered in bsGeneric, and also
    // within one row.
    const TCase cases[] = {
        {{"x", Nothing, "n"}, bsGeneric, "Invalid built-in function name: x"},
        {{"ok|", Nothing, "n"}, bsGeneric, "Invalid built-in function name: "},
        {{"Upper", Nothing, "n"}, bsGeneric, "Invalid built-in function name: Upper"},
        {{"two words", Nothing, "n"}, bsGeneric, "Invalid built-in function name: two words"},
        // A prefixed family's names have at least 6 characters: shorter names
        // stop the resolver before the families.
        {{"dome.", Nothing, "n"}, bsFamily, "Invalid built-in function name: dome."},
        {{"left", Nothing, "n"}, bsGeneral, "Duplicated built-in function name: left"},
        {{"mid$|mid|mid$", Nothing, "n"}, bsGeneric, "Duplicated built-in function name: mid$"},
        {{"nothing", nullptr, "n"}, bsGeneric, "Built-in function without routine: nothing"},
        {{"forms", Nothing, "nq"}, bsGeneric, "Invalid argument forms of built-in function: nq"},
        {{"forms", Nothing, "nnnnnnnnnnnnnnnnn"},
         bsGeneric,
         "Invalid argument forms of built-in function: nnnnnnnnnnnnnnnnn"},
    };
    for (const TCase& c : cases) {
        // The faulty row stands second, so a good name comes before the refusal. The count staying
        // at 2 (left$ and left) shows that first.ok was not kept.
        const TBuiltinRow rows[] = {{"first.ok", Nothing, "*"}, c.Row};
        EXPECT_EQ(Refusal({"bad", c.Scope, rows}, registry), c.Refusal);
        EXPECT_EQ(registry.NameCount(), 2u);
        EXPECT_EQ(registry.FindBasic("first.ok"), nullptr);
    }
}

TEST(BuiltinRegistry, TheProgramsTablesRegister)
{
    SetScriptBuiltins(nullptr);
    EXPECT_NO_THROW(ScriptBuiltins());
    // Bars part the names of a row, so it has one name more than it has bars: left$|left has one
    // bar and two names.
    EXPECT_EQ(ScriptBuiltins().NameCount(), [] {
        size_t names = 0;
        for (const TBuiltinFamily* family : ProgramBuiltinFamilies())
            for (const TBuiltinRow& row : family->Rows)
                names += static_cast<size_t>(std::count(row.Names.begin(), row.Names.end(), '|')) + 1;
        return names;
    }());
}

TEST(BuiltinRegistry, ResolutionOrderAndSpellings)
{
    TScriptRunner runner;
    const TBuiltinFunction* quick = ResolveBasicFunction(u"test.quick");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(ResolveBasicFunction(u"TEST.Quick"), quick);
    EXPECT_EQ(ResolveBasicFunction(u"test.join$"), ResolveBasicFunction(u"Test.Join"));
    // Generic names are not application names.
    EXPECT_EQ(ResolveApplicationFunction(u"test.quick"), nullptr);
    EXPECT_NE(ResolveApplicationFunction(u"JD"), nullptr);
    EXPECT_EQ(ResolveBasicFunction(u"jd"), ResolveApplicationFunction(u"jd"));
    const TBuiltinFunction* count = ResolveBasicFunction(u"telescope.list.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(ResolveBasicFunction(u"targetlist.count"), count);
    EXPECT_EQ(ResolveBasicFunction(u"TargetList.Count"), count);
    EXPECT_EQ(ResolveBasicFunction(u"targetlist.other"), nullptr);
    EXPECT_EQ(ResolveBasicFunction(u"j"), nullptr);
    EXPECT_EQ(ResolveBasicFunction(u""), nullptr);
    EXPECT_EQ(ResolveBasicFunction(u"t\u00e9st.quick"), nullptr);
    // The compiler names its own slots this way, x@f for a local of f and .LN. 1 for a number, and
    // these must not resolve as functions.
    EXPECT_EQ(ResolveBasicFunction(u"x@f"), nullptr);
    EXPECT_EQ(ResolveBasicFunction(u".LN. 1"), nullptr);
}

TEST(BuiltinRegistry, FormsAreCheckedBeforeTheRoutine)
{
    const TBuiltinRow rows[] = {{"forms", Nothing, "|n|sn|xa"}};
    const TBuiltinFamily family{"forms", bsGeneric, rows};
    TBuiltinRegistry registry;
    registry.Add(family);
    const TBuiltinFunction& f = *registry.FindBasic("forms");
    const auto accepts = [&](uint32_t signature, int32_t count) {
        TFuncParams p;
        p.Signature = signature;
        p.ArgCount = count;
        return f.Accepts(p);
    };
    EXPECT_TRUE(accepts(0, 0));
    EXPECT_FALSE(accepts(0, 1)); // one undefined argument
    EXPECT_TRUE(accepts(1, 1));
    EXPECT_FALSE(accepts(2, 1));
    // Two bits stand for one argument, the last argument lowest. 9 is 2 then 1, the codes for s
    // and n, so the form sn matches; 6 is 1 then 2, an order that no form has.
    EXPECT_TRUE(accepts(9, 2));
    EXPECT_FALSE(accepts(6, 2));
    // Here x takes an undefined argument (0) as well as 2, while a wants 3, so 0b1010 fails on its
    // last argument.
    EXPECT_TRUE(accepts(0b0011, 2));
    EXPECT_TRUE(accepts(0b1011, 2));
    EXPECT_FALSE(accepts(0b1010, 2));
}

} // namespace
} // namespace ov::test
