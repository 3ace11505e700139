#pragma once

#include "platform/FilePtr.h"

#include <cstdint>
#include <string>

namespace ov::platform {

// Free space for this user on the volume that holds Path, in units of
// 1.05e9 bytes; 0 when the volume cannot be queried (missing path).
double DiskFreeGB(const std::string& path);

// The size of the file Name in bytes; 0 for a folder; -1 when it cannot be
// queried (no such file, no access).
int64_t FileSizeByName(const std::string& name);

// Name is something other than a folder that can be looked up: a file that
// may be opened. A missing name and a folder are not.
bool FileExists(const std::string& name);

// A descriptor of the regular file Name opened for reading, or -1 for
// anything else: a folder or a pipe named like a data file neither fails oddly
// nor blocks the reader. The caller closes it.
int OpenRegularFileForReading(const std::string& name);

// The same as a C stream for binary reading; null for anything but a
// regular file that can be read.
TFilePtr OpenRegularFileStream(const std::string& name);

// What PreparePrivateFolder does with a folder others may enter.
enum class TLooseFolder : uint8_t
{
    // Closes it: for a folder the program writes into.
    Tighten,
    // Refuses it: for a folder whose files are read, where others could have
    // put files while it was open.
    Refuse,
};

// Creates Folder with mode 0700 when missing and accepts it only when it is a
// real folder (no link) owned by this user that no one else may enter (a
// looser mode is tightened or refused as Loose says).
bool PreparePrivateFolder(const std::string& folder, TLooseFolder loose = TLooseFolder::Tighten);

// Reads Bytes at Offset of Fd, going on after short and interrupted reads;
// the count read (fewer only where the file ends), or -1 on an error.
int64_t ReadAt(int fd, void* dest, int64_t bytes, int64_t offset);

} // namespace ov::platform
