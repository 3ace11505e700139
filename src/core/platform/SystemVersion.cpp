/*
 * Answers questions about the system's version and language with a constant and the locale
 * variables.
 */
#include "platform/SystemVersion.h"

#include <cstdlib>
#include <string_view>

namespace ov::platform {

int32_t WindowsBuildNumber()
{
    return 5000;
}

bool IsItalianSystem()
{
    return IsItalianLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool IsItalianLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* value : {lcAll, lcMessages, lang}) {
        // An empty variable passes the choice on: LC_ALL="" with LANG="it_IT.UTF-8" is Italian,
        // but LC_ALL="C" ends the search with false.
        if (value && *value) return std::string_view(value).starts_with("it_IT");
    }
    return false;
}

} // namespace ov::platform
