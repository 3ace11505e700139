#pragma once

// FITS files for the header tests: built card by card in memory, or the
// published test files under tests/data/fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

namespace ov::fitstest {

constexpr size_t kBlock = 2880;
constexpr size_t kCard = 80;

struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// A file open for reading at its start holding exactly Bytes, in memory.
class TMemoryFile
{
public:
    explicit TMemoryFile(std::string bytes) : bytes_(std::move(bytes))
    {
        file_.reset(fmemopen(bytes_.data(), bytes_.size(), "rb"));
        EXPECT_NE(file_, nullptr);
    }
    // The stream points into this object.
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    std::FILE* get() const { return file_.get(); }

private:
    std::string bytes_;
    TFilePtr file_;
};

inline TMemoryFile FileOf(const std::string& bytes)
{
    return TMemoryFile(bytes);
}

// Each card blank-filled to 80 bytes, the last block blank-filled.
inline std::string HeaderBytes(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards) {
        bytes += card.substr(0, kCard);
        bytes.append(kCard - std::min(card.size(), kCard), ' ');
    }
    bytes.append((kBlock - bytes.size() % kBlock) % kBlock, ' ');
    return bytes;
}

// Blocks of zero bytes holding DataBytes.
inline std::string DataBytes(size_t dataBytes)
{
    return std::string((dataBytes + kBlock - 1) / kBlock * kBlock, '\0');
}

// "KEYWORD =" and the value right-aligned to column 30 (fixed format).
inline std::string IntCard(const std::string& keyword, long long value)
{
    std::string card = keyword;
    card.resize(8, ' ');
    card += "= ";
    const std::string text = std::to_string(value);
    card.append(20 - std::min<size_t>(text.size(), 20), ' ');
    return card + text;
}

// The bytes this process has read from files so far ("rchar" of
// /proc/self/io); -1 where the system does not tell.
inline long long ProcessBytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// The most a stream over a file with Stat reads to give one block from
// anywhere: its buffer, which may hold the block only in part, twice over.
inline long long BytesReadPerBlock(const struct stat& st)
{
    return 2 * std::max<long long>(st.st_blksize, 4096) + static_cast<long long>(kBlock);
}

inline std::string TestDataPath(const std::string& name)
{
    return std::string(ORVETICA_TEST_DATA) + "/fits/" + name;
}

inline std::string ReadTestFile(const std::string& name)
{
    std::ifstream in(TestDataPath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline TFilePtr OpenTestFile(const std::string& name)
{
    TFilePtr f(std::fopen(TestDataPath(name).c_str(), "rb"));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

} // namespace ov::fitstest
