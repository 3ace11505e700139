#pragma once

#include "devices/AscomChooser.h"

#include <cstdint>
#include <string>

namespace ov::test {

// A chooser that answers what the test scripted and records what it was
// asked; a fixture resets the fields before each test.
struct TScriptedChooser : IAscomChooser
{
    static inline std::string Answer;
    static inline std::string AskedType;
    static inline std::string Preselected;
    static inline int32_t Calls = 0;
    std::string Choose(const std::string& preselect) override
    {
        ++Calls;
        AskedType = DeviceType;
        Preselected = preselect;
        return Answer;
    }
};

} // namespace ov::test
