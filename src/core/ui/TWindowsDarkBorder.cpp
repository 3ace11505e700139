#include "ui/TWindowsDarkBorder.h"

#include "platform/SystemVersion.h"

#include <utility>

namespace ov {

namespace {

constexpr int32_t kFirstDarkBuild = 17763;
constexpr int32_t kDarkModeBuild = 18985;
constexpr int32_t kCaptionColorBuild = 22621;

std::unique_ptr<TWindowsDarkBorder>& Instance()
{
    static std::unique_ptr<TWindowsDarkBorder> instance;
    return instance;
}

} // namespace

TWindowsDarkBorder::TWindowsDarkBorder(std::unique_ptr<IWindowAttributeSink> sink,
                                       std::function<int32_t()> buildNumber)
    : sink_(std::move(sink)), buildNumber_(std::move(buildNumber))
{
}

void TWindowsDarkBorder::Load()
{
    if (loaded_) return;
    loaded_ = true;
    available_ = sink_ && sink_->Load();
    if (available_) build_ = buildNumber_ ? buildNumber_() : 0;
}

void TWindowsDarkBorder::Apply(const void* window, bool dark)
{
    if (!dark && !loaded_) return;
    Load();
    if (!available_ || build_ < kFirstDarkBuild) return;
    if (build_ >= kCaptionColorBuild) {
        sink_->SetAttribute(window, kAttributeCaptionColor, dark ? kDarkCaptionColor : kDefaultCaptionColor);
        return;
    }
    sink_->SetAttribute(window, build_ < kDarkModeBuild ? kAttributeDarkOld : kAttributeDark, dark ? -1 : 0);
}

TWindowsDarkBorder& WindowsDarkBorder()
{
    std::unique_ptr<TWindowsDarkBorder>& instance = Instance();
    if (!instance)
        instance = std::make_unique<TWindowsDarkBorder>(std::make_unique<TNoWindowAttributes>(),
                                                        platform::WindowsBuildNumber);
    return *instance;
}

void SetWindowsDarkBorder(std::unique_ptr<TWindowsDarkBorder> border)
{
    Instance() = std::move(border);
}

} // namespace ov
