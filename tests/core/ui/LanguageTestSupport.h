#pragma once

#include "ui/LanguageFile.h"
#include "ui/MissingTexts.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test {

// A test that starts and ends in English with no missing texts collected.
class LanguageTest : public ::testing::Test
{
protected:
    LanguageTest() { Clear(); }
    ~LanguageTest() override { Clear(); }

    // Makes the language of these file lines the one in use.
    static void UseLines(const std::vector<std::string>& lines)
    {
        SetLanguage(std::make_shared<const TLanguageFile>(lines));
    }

private:
    static void Clear()
    {
        SetLanguage(nullptr);
        GlobalMissingTexts.Reset();
    }
};

} // namespace ov::test
