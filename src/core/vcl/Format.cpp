/*
 * Expands Delphi-style patterns into text and raises EOrvetica when a specifier or its argument
 * does not fit. Format copies literal text and hands each other "%" to a Specifier, which reads
 * index, width and precision, converts one argument, pads the result and tells through End where
 * the pattern goes on. The argument index lives in Format and is shared by reference, so a
 * specifier takes up where the one before it stopped. End has its meaning only after Run.
 */
#include "vcl/Format.h"

#include "vcl/EOrvetica.h"
#include "vcl/FloatDigits.h"
#include "vcl/Utf8.h"

#include <charconv>

namespace ov::vcl {

namespace {

// ReadCount checks this after each digit, so its running value stays below 41,000 and cannot
// overflow an int.
constexpr int kMaxField = 4096;

[[noreturn]] void FormatError()
{
    throw EOrvetica("Format error");
}

class Specifier
{
public:
    Specifier(std::string_view pattern, size_t pos, std::span<const FormatArg> args, size_t& argIndex)
        : pattern_(pattern), pos_(pos), args_(args), argIndex_(argIndex)
    {
    }

    // Reads the specifier after its "%" and returns its text.
    std::string Run()
    {
        // The number read first may be an index or already the width; only a ":" behind it tells.
        // In "%2:-8.3d" the 2 becomes the argument index, then "-" and 8 are read as a fresh
        // width.
        bool left = false;
        int first = ReadCount(&left);
        if (Peek() == ':') {
            if (first < 0 || left) FormatError();
            argIndex_ = static_cast<size_t>(first);
            ++pos_;
            first = -1;
        }
        if (first < 0) {
            if (Peek() == '-') {
                left = true;
                ++pos_;
            }
            first = ReadCount(&left);
        }
        const int width = first;
        int precision = -1;
        if (Peek() == '.') {
            ++pos_;
            precision = ReadCount();
            // A bare "." means precision 0, so "%.f" shows no decimals. A negative "*" also gives
            // -1, but there the last character read is the "*", and the default stays in force.
            if (precision < 0 && pattern_[pos_ - 1] == '.') precision = 0;
        }
        if (pos_ >= pattern_.size()) FormatError();
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "%D" and "%d" meet in
        // Convert.
        const char type = static_cast<char>(pattern_[pos_++] | 0x20);
        std::string text = Convert(type, precision);
        // The width counts characters; the byte size of a UTF-8 text would pad too little.
        const size_t length = Utf8Length(text);
        if (width > 0 && length < static_cast<size_t>(width)) {
            const std::string pad(width - length, ' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }

    size_t End() const { return pos_; }

private:
    char Peek() const { return pos_ < pattern_.size() ? pattern_[pos_] : '\0'; }

    const FormatArg& NextArg()
    {
        // An index past the arguments, as in "%9:d" with two of them, is caught here and not where
        // it is read.
        if (argIndex_ >= args_.size()) FormatError();
        return args_[argIndex_++];
    }

    int64_t NextInt()
    {
        const auto* v = std::get_if<int64_t>(&NextArg().Value());
        if (!v) FormatError();
        return *v;
    }

    // Digits or "*" (from the arguments); -1 when there are none. A negative
    // "*" value sets Left when asked for, else counts as none.
    int ReadCount(bool* left = nullptr)
    {
        if (Peek() == '*') {
            ++pos_;
            int64_t v = NextInt();
            if (v < 0) {
                if (!left) return -1;
                *left = true;
                v = -v;
            }
            if (v > kMaxField) FormatError();
            return static_cast<int>(v);
        }
        int v = -1;
        while (Peek() >= '0' && Peek() <= '9') {
            v = (v < 0 ? 0 : v * 10) + (Peek() - '0');
            if (v > kMaxField) FormatError();
            ++pos_;
        }
        return v;
    }

    std::string Convert(char type, int precision)
    {
        switch (type) {
        case 'd':
        case 'u':
        case 'x':
            return IntegerText(type, precision);
        case 's':
            return StringText(precision);
        case 'f':
        case 'n':
        case 'e':
        case 'g':
            return FloatText(type, precision);
        default:
            FormatError();
        }
    }

    std::string IntegerText(char type, int precision)
    {
        const FormatArg& arg = NextArg();
        const auto* v = std::get_if<int64_t>(&arg.Value());
        if (!v) FormatError();
        bool negative = false;
        // Unsigned negation gives the magnitude even of the lowest int64_t, which has no positive
        // counterpart. For "u" and "x" a negative 64-bit value keeps all its two's complement
        // bits, a narrow one just the low 32.
        uint64_t magnitude = static_cast<uint64_t>(*v);
        if (type == 'd') {
            negative = *v < 0;
            if (negative) magnitude = 0 - magnitude;
        } else if (arg.Narrow()) {
            magnitude = static_cast<uint32_t>(*v);
        }
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, type == 'x' ? 16 : 10);
        std::string digits(buf, r.ptr);
        if (type == 'x')
            for (char& c : digits)
                if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
        std::string out = negative ? "-" : "";
        if (precision > static_cast<int>(digits.size())) out.append(precision - digits.size(), '0');
        return out + digits;
    }

    std::string StringText(int precision)
    {
        const auto& value = NextArg().Value();
        std::string text;
        if (const auto* s = std::get_if<std::string>(&value))
            text = *s;
        else if (const auto* c = std::get_if<char>(&value))
            text = std::string(1, *c);
        else
            FormatError();
        // The precision counts characters while resize works in bytes, so it is turned into a byte
        // offset first.
        if (precision >= 0) text.resize(Utf8Offset(text, static_cast<size_t>(precision)));
        return text;
    }

    std::string FloatText(char type, int precision)
    {
        const auto& value = NextArg().Value();
        double x = 0.0;
        if (const auto* d = std::get_if<double>(&value))
            x = *d;
        else if (const auto* i = std::get_if<int64_t>(&value))
            x = static_cast<double>(*i);
        else
            FormatError();
        switch (type) {
        case 'f':
            return FixedText(x, precision < 0 ? 2 : precision, false);
        case 'n':
            return FixedText(x, precision < 0 ? 2 : precision, true);
        case 'e':
            return ExponentText(x, precision < 0 ? 15 : precision, 3);
        default:
            return GeneralText(x, precision < 0 ? 15 : precision, 3, -4);
        }
    }

    std::string_view pattern_;
    size_t pos_;
    std::span<const FormatArg> args_;
    size_t& argIndex_;
};

} // namespace

std::string Format(std::string_view pattern, std::span<const FormatArg> args)
{
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t percent = pattern.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, percent - i));
        if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
            out += '%';
            i = percent + 2;
            continue;
        }
        // A "%" that ends the pattern also comes here; Run finds no type letter and raises the
        // error.
        Specifier specifier(pattern, percent + 1, args, argIndex);
        out += specifier.Run();
        i = specifier.End();
    }
    return out;
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args)
{
    return Format(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string FloatToStr(double x)
{
    // The last two arguments set this apart from "%g": no minimum of exponent digits, and fixed
    // notation down to 10^-5 instead of 10^-4.
    return GeneralText(x, 15, 0, -5);
}

} // namespace ov::vcl
