/*
 * Gathers the settings for opening, saving and browsing files in one object of public members. The
 * row list declares them here and is reused by the source file for the table behind Fields(), so
 * generic code and direct member access see the same set. Unlike the other string defaults in this
 * list, three folders start from a StandInFolder call instead of a literal. An empty folder string
 * is a legal state for the rest, and readers have to expect it.
 */
#pragma once

#include "base/options/OptionsField.h"
#include "base/options/ProgramFolders.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section FileOptions of the options file, one row per field in key order.
#define OV_FILE_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(int32_t, JpegCompress, 10)                                                                         \
    FIELD(int32_t, AppMacroWriteFormat, 0)                                                                   \
    FIELD(double, FITSTimeOffset, 0.0)                                                                       \
    FIELD(std::string, LastOpenDir, "")                                                                      \
    FIELD(std::string, OpenDir, "")                                                                          \
    FIELD(std::string, SaveDir, "")                                                                          \
    FIELD(std::string, PreprocDir, StandInFolder("C:\\"))                                                    \
    FIELD(std::string, TextDir, "")                                                                          \
    FIELD(std::string, AppMacroDir, "")                                                                      \
    FIELD(std::string, AppMacroWriteDir, StandInFolder("C:\\Temp"))                                          \
    FIELD(std::string, BrowseDir, StandInFolder("C:\\"))                                                     \
    FIELD(std::string, UserFilesDir, "")                                                                     \
    FIELD(int32_t, ThumbnailX, 4)                                                                            \
    FIELD(int32_t, ThumbnailY, 4)                                                                            \
    FIELD(bool, AddObsKeysOnImport, false)                                                                   \
    FIELD(bool, AddInsKeysOnImport, false)                                                                   \
    FIELD(bool, AddObsKeysOnSave, false)                                                                     \
    FIELD(bool, AddInsKeysOnSave, false)                                                                     \
    FIELD(bool, DontOverwriteKeys, true)                                                                     \
    FIELD(bool, AddVisuKeys, true)                                                                           \
    FIELD(bool, AddPolyKeys, true)                                                                           \
    FIELD(bool, AllowUnsignedFITS, false)                                                                    \
    FIELD(bool, AddCreatorKey, true)                                                                         \
    FIELD(bool, RowOrderFITS, true)                                                                          \
    FIELD(bool, SaveMarks, false)                                                                            \
    FIELD(bool, RememberLastFolder, true)                                                                    \
    FIELD(bool, Autozoom, true)                                                                              \
    FIELD(bool, OpenAsFloat, false)                                                                          \
    FIELD(bool, FitsCompress, false)                                                                         \
    FIELD(bool, FitsCompExtensionFZ, false)                                                                  \
    FIELD(bool, FastSavePNG, false)                                                                          \
    FIELD(bool, SaveHistory, false)

// Folders, header keywords and file-format switches.
class TFileOptions
{
public:
    // Fields() is static as well, so both the class name and the table can be had without creating
    // an object.
    static constexpr std::string_view ClassName = "TFileOptions";
    // A default may be an expression, as in the rows for PreprocDir, AppMacroWriteDir and
    // BrowseDir. Backslashes in those paths are doubled for the C++ literal: "C:\\Temp" passes the
    // seven characters C:\Temp. LastOpenDir and OpenDir are separate strings, so assigning one
    // leaves the other unchanged. Seven of the eighteen switches start true, among them
    // DontOverwriteKeys and RememberLastFolder, so a new object is not the same as one with all
    // switches cleared.
    OV_FILE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFileOptions>> Fields();
};

} // namespace ov
