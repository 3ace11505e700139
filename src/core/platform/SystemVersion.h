#pragma once

#include <cstdint>

namespace ov::platform {

// The Windows build number the look and title-bar code ask for. There is no
// such number here: the answer is always 5000, the figure of a system that
// cannot tell, and callers treat it as they would on such a system.
int32_t WindowsBuildNumber();

// True when the user's language is Italian of Italy, from the locale
// environment (LC_ALL, else LC_MESSAGES, else LANG).
bool IsItalianSystem();

// The rule of IsItalianSystem on given values (nullptr for an unset variable):
// the first of the three that is set and not empty decides, and it must start
// with "it_IT".
bool IsItalianLocale(const char* lcAll, const char* lcMessages, const char* lang);

} // namespace ov::platform
