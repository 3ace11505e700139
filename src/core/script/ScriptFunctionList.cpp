/*
 * Turns the registry of built-ins into an HTML section with a heading and a table for each family
 * and a table row for each registry row. A row's names and argument forms are strings split at
 * "|"; the names are joined with commas, and each form is written as a call of the first name.
 * Names and forms are collected as plain text and escaped once, when they are added to the page,
 * so the helpers that build them must not escape anything.
 */
#include "script/ScriptFunctionList.h"

#include "script/BuiltinRegistry.h"

namespace ov {

namespace script_function_list {

std::string_view KindWord(char kind)
{
    switch (kind) {
    case 'n':
        return "number";
    case 's':
        return "text";
    case 'a':
        return "array";
    case 'u':
        return "undefined";
    default:
        return "any";
    }
}

// The parts of Text between the "|" separators, empty parts included.
template <class F> void ForEachPart(std::string_view text, F&& visit)
{
    // The part is visited before the end test, so an empty text still gives one empty part; a row
    // with empty Forms is therefore listed as a call with "()". "n||nn" gives "n", "" and "nn".
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        visit(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return;
        start = bar + 1;
    }
}

void AppendEscaped(std::string& html, std::string_view text)
{
    for (const char c : text) {
        if (c == '<')
            html += "&lt;";
        else if (c == '>')
            html += "&gt;";
        else if (c == '&')
            html += "&amp;";
        else
            html += c;
    }
}

} // namespace script_function_list

std::string DescribeArgumentForm(std::string_view form)
{
    if (form == "*") return "(…)";
    std::string text = "(";
    for (size_t i = 0; i < form.size(); ++i) {
        if (i > 0) text += ", ";
        text += script_function_list::KindWord(form[i]);
    }
    return text + ")";
}

std::string BuiltinFunctionsHtml()
{
    using namespace script_function_list;
    std::string html =
        "<h2>Every built-in function</h2>\n<p>The argument lists each function accepts; a call "
        "with any other list stops with \"Wrong function parameters\". (…) means the "
        "function checks its arguments itself.</p>\n";
    for (const TBuiltinFamily* family : ProgramBuiltinFamilies()) {
        html += "<h3>";
        AppendEscaped(html, family->Name);
        html += "</h3>\n<table>\n";
        for (const TBuiltinRow& row : family->Rows) {
            std::string names;
            std::string first;
            ForEachPart(row.Names, [&](std::string_view name) {
                // Aliases appear in the name column, while the calls use the first non-empty name.
                if (first.empty()) first = name;
                if (!names.empty()) names += ", ";
                names += name;
            });
            std::string forms;
            ForEachPart(row.Forms, [&](std::string_view form) {
                if (!forms.empty()) forms += " or ";
                // For a first name f, the forms "n|nn" become "f(number) or f(number, number)".
                forms += first + DescribeArgumentForm(form);
            });
            html += "<tr><th><code>";
            AppendEscaped(html, names);
            html += "</code></th><td><code>";
            AppendEscaped(html, forms);
            html += "</code></td></tr>\n";
        }
        html += "</table>\n";
    }
    return html;
}

} // namespace ov
