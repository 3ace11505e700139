#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace ov::test {

// An 8-bit grey FITS file of W x H pixels: a ramp (x + y) & 255 when Ramp,
// else zeros left as a hole in the file, so that huge frames cost no disk.
inline bool WriteGreyFits(const std::string& path, int32_t w, int32_t h, bool ramp)
{
    std::string header;
    auto card = [&header](const std::string& text) { header += text + std::string(80 - text.size(), ' '); };
    auto number = [](const char* key, int64_t v) {
        std::string value = std::to_string(v);
        return std::string(key) + std::string(8 - std::string(key).size(), ' ') + "= " +
               std::string(20 - value.size(), ' ') + value;
    };
    card("SIMPLE  =                    T");
    card(number("BITPIX", 8));
    card(number("NAXIS", 2));
    card(number("NAXIS1", w));
    card(number("NAXIS2", h));
    card("END");
    header.resize(2880, ' ');
    const int64_t data = static_cast<int64_t>(w) * h;
    const int64_t padded = (data + 2879) / 2880 * 2880;
    {
        std::ofstream out(path, std::ios::binary);
        out << header;
        if (ramp) {
            std::string bytes(static_cast<size_t>(padded), '\0');
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    bytes[static_cast<size_t>(y) * w + x] = static_cast<char>((x + y) & 255);
            out << bytes;
        }
        if (!out) return false;
    }
    return ramp || truncate(path.c_str(), 2880 + padded) == 0;
}

} // namespace ov::test
