/*
 * Takes the splash's decisions on picture, help files and timing. SplashPictureFor names a file,
 * and SplashPictureAccepted checks such a file against the KnownPictures entry of that name. The
 * two help file names are shared state that ChooseHelpFileNames replaces only where a matching
 * file is found.
 */
#include "app/startup/SplashSteps.h"

#include "app/startup/FileChecksum.h"
#include "platform/FileServices.h"
#include "ui/Translate.h"

#include <algorithm>
#include <array>

namespace ov {

std::string HelpFileChm = "OV9_EN.chm";
std::string HelpFilePdf = "OV9_EN.pdf";

namespace {

struct TKnownPicture
{
    std::string_view FileName;
    int32_t Checksum;
};

// The program's own pictures.
constexpr std::array<TKnownPicture, 3> KnownPictures = {{
    {"dastro1.dat", 59367427},
    {"dastro2.dat", 317197369},
    {"dastro3.dat", 328662608},
}};

std::string HelpFileFor(const std::string& programFolder, std::string_view extension,
                        const std::string& current)
{
    const std::string name = "OV9_" + Translate("_LANGUAGE") + std::string(extension);
    // Ten characters leave two for the language, as in "OV9_DE.chm". The folder is joined without
    // a separator, so it must end in one.
    if (name.size() == 10 && platform::FileSizeByName(programFolder + name) >= 0) return name;
    return current;
}

} // namespace

TSplashPicture SplashPictureFor(int32_t scalePercent)
{
    if (scalePercent > 174) return {"dastro3.dat", 8, 4};
    if (scalePercent > 119) return {"dastro2.dat", 5, 4};
    return {"dastro1.dat", 4, 4};
}

int32_t SplashTrialScale(uint32_t tick)
{
    // A tick of 20000 keeps 3616 in its low 14 bits and gives 125.
    return (tick & 0x3FFF) > 8192 ? 200 : 125;
}

bool SplashPictureAccepted(const std::string& path, std::string_view fileName)
{
    const int32_t checksum = FileChecksum(path);
    return checksum != 0 &&
           std::any_of(KnownPictures.begin(), KnownPictures.end(), [&](const TKnownPicture& p) {
               return p.FileName == fileName && p.Checksum == checksum;
           });
}

void ResetHelpFileNames()
{
    HelpFileChm = "OV9_EN.chm";
    HelpFilePdf = "OV9_EN.pdf";
}

void ChooseHelpFileNames(const std::string& programFolder)
{
    // The current name is the fallback, so English returns after another language only if
    // ResetHelpFileNames runs first.
    HelpFileChm = HelpFileFor(programFolder, ".chm", HelpFileChm);
    HelpFilePdf = HelpFileFor(programFolder, ".pdf", HelpFilePdf);
}

TSplashTicks::TStep TSplashTicks::Tick()
{
    ++SplashTicks;
    TStep step;
    // From a count of 0, OK is enabled at the third call, and closing is possible from the fourth.
    step.EnableOk = SplashTicks > 2;
    step.Close = SplashTicks > 3 && SplashShownAt.Expired(1000);
    return step;
}

} // namespace ov
