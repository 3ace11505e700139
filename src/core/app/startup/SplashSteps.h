#pragma once

#include "base/TickTimer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The splash window's decisions, apart from its widgets.

// The picture for a screen scale in percent and how much the splash grows
// with it: above 119 and below 175 "dastro2.dat" at 5/4, from 175 on
// "dastro3.dat" at 8/4, else "dastro1.dat" at 1.
struct TSplashPicture
{
    std::string FileName;
    int32_t ScaleNum = 4;
    int32_t ScaleDen = 4;
};
TSplashPicture SplashPictureFor(int32_t scalePercent);

// With Ctrl and Shift held at start the splash tries another scale, 200 when
// the low 14 bits of the tick count exceed 8192, else 125.
int32_t SplashTrialScale(uint32_t tick);

// Whether the picture file is one of the program's own: its FileChecksum is
// one of those known for its name.
bool SplashPictureAccepted(const std::string& path, std::string_view fileName);

// The help files, English until the language names its own: "OV9_" + the
// translation of "_LANGUAGE" + ".chm" or ".pdf", taken only when that name has
// exactly 10 characters and the file is in ProgramFolder.
extern std::string HelpFileChm;
extern std::string HelpFilePdf;
void ResetHelpFileNames();
void ChooseHelpFileNames(const std::string& programFolder);

// The splash's timer: 200 ms ticks from the main window's first show. The OK
// button comes after the second tick; the splash closes itself after the
// third once more than 1000 ms have passed since it was shown. In the
// language-debug mode the count starts at -1, one tick later.
class TSplashTicks
{
public:
    static constexpr uint32_t TickMs = 200;

    struct TStep
    {
        bool EnableOk = false;
        bool Close = false;
    };

    int32_t SplashTicks = 0;
    TTickTimer SplashShownAt;

    void Shown() { SplashShownAt.Start(nullptr); }
    TStep Tick();
};

} // namespace ov
