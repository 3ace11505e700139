#pragma once

#include "ui/Translate.h"

#include <QString>

#include <string_view>

namespace ov {

// A text in the language in use, for a Qt control.
inline QString TranslatedText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace ov
