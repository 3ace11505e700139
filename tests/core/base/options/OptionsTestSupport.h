#pragma once

#include "base/options/OptionsIni.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace ov::test {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using TLines = std::vector<std::string>;

// Sets (or, with nullptr, removes) an environment variable for the life of
// the object.
class TScopedEnv
{
public:
    TScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    TScopedEnv(const char* name, const std::string& value) : TScopedEnv(name, value.c_str()) {}
    ~TScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A test whose configuration and user folders are its own temporary folders,
// whose home is the fixed "/home/observer" and whose system temporary folder
// is "/tmp" (the home and the user folder are what option defaults name), with the processor switches that
// loading options changes put back afterwards.
class OptionsFolderTest : public ::testing::Test
{
protected:
    std::string ConfigPath() const { return root_ / "config"; }
    std::string UserPath() const { return root_ / "user"; }
    std::string OptionsFilePath() const { return ConfigPath() + "/" + std::string(OptionsFileName); }
    const TTempFolder& Root() const { return root_; }
    // Writes Text as the file Name of the configuration folder, which it creates.
    void WriteConfigFile(std::string_view name, const std::string& text) const
    {
        std::filesystem::create_directories(ConfigPath());
        root_.Write("config/" + std::string(name), text);
    }

    ~OptionsFolderTest() override
    {
        platform::SetPermitSSE(permitSSE_);
        platform::SetPermitMT(permitMT_);
    }

private:
    TTempFolder root_;
    TScopedEnv config_{"ORVETICA_CONFIG_DIR", ConfigPath()};
    TScopedEnv user_{"ORVETICA_USER_DIR", UserPath()};
    TScopedEnv home_{"HOME", "/home/observer"};
    TScopedEnv temp_{"TMPDIR", nullptr};
    TScopedEnv xdgConfig_{"XDG_CONFIG_HOME", nullptr};
    TScopedEnv xdgDocuments_{"XDG_DOCUMENTS_DIR", nullptr};
    bool permitSSE_ = platform::GetPermitSSE();
    bool permitMT_ = platform::GetPermitMT();
};

// Calls Fn(object, index) for each options object of Options that the
// options file stores, with the index of its section, in file order.
template <class Options, class Fn> void ForEachStoredObject(Options& options, Fn fn)
{
    fn(options.Observatory, 0);
    fn(options.PlateSolve, 1);
    fn(options.Files, 0);
    fn(options.Dslr, 0);
    fn(options.Raw, 0);
    fn(options.Stars, 0);
    fn(options.Annotation, 0);
    fn(options.Image, 0);
    fn(options.Preprocessing, 0);
    fn(options.Formula, 0);
    fn(options.MaskFormula, 0);
    fn(options.Atlas, 0);
    fn(options.Catalog1, 1);
    fn(options.Catalog2, 2);
    fn(options.Misc, 0);
    fn(options.Fonts, 0);
    fn(options.Filters, 0);
    fn(options.Camera, 0);
    fn(options.Telescope, 0);
    fn(options.FilterWheel, 0);
    fn(options.Focuser, 0);
    fn(options.Focuser2, 2);
    fn(options.Rotator, 0);
    fn(options.Switch, 0);
    fn(options.Switch2, 2);
    fn(options.Cover, 0);
    fn(options.SafetyMonitor, 0);
    fn(options.Weather, 0);
    fn(options.Dome, 0);
    fn(options.Autofocus, 0);
    fn(options.Autocenter, 0);
    fn(options.Sequencer, 0);
    fn(options.Guide, 0);
    fn(options.GuideFF, 0);
    fn(options.Sound, 0);
    fn(options.CameraImage, 0);
    fn(options.Demosaic, 0);
    fn(options.Trichromy, 0);
    fn(options.Align, 0);
}

// Every stored field of Options as "Name=value" lines under their section lines.
inline TLines StoredFieldLines(const TOVOptions& options)
{
    TLines lines;
    ForEachStoredObject(
        options, [&lines](const auto& object, int32_t index) { IniWriteObjectFields(lines, object, index); });
    return lines;
}

// The fields of the two objects that are never stored, as StoredFieldLines
// gives them.
inline TLines UnstoredFieldLines(const TOVOptions& options)
{
    TLines lines;
    IniWriteObjectFields(lines, options.Survey, 0);
    IniWriteObjectFields(lines, options.Debug, 0);
    return lines;
}

// Gives every field of Object a value unlike its default and unlike the
// other fields of its kind: negative integers, doubles that need all 15
// digits or an exponent, the other Boolean or enumeration value, and texts with
// non-ASCII characters, "=" and "[".
template <class T> void ChangeEveryField(T& object)
{
    static const char* const doubles[] = {"-0.000123456789012345", "1.5E20", "123456789.123456", "1E-7",
                                          "-2.25"};
    int32_t n = 0;
    for (const TOptionsField<T>& field : T::Fields()) {
        std::string text;
        switch (field.Kind) {
        case TOptionKind::Integer:
            text = "-" + std::to_string(1000 + n);
            break;
        case TOptionKind::Double:
            text = doubles[n % 5];
            break;
        case TOptionKind::Boolean:
            text = field.Text(object) == "True" ? "False" : "True";
            break;
        case TOptionKind::Enumeration:
            text = field.Text(object) == field.Names.back() ? field.Names.front() : field.Names.back();
            break;
        case TOptionKind::Text:
            text = "Z\xC3\xBCrich \xE2\x98\x85 a=b [" + std::string(field.Name) + "]";
            break;
        }
        ASSERT_TRUE(field.Read(object, text)) << field.Name << " = " << text;
        ++n;
    }
}

// Changes every field of every options object, the unstored ones included.
inline void ChangeEveryField(TOVOptions& options)
{
    ForEachStoredObject(options, [](auto& object, int32_t) { ChangeEveryField(object); });
    ChangeEveryField(options.Survey);
    ChangeEveryField(options.Debug);
}

// Runs Fn while the process may write files of at most 1 KiB, as on a full
// disk, and returns its result.
template <class Fn> auto WithSmallFileLimit(Fn fn)
{
    rlimit saved{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = fn();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

// Puts the modification time of File far in the past, so that a rewrite shows.
inline void AgeFile(const std::string& file)
{
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(24 * 365));
}

} // namespace ov::test
