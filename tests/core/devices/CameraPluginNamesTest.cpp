/*
 * Checks how camera plug-in files in a folder become a list of shown names, and how a shown name
 * leads back to a file. The main list is built first and the hosted list adds to it, so the tests
 * pass one vector through both calls. A stem and its shown name convert both ways, and the file
 * name is then built from role, stem and hosting.
 */
#include "devices/CameraPluginNames.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov {
namespace {

using platform::test::TTempFolder;
using Names = std::vector<std::string>;

TEST(CameraPluginNames, MainAndHostedListsOfOneFolder)
{
    TTempFolder folder;
    for (const char* name : {"d64_abc.so", "d64_abc_Guide.so", "d_abc.so", "d_xyz.so", "d64_abc_guide.so",
                             "d64_sxvh.so", "g64_other.so", "d64_notes.txt", "readme.so"})
        folder.Write(name);
    // A folder with a matching name must not be listed as a plug-in.
    std::filesystem::create_directory(folder / "d64_folder.so");

    // The old entry shows that the main listing replaces what the list held, while the hosted
    // listing below extends it: d_abc.so adds nothing as ABC is already there, and d_xyz.so adds
    // XYZ.
    Names list{"stale"};
    ListCameraPlugins(folder.Path(), list);
    // "_Guide" is skipped exactly so written; the list is in name order.
    EXPECT_EQ(list, (Names{"SIMULATOR", "ABC", "ABC_GUIDE", "SX COMMON"}));
    ListHostedCameraPlugins(folder.Path(), list);
    EXPECT_EQ(list, (Names{"SIMULATOR", "ABC", "ABC_GUIDE", "SX COMMON", "XYZ"}));
}

// The comparison uses the shown name, not the stem: d_Lodestar.so becomes SX LODESTAR, which
// matches "sx lodestar" already held. The entry in the list keeps its own spelling.
TEST(CameraPluginNames, HostedListSkipsNamesHeldInAnyCase)
{
    TTempFolder folder;
    folder.Write("d_Lodestar.so");
    folder.Write("d_Mine.so");
    Names list{"SIMULATOR", "sx lodestar", "mine"};
    ListHostedCameraPlugins(folder.Path(), list);
    EXPECT_EQ(list, (Names{"SIMULATOR", "sx lodestar", "mine"}));
}

TEST(CameraPluginNames, MissingFolderListsTheSimulatorOnly)
{
    Names list;
    ListCameraPlugins("/no/such/folder", list);
    EXPECT_EQ(list, (Names{"SIMULATOR"}));
    ListHostedCameraPlugins("/no/such/folder", list);
    EXPECT_EQ(list, (Names{"SIMULATOR"}));
}

TEST(CameraPluginNames, DisplayNamesAreExactLookups)
{
    struct Case
    {
        const char* stem;
        const char* shown;
    };
    // CANON is both a shown name and a stem, so a name must be converted once only: CANON_NATIVE
    // gives CANON, and converting that again would give CANON OLD. A name without an entry, such
    // as ATIK, comes back unchanged.
    const Case cases[] = {{"SXVH", "SX COMMON"},     {"SXTRIUS", "SX T18/46/56"}, {"LODESTAR", "SX LODESTAR"},
                          {"CANON_NATIVE", "CANON"}, {"CANON", "CANON OLD"},      {"ATIK", "ATIK"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CameraPluginToDisplayName(c.stem), c.shown);
        EXPECT_EQ(CameraDisplayToPluginName(c.shown), c.stem);
    }
    EXPECT_EQ(CameraPluginToDisplayName("sxvh"), "sxvh");
    EXPECT_EQ(CameraDisplayToPluginName("sx common"), "sx common");
}

TEST(CameraPluginNames, FileNamesByRoleAndHosting)
{
    struct Case
    {
        char role;
        const char* stem;
        bool hosted;
        const char* file;
    };
    // The stem is trimmed and put in lower case, so " Abc " gives d64_abc.so. Hosting drops the 64
    // from the prefix.
    const Case cases[] = {
        {'d', "SXVH", false, "d64_sxvh.so"},
        {'g', "SXVH", false, "g64_sxvh.so"},
        {'d', " Abc ", false, "d64_abc.so"},
        {'d', "XYZ", true, "d_xyz.so"},
        {'g', "Canon_Native", true, "g_canon_native.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraPluginFileName(c.role, c.stem, c.hosted), c.file) << c.stem;
    // The guide camera chosen by its display name.
    EXPECT_EQ(CameraPluginFileName('g', CameraDisplayToPluginName("SX COMMON"), false), "g64_sxvh.so");
}

TEST(CameraPluginNames, SimulatorNames)
{
    EXPECT_TRUE(IsCameraSimulatorFile(CameraPluginFileName('d', "SIMULATOR", false)));
    EXPECT_TRUE(IsCameraSimulatorFile(CameraPluginFileName('d', "SIMULATOR", true)));
    EXPECT_TRUE(IsGuiderSimulatorFile(CameraPluginFileName('g', "SIMULATOR", false)));
    EXPECT_TRUE(IsGuiderSimulatorFile(CameraPluginFileName('g', "SIMULATOR", true)));
    EXPECT_FALSE(IsCameraSimulatorFile("g64_simulator.so"));
    EXPECT_FALSE(IsGuiderSimulatorFile("d64_simulator.so"));
}

// The second argument is a set of role letters, of which one must match, and the stem must equal
// one of those listed as a whole: ascom2 does not pass for ascom.
TEST(CameraPluginNames, PluginOfRolesAndStems)
{
    EXPECT_TRUE(IsCameraPluginOf("g64_ascom.so", "g", {"ascom"}));
    EXPECT_TRUE(IsCameraPluginOf("d_canon_native.so", "dg", {"canon_native"}));
    EXPECT_FALSE(IsCameraPluginOf("d64_ascom.so", "g", {"ascom"}));
    EXPECT_FALSE(IsCameraPluginOf("d64_ascom2.so", "d", {"ascom"}));
    EXPECT_TRUE(IsCameraPluginOf("d64_dsi.so", "d", {"fli", "dsi"}));
}

} // namespace
} // namespace ov
