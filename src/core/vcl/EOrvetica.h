#pragma once

#include <stdexcept>
#include <string>

namespace ov {

// The program's one error type. It carries the short English text that names
// the failed step ("NonNullImage", "Matrix: Swap rows"); the command layer shows
// it to the user in a box titled "ERROR".
class EOrvetica : public std::runtime_error
{
public:
    explicit EOrvetica(const std::string& text) : std::runtime_error(text) {}
    explicit EOrvetica(const char* text) : std::runtime_error(text) {}
};

} // namespace ov
