#pragma once

#include <string>
#include <string_view>

namespace ov::platform {

// Writes a file so that a failure never costs the file it replaces: the bytes
// go to a fresh temporary file beside the target, which takes the target's
// name only once everything was written and closed. A file that is replaced
// keeps its permissions; a symbolic link of this user (or of the system)
// keeps pointing where it did, and the file it points to is the one replaced.
// A link that another user made (planted in a shared folder) is never
// written through: Open refuses it.
//
//   TReplacingFile out(name);
//   bool ok = out.Open() && out.Write(header) && out.Write(data);
//   ok = ok && out.Commit(false);   // otherwise the destructor discards it
class TReplacingFile
{
public:
    explicit TReplacingFile(std::string target);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Creates the temporary file; false when the folder refuses it or the
    // target names a folder.
    bool Open();
    // For a writer that creates the file itself from a name (a library):
    // makes a private folder beside the target; TemporaryName then names a
    // file in it that does not exist yet, which the writer creates and
    // closes before Commit. Write is not used in this form.
    bool OpenForNamedWriter();
    // Appends the bytes; false on any write error (a full disk, for one),
    // after which Commit fails.
    bool Write(std::string_view bytes);
    // Flushes the file to the disk (always when SyncAlways, else only when an
    // existing file is replaced, so that a crash cannot leave an empty file in
    // place of a good one), closes it and gives it the target's name. False,
    // with the temporary file removed and the target untouched, on failure.
    bool Commit(bool syncAlways);
    // Removes the temporary file; the target is untouched.
    void Discard();

    int Descriptor() const { return fd_; }
    const std::string& TemporaryName() const { return temporary_; }

private:
    void RemoveFolder();

    std::string target_;
    std::string temporary_;
    // The private folder of OpenForNamedWriter.
    std::string folder_;
    int fd_ = -1;
    bool failed_ = false;
    bool replacing_ = false;
    bool foreignLink_ = false;
};

} // namespace ov::platform
