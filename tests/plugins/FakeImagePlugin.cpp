// An image plug-in for the tests, its exports chosen at build time:
// FAKE_ACTIVATE gives pi_activate, FAKE_DIALOG pi_dialog with pi_process
// (unless FAKE_NO_PROCESS) and pi_event; both or neither make the faulty
// ones. FAKE_REJECT answers 0 from pi_initialize, FAKE_LONG_CAPTION fills
// the whole caption buffer without a terminator.
//
// The dialog plug-in shows the dialog "Offset" (its description below) and
// adds the "Offset" value to every sample of the undo image into the image,
// or subtracts it when the list row "Mode" chooses "Subtract"; its list
// events enable the "Scale" row in "Add" mode only.

#include "FakeCall.h"
#include "app/plugins/ImagePluginAbi.h"

#include <cstdint>
#include <cstring>

namespace {

pi_callback_t gHost = nullptr;

[[maybe_unused]] constexpr const char* kFakeDialogName = "Offset";
[[maybe_unused]] constexpr const char* kFakeDescription = "\"Offset\" NUMBER 5 0 100 1\r\n"
                                                          "\"Mode\" LIST \"Add\" \"Subtract\" 1\r\n"
                                                          "\"Scale\" BOOLEAN 0\r\n"
                                                          "\"Note\" STRING \"hello\"\r\n"
                                                          "\"fake.txt\" HELP";

[[maybe_unused]] int64_t Address(const void* p)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}

[[maybe_unused]] double DialogNumber(int32_t row)
{
    const int64_t value = gHost(AC_GETDIALOGPARAM, Address(kFakeDialogName), row, 0);
    return value == 0 ? -1.0 : *reinterpret_cast<const double*>(value);
}

} // namespace

FAKE_EXPORT int32_t pi_initialize(pi_callback_t callback, char* caption, char* hint, int64_t mainWindow)
{
    gHost = callback;
    Record("init(%lld,%d,%d)", static_cast<long long>(mainWindow), caption[PI_TEXT_BUFFER_SIZE - 1],
           hint[PI_TEXT_BUFFER_SIZE - 1]);
#ifdef FAKE_LONG_CAPTION
    std::memset(caption, 'C', PI_TEXT_BUFFER_SIZE);
#else
    std::strcpy(caption, "Fake plug-in");
#endif
    std::strcpy(hint, "Does what the test asks");
#ifdef FAKE_REJECT
    return 0;
#else
    return 1;
#endif
}

#ifdef FAKE_ACTIVATE
FAKE_EXPORT int64_t pi_activate(int64_t window, int64_t handle)
{
    Record("activate(%lld,%lld)", static_cast<long long>(window), static_cast<long long>(handle));
    return 0;
}
#endif

#ifdef FAKE_DIALOG
FAKE_EXPORT int64_t pi_dialog(int64_t window, int64_t handle)
{
    Record("dialog(%lld,%lld)", static_cast<long long>(window), static_cast<long long>(handle));
    const int64_t shown = gHost(AC_SHOWDIALOG, Address(kFakeDialogName), Address(kFakeDescription),
                                PI_DIALOG_PREVIEW | PI_DIALOG_REALTIME);
    Record("shown(%lld)", static_cast<long long>(shown));
    return 0;
}

#ifndef FAKE_NO_PROCESS
FAKE_EXPORT int64_t pi_process(int64_t window, int64_t handle)
{
    const double offset = DialogNumber(1);
    const double mode = DialogNumber(2);
    Record("process(%g,%g)", offset, mode);
    float* in = nullptr;
    float* out = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (gHost(AC_GETUNDOPOINTER, window, Address(&in), 0) != 2 ||
        gHost(AC_GETIMAGEPOINTER, window, Address(&out), 0) != 2)
        return 0;
    gHost(AC_GETIMAGESIZE, window, Address(&width), Address(&height));
    const float delta = static_cast<float>(mode == 2.0 ? -offset : offset);
    for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
        out[i] = in[i] + delta;
    (void)handle;
    return 0;
}
#endif

FAKE_EXPORT int64_t pi_event(int32_t row)
{
    Record("event(%d)", row);
    gHost(AC_ENABLEDIALOGPARAM, Address(kFakeDialogName), 3, DialogNumber(2) == 1.0 ? 1 : 0);
    return 0;
}
#endif

FAKE_EXPORT int64_t pi_finalize(int64_t mainWindow)
{
    Record("finalize(%lld)", static_cast<long long>(mainWindow));
    return 0;
}
