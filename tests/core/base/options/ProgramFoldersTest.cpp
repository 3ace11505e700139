/*
 * Tests how the configuration, user-files and temporary folders are found from environment
 * variables, the program's own folder and the home folder. The fixture clears the folder variables
 * and points HOME into a temporary folder, and each test then sets the ones it needs through
 * scoped objects that restore them. Some calls create the folder they name and others only name
 * it, so many tests check the disk as well as the returned path. TOVOptions adds a cached
 * configuration folder and the user's chosen folder on top of the free functions.
 */
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

using test::TScopedEnv;
using test::TTempFolder;

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    // The overload with an error code returns false for a missing path instead of throwing, so a
    // failed check stays an ordinary test failure.
    return std::filesystem::is_directory(path, ec);
}

// A temporary folder and an environment in which none of the folder
// variables is set; each test sets those it needs.
class ProgramFolders : public ::testing::Test
{
protected:
    // Must stay declared before home_, whose initializer uses it. Members are destroyed in reverse
    // order, so the environment is restored before this folder goes away.
    TTempFolder root_;

private:
    TScopedEnv config_{"ORVETICA_CONFIG_DIR", nullptr};
    TScopedEnv user_{"ORVETICA_USER_DIR", nullptr};
    TScopedEnv xdgConfig_{"XDG_CONFIG_HOME", nullptr};
    TScopedEnv xdgDocuments_{"XDG_DOCUMENTS_DIR", nullptr};
    // HOME is named but not created, so a test can tell whether a call made anything below it.
    TScopedEnv home_{"HOME", root_ / "home"};
};

TEST(ProgramFolderNames, AddBackslashAppendsTheDelimiterOnce)
{
    // A delimiter is added only where the path does not already end in one, so the root "/" does
    // not become "//".
    EXPECT_EQ(AddBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
    EXPECT_EQ(AddBackslash("/"), "/");
    EXPECT_EQ(AddBackslash(""), "");
}

TEST(ProgramFolderNames, ProductFolderName)
{
    EXPECT_EQ(ProductFolderName, "Orvetica");
}

TEST_F(ProgramFolders, ConfigFolderFromTheOverrideIsCreated)
{
    TScopedEnv config("ORVETICA_CONFIG_DIR", root_ / "a/b");
    // The override is the folder itself: no "Orvetica" is appended, unlike under the XDG and home
    // locations. Two missing levels, "a" and "b", are created in one call.
    EXPECT_EQ(ConfigFolder("Orvetica", ""), root_ / "a/b/");
    EXPECT_TRUE(IsFolder(root_ / "a/b"));
}

TEST_F(ProgramFolders, ConfigFolderBesideTheProgramIsPreferredAndNotCreatedElsewhere)
{
    // A usable XDG folder is offered as well, so the result proves that "Config/" beside the
    // program wins over it.
    TScopedEnv xdg("XDG_CONFIG_HOME", root_ / "xdg");
    std::filesystem::create_directories(root_ / "program/Config");
    TOVOptions options;
    options.ProgramFolder = root_ / "program/";
    EXPECT_EQ(options.ConfigDir(), root_ / "program/Config/");
    // Saving goes through the same ConfigDir, so the file must land beside the program, and the
    // checks below show that neither rival folder was made on the way.
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_TRUE(std::filesystem::exists(root_ / "program/Config/Orvetica90CfgU.ini"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "xdg"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "home"));
}

TEST_F(ProgramFolders, ConfigFolderUnderXdgConfigHomeOrHomeConfig)
{
    // Without "Config/" beside the program.
    std::filesystem::create_directories(root_ / "program");
    const std::string program = root_ / "program/";
    EXPECT_EQ(ConfigFolder("Orvetica", program), root_ / "home/.config/Orvetica/");
    EXPECT_TRUE(IsFolder(root_ / "home/.config/Orvetica"));
    // The folder beside the program is only ever used, never made.
    EXPECT_FALSE(std::filesystem::exists(root_ / "program/Config"));
    {
        // The inner block ends the life of this variable, so the next case starts again without
        // XDG_CONFIG_HOME.
        TScopedEnv xdg("XDG_CONFIG_HOME", root_ / "xdg");
        EXPECT_EQ(ConfigFolder("Orvetica", program), root_ / "xdg/Orvetica/");
        EXPECT_TRUE(IsFolder(root_ / "xdg/Orvetica"));
    }
    {
        // The XDG rules ignore a relative path.
        TScopedEnv xdg("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(ConfigFolder("Orvetica", program), root_ / "home/.config/Orvetica/");
    }
}

TEST_F(ProgramFolders, ConfigDirIsComputedOnceUntilInitRuntime)
{
    TScopedEnv config("ORVETICA_CONFIG_DIR", root_ / "first");
    TOVOptions options;
    EXPECT_EQ(options.ConfigDir(), root_ / "first/");
    EXPECT_EQ(options.ConfigFolderCache, root_ / "first/");
    // This object saves "first" and restores it before the outer one restores the unset state,
    // since locals are destroyed in reverse order.
    TScopedEnv changed("ORVETICA_CONFIG_DIR", root_ / "second");
    // The cached path is returned although the variable has changed. Only InitRuntime empties the
    // cache, and the next ConfigDir call then reads the environment again.
    EXPECT_EQ(options.ConfigDir(), root_ / "first/");
    options.InitRuntime();
    EXPECT_EQ(options.ConfigFolderCache, "");
    EXPECT_EQ(options.ConfigDir(), root_ / "second/");
}

TEST_F(ProgramFolders, InitRuntimeNamesTheProgramAndLanguageFolders)
{
    TOVOptions options;
    options.InitRuntime();
    char program[4096];
    // readlink writes no terminating zero, so the string below is built from the returned size. A
    // failure gives -1, which the assertion stops before it is used as a length.
    const ssize_t size = readlink("/proc/self/exe", program, sizeof program - 1);
    ASSERT_GT(size, 0);
    const std::string folder = std::filesystem::path(std::string(program, size)).parent_path().string() + "/";
    EXPECT_EQ(options.ProgramFolder, folder);
    EXPECT_EQ(options.LanguageFolder, folder + "Language/");
    EXPECT_EQ(options.LanguageDir(), folder + "Language/");
}

TEST_F(ProgramFolders, UserFilesFolderFromOverrideXdgOrHomeDocuments)
{
    EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "home/Documents/Orvetica/");
    EXPECT_TRUE(IsFolder(root_ / "home/Documents/Orvetica"));
    {
        TScopedEnv documents("XDG_DOCUMENTS_DIR", root_ / "docs");
        // XDG_DOCUMENTS_DIR names the parent folder, so the product name is appended: "docs"
        // becomes "docs/Orvetica/".
        EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "docs/Orvetica/");
        EXPECT_TRUE(IsFolder(root_ / "docs/Orvetica"));
    }
    // The override is taken whole, without the product name, and its own trailing delimiter is not
    // doubled.
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "mine/");
    EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "mine/");
    EXPECT_TRUE(IsFolder(root_ / "mine"));
}

// The desktop's own name of the documents folder, as its user-dirs.dirs file
// gives it, comes before $HOME/Documents.
TEST_F(ProgramFolders, UserFilesFolderFollowsTheDesktopsUserDirs)
{
    std::filesystem::create_directories(root_ / "home/.config");
    root_.Write("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "home/Dokumente/Orvetica/");
    EXPECT_TRUE(IsFolder(root_ / "home/Dokumente/Orvetica"));

    // The file is looked for under XDG_CONFIG_HOME when that is set.
    std::filesystem::create_directories(root_ / "xdg");
    // Here the value is an absolute path without $HOME, the second form the file may use.
    root_.Write("xdg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (root_ / "abs") + "\"\n");
    TScopedEnv xdg("XDG_CONFIG_HOME", root_ / "xdg");
    EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "abs/Orvetica/");

    // The environment variable still comes first.
    TScopedEnv documents("XDG_DOCUMENTS_DIR", root_ / "docs");
    EXPECT_EQ(UserFilesFolder("Orvetica"), root_ / "docs/Orvetica/");
}

TEST(ProgramFolderNames, UserDirsValueTakesOnlyTheFilesTwoForms)
{
    // Each line is parsed for XDG_DOCUMENTS_DIR with the home "/home/o/". The value must be quoted
    // and either absolute or start with $HOME as a whole name, so "$HOMEX/a" gives nothing.
    // "$HOME/Dokumente" gives "/home/o/Dokumente/", with one delimiter at the join and one at the
    // end.
    const struct
    {
        const char* Line;
        const char* Expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/home/o/Dokumente/"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/o/"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/Dokumente", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/a\"", ""},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", ""},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/Old\"", ""},
        {"XDG_DOCUMENTS_DIR=\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDirsValue(c.Line, "XDG_DOCUMENTS_DIR", "/home/o/"), c.Expected) << c.Line;
    // Without a home folder the $HOME form cannot be resolved, so the result is empty rather than
    // a path from the root.
    EXPECT_EQ(UserDirsValue("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "XDG_DOCUMENTS_DIR", ""), "");
}

TEST_F(ProgramFolders, UserFilesDirFallsBackWhenTheChosenFolderIsGone)
{
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "default");
    TOVOptions options;
    EXPECT_EQ(options.UserFilesDir(), root_ / "default/");

    std::filesystem::create_directories(root_ / "chosen");
    // The chosen folder exists at this point, which is what lets it replace the default. The
    // delimiter is added on reading, so LogoDir can append to it directly.
    options.Files.UserFilesDir = root_ / "chosen"; // stored without the trailing delimiter
    EXPECT_EQ(options.UserFilesDir(), root_ / "chosen/");
    EXPECT_EQ(options.LogoDir(), root_ / "chosen/Logo/");

    std::filesystem::remove_all(root_ / "chosen");
    // The setting still names the removed folder, but the default is returned and the chosen
    // folder is not made again.
    EXPECT_EQ(options.UserFilesDir(), root_ / "default/");
    EXPECT_FALSE(std::filesystem::exists(root_ / "chosen"));
    EXPECT_EQ(options.DefaultUserFilesDir(), root_ / "default/");
}

TEST_F(ProgramFolders, TheNineteenSubfoldersAreCreatedUnderUserFilesDir)
{
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "user");
    TOVOptions options;
    using TFolder = std::string (TOVOptions::*)() const;
    // Pairs each getter with the folder name it must give, so one loop can call them all through
    // member pointers.
    const std::pair<TFolder, const char*> subfolders[] = {
        {&TOVOptions::LogoDir, "Logo"},
        {&TOVOptions::PaletteDir, "Palette"},
        {&TOVOptions::ConvolutionDir, "Convolution"},
        {&TOVOptions::StarsDir, "Stars"},
        {&TOVOptions::HistoryDir, "History"},
        {&TOVOptions::TransferFunctionDir, "TransferFunction"},
        {&TOVOptions::ObservatoryDir, "Observatory"},
        {&TOVOptions::PreprocessingDir, "Preprocessing"},
        {&TOVOptions::SequenceDir, "Sequence"},
        {&TOVOptions::LogDir, "Log"},
        {&TOVOptions::ScriptDir, "Script"},
        {&TOVOptions::PlateSolveDir, "PlateSolve"},
        {&TOVOptions::DemosaicDir, "Demosaic"},
        {&TOVOptions::MacroDir, "Macro"},
        {&TOVOptions::AnnotationDir, "Annotation"},
        {&TOVOptions::TelescopeListDir, "TelescopeList"},
        {&TOVOptions::CameraSettingsDir, "CameraSettings"},
        {&TOVOptions::FormulaDir, "Formula"},
        {&TOVOptions::StarDatabaseDir, "StarDatabase"},
    };
    for (const auto& [folder, name] : subfolders) {
        // The getter call itself creates the subfolder, so it has to come before the IsFolder
        // check.
        EXPECT_EQ((options.*folder)(), root_ / ("user/" + std::string(name) + "/"));
        EXPECT_TRUE(IsFolder(root_ / ("user/" + std::string(name)))) << name;
    }
    // The default-constructed iterator marks the end of the listing. Exactly 19 entries means that
    // no getter made a folder beyond those in the table.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 19);
}

TEST_F(ProgramFolders, TempDirIsThePrivateFolderOfTheUserFiles)
{
    TScopedEnv config("ORVETICA_CONFIG_DIR", root_ / "config");
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "user");
    // TMPDIR points elsewhere to show that TempDir does not follow it.
    TScopedEnv temp("TMPDIR", root_ / "temp");
    TOVOptions options;
    EXPECT_EQ(options.TempDir(), root_ / "user/Temp/");
    // With TMPDIR removed, SystemTempFolder gives "/tmp/", still with its trailing delimiter.
    TScopedEnv noTemp("TMPDIR", nullptr);
    EXPECT_EQ(SystemTempFolder(), "/tmp/");
}

TEST_F(ProgramFolders, WindowsFoldersOfDefaultsStandForHomeAndThePrivateTemp)
{
    // Set before the options objects below are built, because their default folders are worked out
    // from the environment at construction.
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "user");
    TScopedEnv temp("TMPDIR", root_ / "temp");
    EXPECT_EQ(StandInFolder("C:\\"), root_ / "home/");
    EXPECT_EQ(StandInFolder("C:\\Temp"), root_ / "user/Temp/");
    EXPECT_EQ(StandInFolder("C:\\Temp\\"), root_ / "user/Temp/");
    // Only the exact folders "C:\" and "C:\Temp", the latter with or without a final backslash,
    // are replaced. Other paths come back unchanged, even one below "C:\Temp".
    EXPECT_EQ(StandInFolder("D:\\Data"), "D:\\Data");
    EXPECT_EQ(StandInFolder("C:\\Temp\\Guide"), "C:\\Temp\\Guide");

    TFileOptions files;
    EXPECT_EQ(files.PreprocDir, root_ / "home/");
    EXPECT_EQ(files.BrowseDir, root_ / "home/");
    EXPECT_EQ(files.AppMacroWriteDir, root_ / "user/Temp/");
    TCameraOptions camera;
    EXPECT_EQ(camera.SequenceDir, root_ / "user/Temp/");
    TGuideOptions guide;
    EXPECT_EQ(guide.SaveFolder, root_ / "user/Temp/");
    // Named, not made: the options objects created no folder.
    EXPECT_FALSE(std::filesystem::exists(root_ / "user"));

    // Made on first use, for this user alone.
    EXPECT_EQ(PrivateTempFolder(), root_ / "user/Temp/");
    struct stat st;
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat((root_ / "user/Temp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps only the permission bits. 0700 leaves group and others no access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProgramFolders, ThePrivateTempFolderIsNeverALinkOrAnotherUsersFolder)
{
    TScopedEnv user("ORVETICA_USER_DIR", root_ / "user");
    std::filesystem::create_directories(root_ / "user");
    std::filesystem::create_directories(root_ / "elsewhere");
    // A link in its place: not followed, the user-files folder is used.
    ASSERT_EQ(symlink((root_ / "elsewhere").c_str(), (root_ / "user/Temp").c_str()), 0);
    EXPECT_EQ(PrivateTempFolder(), root_ / "user/");
    // Removes the link itself, not the folder it points to, so that a real folder can take its
    // place.
    std::filesystem::remove(root_ / "user/Temp");
    // A folder open to everyone is closed again.
    std::filesystem::create_directories(root_ / "user/Temp");
    // Set by chmod because the mode of a newly created folder is reduced by the process's umask.
    ASSERT_EQ(chmod((root_ / "user/Temp").c_str(), 0777), 0);
    EXPECT_EQ(PrivateTempFolder(), root_ / "user/Temp/");
    struct stat st;
    ASSERT_EQ(stat((root_ / "user/Temp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder of another user is not used.
    if (geteuid() == 0) {
        // Giving a folder to another owner needs root, so this case runs only for that user. The
        // mode is already 0700 here, which leaves the owner as the reason for the refusal.
        ASSERT_EQ(chown((root_ / "user/Temp").c_str(), 65534, 65534), 0);
        EXPECT_EQ(PrivateTempFolder(), root_ / "user/");
    }
}

TEST_F(ProgramFolders, HomeFolderComesFromTheAccountWithoutHome)
{
    TScopedEnv home("HOME", "");
    const std::string folder = HomeFolder();
    // The path depends on the account running the test, so only its form is checked: absolute and
    // ending in a delimiter.
    EXPECT_TRUE(folder.starts_with('/')) << folder;
    EXPECT_TRUE(folder.ends_with('/')) << folder;
}

} // namespace
} // namespace ov
