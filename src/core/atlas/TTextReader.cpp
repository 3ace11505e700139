#include "atlas/TTextReader.h"

#include "platform/FileServices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ov {

namespace {

constexpr size_t kTextReaderBuffer = 65536;

} // namespace

TTextReader::~TTextReader()
{
    Close();
}

bool TTextReader::Open(const std::string& name)
{
    Close();
    fd_ = platform::OpenRegularFileForReading(name);
    if (fd_ < 0) return false;
    buffer_.resize(kTextReaderBuffer);
    pos_ = end_ = 0;
    fileDone_ = false;
    ended_ = false;
    skipLF_ = false;
    Refill();
    return true;
}

void TTextReader::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fileDone_ = true;
    ended_ = true;
}

void TTextReader::Refill()
{
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    while (!fileDone_ && end_ < buffer_.size()) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the file where it happened.
        if (n <= 0) {
            fileDone_ = true;
            break;
        }
        end_ += static_cast<size_t>(n);
    }
}

bool TTextReader::NextLine(std::string_view& line)
{
    if (ended_) return false;
    for (;;) {
        if (skipLF_ && pos_ < end_) {
            if (buffer_[pos_] == '\n') ++pos_;
            skipLF_ = false;
        }
        const size_t limit = std::min(end_, pos_ + kMaxLine);
        size_t i = pos_;
        while (i < limit && buffer_[i] != '\r' && buffer_[i] != '\n' && buffer_[i] != '\0')
            ++i;
        if (i < limit) {
            line = std::string_view(buffer_.data() + pos_, i - pos_);
            const char c = buffer_[i];
            pos_ = i + 1;
            if (c == '\0') {
                // The zero byte ends the file; text before it is its last line.
                ended_ = true;
                return !line.empty();
            }
            skipLF_ = c == '\r';
            return true;
        }
        if (i - pos_ >= kMaxLine) {
            line = std::string_view(buffer_.data() + pos_, kMaxLine);
            pos_ += kMaxLine;
            return true;
        }
        if (fileDone_) {
            ended_ = true;
            line = std::string_view(buffer_.data() + pos_, end_ - pos_);
            pos_ = end_;
            return !line.empty();
        }
        Refill();
        // skipLF_ waits for the byte the refill brought.
    }
}

} // namespace ov
