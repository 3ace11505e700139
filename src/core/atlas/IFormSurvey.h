#pragma once

#include "vcl/WindowFamily.h"

#include <functional>

namespace ov {

// The survey download window ("Survey download") as the command layer
// reaches it: one instance, made on first use and kept; it registers itself
// with SetFormSurvey while it lives.
class IFormSurvey
{
public:
    virtual ~IFormSurvey() = default;
    virtual void Show() = 0;
};

inline IFormSurvey* FormSurvey()
{
    return vcl::WindowSlot<IFormSurvey>();
}
inline void SetFormSurvey(IFormSurvey* window)
{
    vcl::WindowSlot<IFormSurvey>() = window;
}

// Makes the survey window (which registers itself); the window's unit
// installs it. Empty without one: the command then does nothing.
inline std::function<void()>& FormSurveyMaker()
{
    static std::function<void()> maker;
    return maker;
}

} // namespace ov
