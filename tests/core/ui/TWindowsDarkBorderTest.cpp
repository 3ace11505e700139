/*
 * Runs the dark window border with a recording sink and a chosen build number, so that the
 * attribute calls can be compared as plain data. MakeBorder gives the border its own sink, which
 * writes into a TSinkLog held by the test. A first dark Apply loads the sink, reads the build and
 * then sets the attribute that suits it. The last test swaps the process-wide border and has to
 * put it back.
 */
#include "ui/TWindowsDarkBorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ov {
namespace dark_border_test {

struct TAttributeCall
{
    const void* Window;
    int32_t Attribute;
    int32_t Value;
    bool operator==(const TAttributeCall&) const = default;
};

// Kept apart from the sink because the border owns the sink through a unique_ptr. The log must
// outlive the border that writes to it.
struct TSinkLog
{
    int32_t Loads = 0;
    std::vector<TAttributeCall> Calls;
};

class TRecordingSink : public IWindowAttributeSink
{
public:
    TRecordingSink(TSinkLog& log, bool loads) : log_(log), loads_(loads) {}
    bool Load() override
    {
        // Failed loads count too, which lets a test see that a failure is not tried again.
        ++log_.Loads;
        return loads_;
    }
    void SetAttribute(const void* window, int32_t attribute, int32_t value) override
    {
        log_.Calls.push_back({window, attribute, value});
    }

private:
    TSinkLog& log_;
    bool loads_;
};

TWindowsDarkBorder MakeBorder(TSinkLog& log, int32_t build, bool loads = true)
{
    return TWindowsDarkBorder(std::make_unique<TRecordingSink>(log, loads), [build] { return build; });
}

TEST(WindowsDarkBorder, TheBuildChoosesTheAttribute)
{
    // Just the address matters: it plays the window handle and is compared as a pointer.
    const int window = 0;
    struct TCase
    {
        int32_t Build;
        std::vector<TAttributeCall> Calls; // for dark, then light
    };
    // The value -1 changes its meaning with the attribute: it goes with dark for 19 and 20 but
    // with light for 35.
    const TCase cases[] = {
        {17134, {}},
        {17763, {{&window, 19, -1}, {&window, 19, 0}}},
        {18363, {{&window, 19, -1}, {&window, 19, 0}}},
        {18985, {{&window, 20, -1}, {&window, 20, 0}}},
        {19041, {{&window, 20, -1}, {&window, 20, 0}}},
        {22621, {{&window, 35, 0x4C4C4C}, {&window, 35, -1}}},
        {26100, {{&window, 35, 0x4C4C4C}, {&window, 35, -1}}},
    };
    for (const TCase& c : cases) {
        TSinkLog log;
        TWindowsDarkBorder border = MakeBorder(log, c.Build);
        border.Apply(&window, true);
        border.Apply(&window, false);
        EXPECT_EQ(log.Calls, c.Calls) << c.Build;
        // Two requests share one load, even for build 17134, which gets no attribute call.
        EXPECT_EQ(log.Loads, 1) << c.Build;
    }
}

TEST(WindowsDarkBorder, ALightRequestFirstLoadsNothing)
{
    const int window = 0;
    TSinkLog log;
    TWindowsDarkBorder border = MakeBorder(log, 22621);
    border.Apply(&window, false);
    EXPECT_FALSE(border.Loaded());
    EXPECT_EQ(log.Loads, 0);
    EXPECT_TRUE(log.Calls.empty());
    border.Apply(&window, true);
    EXPECT_TRUE(border.Loaded());
    EXPECT_EQ(border.BuildNumber(), 22621);
}

TEST(WindowsDarkBorder, WithoutTheWindowManagerCallNothingHappens)
{
    const int window = 0;
    TSinkLog log;
    TWindowsDarkBorder border = MakeBorder(log, 22621, false);
    border.Apply(&window, true);
    border.Apply(&window, false);
    EXPECT_EQ(log.Loads, 1);
    EXPECT_TRUE(log.Calls.empty());
    // The build is read only when the call is there.
    EXPECT_EQ(border.BuildNumber(), 0);
}

TEST(WindowsDarkBorder, TheProcessInstanceOfThisPlatformDoesNothing)
{
    // Null brings back the platform's own border, so the result does not depend on an instance
    // installed earlier.
    SetWindowsDarkBorder(nullptr);
    const int window = 0;
    WindowsDarkBorder().Apply(&window, true);
    EXPECT_TRUE(WindowsDarkBorder().Loaded());
    TSinkLog log;
    auto recording = std::make_unique<TWindowsDarkBorder>(std::make_unique<TRecordingSink>(log, true),
                                                          [] { return 19041; });
    SetWindowsDarkBorder(std::move(recording));
    WindowsDarkBorder().Apply(&window, true);
    EXPECT_EQ(log.Calls.size(), 1u);
    // The installed border's sink refers to the local log, so it has to be replaced before the log
    // is destroyed.
    SetWindowsDarkBorder(nullptr);
}

} // namespace dark_border_test
} // namespace ov
