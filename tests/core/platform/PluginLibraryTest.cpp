/*
 * Checks which shared libraries the loader accepts from a plug-in folder. The tests install copies
 * of a fake camera library, vary the permissions, owner, links or names around them, and load them
 * through the fixture, which keeps the reason for a refusal in whyNot_. Modes are set with chmod
 * because those of new folders depend on the umask. A loaded library lives as long as the object
 * that Load returns.
 */
#include "platform/PluginLibrary.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {
namespace {

using test::TTempFolder;

// A plug-in folder as the program expects it: private to the user.
class PluginLibrary : public ::testing::Test
{
protected:
    // Copies the fake library into the folder or a subfolder of it and returns its path. The copy
    // fails on an existing target, so a test installs a name once per folder.
    std::string Install(const std::string& name, mode_t mode = 0755, const std::string& sub = {})
    {
        const std::string folder = sub.empty() ? folder_.Path() : folder_ / sub;
        std::filesystem::create_directories(folder);
        const std::string target = folder + "/" + name;
        std::filesystem::copy_file(ORVETICA_TEST_FAKE_CAMERA_FULL, target);
        chmod(target.c_str(), mode);
        return target;
    }
    std::unique_ptr<TPluginLibrary> Load(const std::string& name) { return Load(folder_.Path(), name); }
    std::unique_ptr<TPluginLibrary> Load(const std::string& folder, const std::string& name)
    {
        whyNot_.clear();
        return TPluginLibrary::Load(folder, name, whyNot_);
    }
    static bool IsLoaded(const std::string& path)
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle
        // counts as one more use, so it is closed again; otherwise the check itself would keep the
        // library loaded.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }

    TTempFolder folder_;
    std::string whyNot_;
};

TEST_F(PluginLibrary, LoadsFromAPrivateFolderAndUnloadsWhenFreed)
{
    const std::string path = Install("d64_cam.so");
    std::unique_ptr<TPluginLibrary> library = Load("d64_cam.so");
    ASSERT_NE(library, nullptr) << whyNot_;
    EXPECT_NE(library->Symbol("ccd_initialize"), nullptr);
    EXPECT_EQ(library->Symbol("ccd_missing"), nullptr);
    EXPECT_EQ(library->Path(), std::filesystem::canonical(path).string());
    EXPECT_TRUE(IsLoaded(path));
    library.reset();
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(PluginLibrary, RefusesFilesOthersCouldHaveReplaced)
{
    struct Case
    {
        const char* name;
        mode_t fileMode;
    };
    // The write bits for group (020) and others (002) are tried singly and together: 0775, 0757,
    // 0777.
    for (const Case c : {Case{"group.so", 0775}, Case{"others.so", 0757}, Case{"both.so", 0777}}) {
        const std::string path = Install(c.name, c.fileMode);
        EXPECT_EQ(Load(c.name), nullptr) << c.name;
        EXPECT_NE(whyNot_.find("writable"), std::string::npos) << whyNot_;
        EXPECT_FALSE(IsLoaded(path)) << c.name;
    }
    // The same file, made private, loads.
    chmod((folder_ / "group.so").c_str(), 0755);
    // The chmod is the one change since the refusal, so the mode alone decided it.
    EXPECT_NE(Load("group.so"), nullptr) << whyNot_;
}

TEST_F(PluginLibrary, RefusesFoldersOthersCanWriteTo)
{
    Install("cam.so", 0755, "shared");
    const std::string shared = folder_ / "shared";
    chmod(shared.c_str(), 0775);
    EXPECT_EQ(Load(shared, "cam.so"), nullptr);
    chmod(shared.c_str(), 0755);
    EXPECT_NE(Load(shared, "cam.so"), nullptr) << whyNot_;
}

TEST_F(PluginLibrary, LinksAreJudgedByWhereTheyLead)
{
    Install("cam.so", 0755, "elsewhere");
    const std::string elsewhere = folder_ / "elsewhere";
    std::filesystem::create_directory(folder_ / "plugins");
    chmod((folder_ / "plugins").c_str(), 0755);
    std::filesystem::create_symlink(elsewhere + "/cam.so", folder_ / "plugins/link.so");
    EXPECT_NE(Load(folder_ / "plugins", "link.so"), nullptr) << whyNot_;
    // The link and its own folder stay as they were; opening up the folder of the real file is
    // enough for a refusal.
    chmod(elsewhere.c_str(), 0777);
    EXPECT_EQ(Load(folder_ / "plugins", "link.so"), nullptr);
    chmod(elsewhere.c_str(), 0755);
}

TEST_F(PluginLibrary, RefusesNamesAndFoldersThatAreNotPlain)
{
    Install("cam.so");
    std::filesystem::create_directory(folder_ / "dir.so");
    folder_.Write("text.so", "not a library");
    // Without write bits for others the file passes the permission check and gets as far as the
    // loader.
    chmod((folder_ / "text.so").c_str(), 0644);
    // An empty name, names with a slash or a double dot, a file that is not there and a folder.
    for (const char* name : {"", "../cam.so", "sub/cam.so", "cam..so", "missing.so", "dir.so"})
        EXPECT_EQ(Load(name), nullptr) << name;
    EXPECT_EQ(Load("relative", "cam.so"), nullptr);
    EXPECT_EQ(Load("", "cam.so"), nullptr);
    // A file that is no library: the loader's own refusal comes back.
    EXPECT_EQ(Load("text.so"), nullptr);
    EXPECT_FALSE(whyNot_.empty());
}

TEST_F(PluginLibrary, RefusesFilesOfOtherOwners)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    const std::string path = Install("foreign.so");
    // The mode stays 0755, so the owner is all that can be objected to.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Load("foreign.so"), nullptr);
    EXPECT_NE(whyNot_.find("owned by another user"), std::string::npos) << whyNot_;
}

TEST(TrustedPluginFile, ResolvesThePath)
{
    TTempFolder folder;
    folder.Write("tool");
    chmod((folder / "tool").c_str(), 0755);
    std::string resolved;
    std::string whyNot;
    // The extra "/./" makes the given path differ from the canonical one expected back.
    EXPECT_TRUE(IsTrustedPluginFile(folder.Path() + "/./", "tool", resolved, whyNot)) << whyNot;
    EXPECT_EQ(resolved, std::filesystem::canonical(folder / "tool").string());
}

} // namespace
} // namespace ov::platform
