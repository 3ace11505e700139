#pragma once

#include "ui/LanguageFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Every text the program shows in English passes through Translate. The
// language in use is process-wide; looking up is safe from any thread, also
// while another thread switches the language (a lookup finishes with the
// table it started with). Texts meant to be translated across several lines
// break them with CR LF, the line break the language files give.

// Text in the language in use; Text itself when no language is loaded or the
// language has no translation for it. While missing texts are collected and a
// language is loaded, a text without a translation is recorded.
std::string Translate(std::string_view text);
// The same, into Out.
void TranslateTo(std::string_view text, std::string& out);
// The same for a zero-terminated buffer (none: the empty text).
void TranslateBuffer(const char* text, std::string& out);

// Each text translated, joined with ", ".
std::string TranslateJoin2(std::string_view a, std::string_view b);
std::string TranslateJoin3(std::string_view a, std::string_view b, std::string_view c);
std::string TranslateJoin4(std::string_view a, std::string_view b, std::string_view c, std::string_view d);
std::string TranslateJoin5(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                           std::string_view e);

// Makes Language the language in use (none: back to English).
void SetLanguage(std::shared_ptr<const TLanguageFile> language);
// Reads the language file FileName and makes it the language in use. A file
// that cannot be read leaves the language as it was; false then.
bool LoadLanguageFile(const std::string& fileName);

// Start-up: loads the language file of Code from Folder (see
// FindLanguageFile) and, when Arguments (the program's parameters, without
// its own name) are exactly "lang", switches the collection of missing texts
// on. False, with nothing changed, when there is no such file or the code is
// refused: the program then stays in English and collects nothing.
bool StartLanguage(const std::string& folder, std::string_view code,
                   const std::vector<std::string>& arguments);

// Forms translate their texts when created only when the language in use has
// more than one line.
bool FormsNeedTranslation();

} // namespace ov
