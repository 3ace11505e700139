/*
 * Gathers the camera settings in one row list and adds accessors for those that need a conversion
 * or a choice. The list is expanded here into data members and in the .cpp into the descriptors
 * returned by Fields(), so both follow from the same rows. The accessors keep no state of their
 * own: they read and write the members made from the rows. Code that wants the driver in use
 * should go through them, because the plain fields hold separate values for the 32-bit and 64-bit
 * builds.
 */
#pragma once

#include "base/options/OptionsField.h"
#include "base/options/ProgramFolders.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section CameraOptions of the options file, one row per field in key order.
#define OV_CAMERA_OPTIONS_FIELDS(FIELD)                                                                      \
    FIELD(int32_t, DriverCCD, 0)                                                                             \
    FIELD(int32_t, DriverGUD, 0)                                                                             \
    FIELD(int32_t, DriverCCD64, 0)                                                                           \
    FIELD(int32_t, DriverGUD64, 0)                                                                           \
    FIELD(int32_t, ExposureDelayMS, 100)                                                                     \
    FIELD(int32_t, LastBinning, 0)                                                                           \
    FIELD(int32_t, LastBinningFocusCCD, 0)                                                                   \
    FIELD(int32_t, LastBinningFocusGUD, 0)                                                                   \
    FIELD(bool, MultiThreadedCCD, true)                                                                      \
    FIELD(bool, MultiThreadedGUD, true)                                                                      \
    FIELD(bool, MultiThreadedASCOM, false)                                                                   \
    FIELD(bool, MultiThreadedASCOMGuider, true)                                                              \
    FIELD(bool, RememberBinningCCD, false)                                                                   \
    FIELD(bool, RememberBinningGUD, false)                                                                   \
    FIELD(bool, RememberExposure, false)                                                                     \
    FIELD(bool, RememberWindowsDevices, false)                                                               \
    FIELD(bool, RememberWindowsScripts, false)                                                               \
    FIELD(bool, SubFrameActive, false)                                                                       \
    FIELD(int32_t, MultiThreadedMode, 0)                                                                     \
    FIELD(int32_t, ConnectAll, 31)                                                                           \
    FIELD(int32_t, ConnectAllDialog, 0)                                                                      \
    FIELD(double, PixelSizeX, 5.0)                                                                           \
    FIELD(double, PixelSizeY, 5.0)                                                                           \
    FIELD(double, LastExposure, 3.0)                                                                         \
    FIELD(double, ShortExposureCamera1, 0.5)                                                                 \
    FIELD(double, ShortExposureCamera2, 0.5)                                                                 \
    FIELD(double, SubFrameX, 0.0)                                                                            \
    FIELD(double, SubFrameY, 0.0)                                                                            \
    FIELD(double, SubFrameW, 100.0)                                                                          \
    FIELD(double, SubFrameH, 100.0)                                                                          \
    FIELD(double, TempSingle1, 15.0)                                                                         \
    FIELD(double, TempSingle2, 5.0)                                                                          \
    FIELD(double, TempSingle3, -5.0)                                                                         \
    FIELD(double, TempSingle4, -15.0)                                                                        \
    FIELD(double, TempRamp1, 15.0)                                                                           \
    FIELD(double, TempRamp2, -15.0)                                                                          \
    FIELD(double, TempMinu1, 5.0)                                                                            \
    FIELD(double, TempMinu2, 5.0)                                                                            \
    FIELD(double, CenteringSubframe, 30.0)                                                                   \
    FIELD(int32_t, TempSingleIndex, 0)                                                                       \
    FIELD(int32_t, TempRampIndex, 0)                                                                         \
    FIELD(int32_t, TempMode, 0)                                                                              \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(bool, WriteHeaderPixelSize, false)                                                                 \
    FIELD(bool, WriteHeaderTemperature, true)                                                                \
    FIELD(bool, WriteHeaderTemperatureFocuser, false)                                                        \
    FIELD(bool, WriteHeaderObservatory, false)                                                               \
    FIELD(bool, WriteHeaderObjectName, false)                                                                \
    FIELD(bool, WriteHeaderPositionFocuser, false)                                                           \
    FIELD(bool, WriteHeaderAirmass, false)                                                                   \
    FIELD(bool, WriteHeaderGainOffset, false)                                                                \
    FIELD(bool, UseOldInterface, false)                                                                      \
    FIELD(bool, NewWindow, true)                                                                             \
    FIELD(bool, NewWindowSequence, false)                                                                    \
    FIELD(bool, HotPixelsCamera1, false)                                                                     \
    FIELD(bool, HotPixelsCamera2, false)                                                                     \
    FIELD(bool, IsFirstConnection, true)                                                                     \
    FIELD(bool, ConfirmAutosave, false)                                                                      \
    FIELD(bool, ConfirmClosingOV, false)                                                                     \
    FIELD(bool, ShowTemperatureAlways, false)                                                                \
    FIELD(bool, SequenceNameFromGoto, false)                                                                 \
    FIELD(bool, WriteLog, false)                                                                             \
    FIELD(std::string, SequenceFile, "M31")                                                                  \
    FIELD(std::string, SequenceDir, StandInFolder("C:\\Temp\\"))                                             \
    FIELD(std::string, SequenceFormat, "_")

// Cameras: drivers, threads, exposure, subframe, cooling, the header keywords of frames and where sequences
// are saved.
class TCameraOptions
{
public:
    // The text is spelled out by hand and not derived from the class, so renaming the class means
    // changing it here as well. As a static constexpr member it takes no room in the objects and
    // needs no separate definition in the .cpp, and the view stays valid for the whole run because
    // it points at a string literal.
    static constexpr std::string_view ClassName = "TCameraOptions";
    // A row's name turns into a public member, so it must differ from the other rows and from the
    // methods below, such as ExposureDelay, which is why the field in milliseconds has its own
    // name, ExposureDelayMS. Renaming a row that the .cpp uses, such as DriverCCD64, breaks the
    // accessors at compile time. In the list, a value may contain commas only inside parentheses,
    // since the preprocessor would otherwise split it into more arguments, and each row but the
    // last needs its closing backslash to keep the macro going.
    OV_CAMERA_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TCameraOptions>> Fields();

    // ExposureDelayMS in seconds.
    double ExposureDelay() const;
    // The driver indexes of this build: DriverCCD64 and DriverGUD64 in the
    // 64-bit build, DriverCCD and DriverGUD in the 32-bit one. The setters
    // store into this build's field only, so a settings file shared by both
    // builds keeps the other build's choice.
    int32_t MainDriver() const;
    // Makes the same choice as MainDriver, but between DriverGUD and DriverGUD64. With DriverGUD
    // at 2 and DriverGUD64 at 5, the 64-bit build gets 5 and the 32-bit build gets 2. The stored
    // index is returned as it is, without a range check, so a caller that uses it to pick from a
    // list must check it against that list first.
    int32_t GuideDriver() const;
    // Stores the index unchecked, and MainDriver in the same build then returns it, since both ask
    // Is64BitBuild. In the 64-bit build, SetMainDriver(4) sets DriverCCD64 to 4 and leaves
    // DriverCCD alone. The call changes the object in memory and writes no file itself.
    void SetMainDriver(int32_t index);
    // Works like SetMainDriver on the DriverGUD pair. The main and guide choices are independent:
    // setting one never alters the other, and nothing here stops both from holding the same index.
    void SetGuideDriver(int32_t index);
};

} // namespace ov
