/* The simplest image plug-in, in plain C: it runs at once and writes down
 * how it was called, which the tests read through fake_calls. */

#include "app/plugins/ImagePluginAbi.h"

#include <stdio.h>
#include <string.h>

static char calls[1024];
static pi_callback_t host;

PI_EXPORT const char* fake_calls(void)
{
    return calls;
}

PI_EXPORT void fake_reset(void)
{
    calls[0] = 0;
}

static void record(const char* entry)
{
    size_t length = strlen(calls);
    snprintf(calls + length, sizeof calls - length, "%s%s", length > 0 ? " " : "", entry);
}

PI_EXPORT int32_t pi_initialize(pi_callback_t callback, char* caption, char* hint, int64_t main_window)
{
    char entry[64];
    host = callback;
    strcpy(caption, "Fake activate");
    strcpy(hint, "Runs at once");
    snprintf(entry, sizeof entry, "init(%lld)", (long long)main_window);
    record(entry);
    return 1;
}

PI_EXPORT int64_t pi_activate(int64_t window, int64_t handle)
{
    char entry[96];
    snprintf(entry, sizeof entry, "activate(%lld,%lld) version(%lld)", (long long)window, (long long)handle,
             (long long)host(AC_GETVERSION, 0, 0, 0));
    record(entry);
    return 0;
}
