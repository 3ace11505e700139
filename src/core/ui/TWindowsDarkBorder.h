#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

// Where the dark or light title-bar request of a window goes: the desktop
// window manager's attribute call. The window manager here draws title bars
// itself, so the program's sink does nothing; tests record the calls.
class IWindowAttributeSink
{
public:
    virtual ~IWindowAttributeSink() = default;
    // Makes the attribute call reachable; false when it is not there.
    virtual bool Load() = 0;
    // Sets a 4-byte attribute of a window.
    virtual void SetAttribute(const void* window, int32_t attribute, int32_t value) = 0;
};

// The sink of this platform: nothing to load, nothing to set.
class TNoWindowAttributes : public IWindowAttributeSink
{
public:
    bool Load() override { return false; }
    void SetAttribute(const void*, int32_t, int32_t) override {}
};

// Decides how a window's title bar is made dark or light for the build of
// the system: nothing below 17763, attribute 19 below 18985, attribute 20
// (-1 dark, 0 light) below 22621, from there attribute 35, the caption
// colour (0x4C4C4C dark, 0xFFFFFFFF the system's own).
class TWindowsDarkBorder
{
public:
    static constexpr int32_t kAttributeDarkOld = 19;
    static constexpr int32_t kAttributeDark = 20;
    static constexpr int32_t kAttributeCaptionColor = 35;
    static constexpr int32_t kDarkCaptionColor = 0x4C4C4C;
    static constexpr int32_t kDefaultCaptionColor = -1; // 0xFFFFFFFF

    TWindowsDarkBorder(std::unique_ptr<IWindowAttributeSink> sink, std::function<int32_t()> buildNumber);

    // Once: marks loaded, loads the sink and, when it loads, reads the build.
    void Load();
    // A light request before anything was loaded does nothing; otherwise
    // loads once and sets the attribute the build calls for.
    void Apply(const void* window, bool dark);

    bool Loaded() const { return loaded_; }
    int32_t BuildNumber() const { return build_; }

private:
    std::unique_ptr<IWindowAttributeSink> sink_;
    std::function<int32_t()> buildNumber_;
    bool loaded_ = false;
    bool available_ = false;
    int32_t build_ = 0;
};

// The process-wide instance, made on first need with the platform's sink
// and build number unless a test installed another one.
TWindowsDarkBorder& WindowsDarkBorder();
// Replaces the process-wide instance (tests); null makes the next
// WindowsDarkBorder call create the platform's one again.
void SetWindowsDarkBorder(std::unique_ptr<TWindowsDarkBorder> border);

} // namespace ov
