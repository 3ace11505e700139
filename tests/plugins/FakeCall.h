#pragma once

// The call log the fake plug-ins keep: "name(arguments)" entries separated by
// blanks, read and cleared through the exports fake_calls and fake_reset.
// Plain C storage only, so that nothing keeps the library loaded; included by
// the one source file of each plug-in.

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char gCalls[16384];
size_t gLength = 0;

[[gnu::format(printf, 1, 2)]] void Record(const char* format, ...)
{
    char entry[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(entry, sizeof entry, format, args);
    va_end(args);
    if (n <= 0) return;
    const size_t length = std::strlen(entry);
    if (gLength + length + 2 >= sizeof gCalls) return;
    if (gLength > 0) gCalls[gLength++] = ' ';
    std::memcpy(gCalls + gLength, entry, length + 1);
    gLength += length;
}

} // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT const char* fake_calls()
{
    return gCalls;
}

FAKE_EXPORT void fake_reset()
{
    gLength = 0;
    gCalls[0] = 0;
}
