#include "atlas/TTextReader.h"

#include "platform/FileServices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

constexpr size_t kTextReaderBuffer = 65536;

} // namespace

const char* FindLineBreak(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
        ++p;
    return p;
}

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
        const size_t i = static_cast<size_t>(FindLineBreak(buffer_.data() + pos_, buffer_.data() + limit) -
                                             buffer_.data());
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
