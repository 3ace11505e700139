#include "ui/Translate.h"

#include "ui/MissingTexts.h"

#include <mutex>

namespace ov {

namespace {

std::mutex languageMutex;
std::shared_ptr<const TLanguageFile> languageInUse;

std::shared_ptr<const TLanguageFile> CurrentLanguage()
{
    const std::lock_guard lock(languageMutex);
    return languageInUse;
}

std::string TranslateJoin(std::initializer_list<std::string_view> texts)
{
    std::string joined;
    bool first = true;
    for (const std::string_view text : texts) {
        if (!first) joined += ", ";
        joined += Translate(text);
        first = false;
    }
    return joined;
}

} // namespace

std::string Translate(std::string_view text)
{
    const std::shared_ptr<const TLanguageFile> language = CurrentLanguage();
    // Without a language nothing is recorded, whatever the collection switch says.
    if (!language || language->LineCount() == 0) return std::string(text);
    TTranslation translation = language->Lookup(text);
    if (!translation.Found) AddMissingText(text);
    return std::move(translation.Text);
}

void TranslateTo(std::string_view text, std::string& out)
{
    out = Translate(text);
}

void TranslateBuffer(const char* text, std::string& out)
{
    out = Translate(text ? std::string_view(text) : std::string_view());
}

std::string TranslateJoin2(std::string_view a, std::string_view b)
{
    return TranslateJoin({a, b});
}

std::string TranslateJoin3(std::string_view a, std::string_view b, std::string_view c)
{
    return TranslateJoin({a, b, c});
}

std::string TranslateJoin4(std::string_view a, std::string_view b, std::string_view c, std::string_view d)
{
    return TranslateJoin({a, b, c, d});
}

std::string TranslateJoin5(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                           std::string_view e)
{
    return TranslateJoin({a, b, c, d, e});
}

void SetLanguage(std::shared_ptr<const TLanguageFile> language)
{
    const std::lock_guard lock(languageMutex);
    languageInUse = std::move(language);
}

bool LoadLanguageFile(const std::string& fileName)
{
    std::optional<TLanguageFile> language = TLanguageFile::Load(fileName);
    if (!language) return false;
    SetLanguage(std::make_shared<const TLanguageFile>(std::move(*language)));
    return true;
}

bool StartLanguage(const std::string& folder, std::string_view code,
                   const std::vector<std::string>& arguments)
{
    const std::string fileName = FindLanguageFile(folder, code);
    if (fileName.empty() || !LoadLanguageFile(fileName)) return false;
    if (arguments.size() == 1 && arguments[0] == "lang") EnableMissingTexts();
    return true;
}

bool FormsNeedTranslation()
{
    const std::shared_ptr<const TLanguageFile> language = CurrentLanguage();
    return language && language->LineCount() > 1;
}

} // namespace ov
