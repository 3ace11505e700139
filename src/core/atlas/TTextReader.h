#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The first CR, LF or zero byte in [P, End), or End; sixteen bytes a step.
const char* FindLineBreak(const char* p, const char* end);

// Lines of a large text file (an orbit file of a million lines) through one
// buffer, without a copy per line. CR, LF and CR LF each end a line; a zero
// byte ends the file. A last line without a line end is returned like the
// others. A line longer than kMaxLine bytes comes in pieces of that length.
//
//   TTextReader reader;
//   if (!reader.Open(name)) return false;
//   std::string_view line;
//   while (reader.NextLine(line)) Use(line);
class TTextReader
{
public:
    static constexpr size_t kMaxLine = 8192;

    TTextReader() = default;
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;
    ~TTextReader();

    // Opens a regular file for reading; false when it cannot be read.
    bool Open(const std::string& name);
    // The next line, valid until the next call; false at the end.
    bool NextLine(std::string_view& line);
    void Close();

private:
    // Moves the unread bytes to the front and fills the rest of the buffer.
    void Refill();

    int fd_ = -1;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool fileDone_ = true;
    bool ended_ = true;
    // The last line ended with CR: a LF right after it belongs to it.
    bool skipLF_ = false;
};

} // namespace ov
