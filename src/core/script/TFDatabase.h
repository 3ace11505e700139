#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ov {

// The key-value store of scripts: ordered text lines, key=number or
// key="text", keys compared ignoring ASCII letter case by the part of a line
// before its first "=". A lower-case key index beside the lines keeps a
// lookup constant in time however large the store grows.
//
//   TDataStore store;
//   store.WriteNumber("Focus", 0.1 + 0.2);   // the line Focus=0.3
//   double x; std::string s;
//   store.Read("FOCUS", s, x);               // 1, x = 0.3
class TDataStore
{
public:
    enum TReadKind : int32_t
    {
        rkMissing = 0,
        rkNumber = 1,
        rkText = 2,
    };

    void Clear();
    bool Contains(std::string_view key) const;
    // Replaces the line of the key, or appends one.
    void WriteNumber(std::string_view key, double value);
    void WriteString(std::string_view key, std::string_view text);
    TReadKind Read(std::string_view key, std::string& text, double& number) const;
    // Replaces the store by the lines of a text file; false when it cannot be
    // read (the store is then left as it was).
    bool Open(const std::string& path);
    // Writes the store, one line an entry; false when the file cannot be
    // written (an existing file then keeps its text).
    bool Save(const std::string& path) const;

    const std::vector<std::string>& Lines() const { return lines_; }

    // A key holding "=" or a line break, or a text holding a line break,
    // would not read back as written.
    static bool KeyReadsBack(std::string_view key);
    static bool TextReadsBack(std::string_view text);

private:
    void Write(std::string_view key, std::string line);
    void Reindex();
    const std::string* Find(std::string_view key) const;

    std::vector<std::string> lines_;
    // The lower-case key of each line that has one, to the first line with it.
    std::unordered_map<std::string, size_t> index_;
};

// The store bridge of the "data." and "database." functions: one store for
// the whole program, made empty on first use.
class TFDatabase
{
public:
    static bool Clear();
    static bool Contains(std::string_view key);
    static bool WriteNumber(std::string_view key, double value);
    static bool WriteString(std::string_view key, std::string_view text);
    // 0 missing, 1 a number (Number set), 2 a text (Text set).
    static int32_t Read(std::string_view key, std::string& text, double& number);
    static bool Open(const std::string& path);
    static bool Save(const std::string& path);
};

// The program's store.
TDataStore& EnsureDataStore();

} // namespace ov
