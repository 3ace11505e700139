/*
 * Holds the settings of the star atlas as public members and describes them for the options file.
 * The list macro gives type, key and default of each setting; the class expands it into members
 * and the .cpp into the table behind Fields(). A new object starts with the defaults,
 * IniReadObjectFields overwrites those whose keys hold a value that converts, and
 * IniWriteObjectFields writes them back in list order. MPCOrbDir is the one default worked out at
 * run time, by StandInFolder, which is why ProgramFolders.h is needed here.
 */
#pragma once

#include "base/options/OptionsField.h"
#include "base/options/ProgramFolders.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section AtlasOptions of the options file, one row per field in key order.
#define OV_ATLAS_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(double, LastRA, 283.39)                                                                            \
    FIELD(double, LastDe, 33.105)                                                                            \
    FIELD(double, LastFOV, 0.23)                                                                             \
    FIELD(double, LastJD, 0.0)                                                                               \
    FIELD(double, MinorPlanetExtraMag, 3.5)                                                                  \
    FIELD(double, Frame1X, 25.0)                                                                             \
    FIELD(double, Frame1Y, 20.0)                                                                             \
    FIELD(double, Frame1R, 0.0)                                                                              \
    FIELD(double, Frame2X, 30.0)                                                                             \
    FIELD(double, Frame2Y, 24.0)                                                                             \
    FIELD(double, Frame2R, 0.0)                                                                              \
    FIELD(std::string, LastFind1, "18 53.7  +33 06")                                                         \
    FIELD(std::string, LastFind2, "M 51")                                                                    \
    FIELD(std::string, LastFind3, "N 4565")                                                                  \
    FIELD(std::string, LastFind4, "Vesta")                                                                   \
    FIELD(std::string, MPCOrbDir, StandInFolder("C:\\"))                                                     \
    FIELD(std::string, MPCCatAst, "Gaia2")                                                                   \
    FIELD(std::string, MPCCatPhot, "Gaia2")                                                                  \
    FIELD(std::string, LastDate1, "-")                                                                       \
    FIELD(std::string, LastDate2, "-")                                                                       \
    FIELD(std::string, LastDate3, "-")                                                                       \
    FIELD(std::string, LastDate4, "-")                                                                       \
    FIELD(std::string, BookMark1, "")                                                                        \
    FIELD(std::string, BookMark2, "")                                                                        \
    FIELD(std::string, BookMark3, "")                                                                        \
    FIELD(std::string, BookMark4, "")                                                                        \
    FIELD(std::string, BookMark5, "")                                                                        \
    FIELD(std::string, BookMark6, "")                                                                        \
    FIELD(std::string, FontName, "Tahoma")                                                                   \
    FIELD(TMinorPlanetName, MinorPlanetName, TMinorPlanetName::mpnName)                                      \
    FIELD(int32_t, LumStars, 1)                                                                              \
    FIELD(int32_t, LastWidth, 0)                                                                             \
    FIELD(int32_t, LastHeight, 0)                                                                            \
    FIELD(int32_t, StarsColor, 1)                                                                            \
    FIELD(int32_t, StarsSaturation, 50)                                                                      \
    FIELD(int32_t, StarsHalo, 50)                                                                            \
    FIELD(int32_t, FontSize, 9)                                                                              \
    FIELD(int32_t, MPCFlags, 0)                                                                              \
    FIELD(int32_t, ImagesBlinkColor, 16777215)                                                               \
    FIELD(int32_t, ImagesColor, 13684976)                                                                    \
    FIELD(int32_t, ImagesOpacity, 90)                                                                        \
    FIELD(int32_t, ImagesBlinkOpacity, 100)                                                                  \
    FIELD(int32_t, ImagesBlinkTime, 700)                                                                     \
    FIELD(bool, FontBold, false)                                                                             \
    FIELD(bool, FontItalic, false)                                                                           \
    FIELD(bool, FontOutline, false)                                                                          \
    FIELD(bool, ImagesColorOnColor, false)                                                                   \
    FIELD(bool, ShowGalaxy, true)                                                                            \
    FIELD(bool, ShowGlobular, true)                                                                          \
    FIELD(bool, ShowOpenCluster, true)                                                                       \
    FIELD(bool, ShowPlanetaryNebula, true)                                                                   \
    FIELD(bool, ShowDiffuseNebula, true)                                                                     \
    FIELD(bool, ShowUncertain, false)                                                                        \
    FIELD(bool, ShowLabel, true)                                                                             \
    FIELD(bool, ShowAsteroids, true)                                                                         \
    FIELD(bool, ShowComets, true)                                                                            \
    FIELD(bool, ShowAllMinorPlanets, false)                                                                  \
    FIELD(bool, ShowAllDeepsky, true)                                                                        \
    FIELD(bool, ShowEquGrid, false)                                                                          \
    FIELD(bool, ShowMeridian, false)                                                                         \
    FIELD(bool, ShowHorizon, false)                                                                          \
    FIELD(bool, ShowCameraFrame, false)                                                                      \
    FIELD(bool, ShowEcliptic, false)                                                                         \
    FIELD(bool, ShowConstellations, true)                                                                    \
    FIELD(bool, ShowBounds, false)                                                                           \
    FIELD(bool, ShowMilkyWay, false)                                                                         \
    FIELD(bool, ShowSolarSystem, false)                                                                      \
    FIELD(bool, ShowTimePanel, false)                                                                        \
    FIELD(bool, ShowAltazMode, false)                                                                        \
    FIELD(bool, ShowBayerLabel, false)                                                                       \
    FIELD(bool, ShowVST, false)                                                                              \
    FIELD(bool, ShowCatPGC, true)                                                                            \
    FIELD(bool, ShowCatPK, true)                                                                             \
    FIELD(bool, ShowCatSharpless, true)                                                                      \
    FIELD(bool, ShowCursorFromImage, true)                                                                   \
    FIELD(bool, ShowCursorToImage, true)                                                                     \
    FIELD(bool, FormatHMS, true)                                                                             \
    FIELD(bool, MPCPackedFormat, false)                                                                      \
    FIELD(bool, MPCSoft00Cmt, false)                                                                         \
    FIELD(bool, ShowFrameDirection, true)                                                                    \
    FIELD(bool, OrveticaNGC, false)                                                                          \
    FIELD(bool, Cat1Active, true)                                                                            \
    FIELD(bool, Cat2Active, false)                                                                           \
    FIELD(bool, OptionsPageCatalogs, false)

// The star atlas: the chart at the last close, recent searches and dates, bookmarks, labels, what the chart
// shows and the mapped images.
class TAtlasOptions
{
public:
    // The section line is "[AtlasOptions]", or "[AtlasOptions2]" for index 2. Section lines are
    // matched without regard to case, but keys are matched exactly, so renaming a row, even only
    // in its capitals, makes the reader pass over values stored under the old key and keep the
    // default. Moving a row is harmless to stored files: the reader looks each key up by name, and
    // the order of rows decides only the order of writing and of the members.
    static constexpr std::string_view ClassName = "TAtlasOptions";
    // The default of MPCOrbDir is a member initialiser, so StandInFolder runs when an object is
    // made with it: with HOME set to "/home/u" the member starts as "/home/u/". Once written to
    // the file, that text replaces the default on later reads, even if HOME has changed since.
    // MinorPlanetName is stored by value name, "MinorPlanetName=mpnName" by default, and an
    // unknown name leaves it unchanged. Texts are taken unchanged after the first "=", so the two
    // blanks inside LastFind1 survive a save and a load.
    OV_ATLAS_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TAtlasOptions>> Fields();

    // Copies the display settings (star and image looks, coordinate form,
    // label font) into Other; the atlas options dialog previews with them.
    void AssignDisplay(TAtlasOptions& other) const;
    // The comet elements file in MPCOrbDir: "Soft00Cmt.txt" with
    // MPCSoft00Cmt, else "CometEls.txt".
    std::string CometFileName() const;
};

} // namespace ov
