/*
 * Holds the parameter list in a static that is built empty on the first call.
 */
#include "app/startup/ProgramParameters.h"

namespace ov {

std::vector<std::string>& ProgramParameters()
{
    static std::vector<std::string> parameters;
    return parameters;
}

} // namespace ov
