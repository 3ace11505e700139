/*
 * Turns the family tables into a map from script names to callable functions and resolves names
 * against it. Adding a family parses its forms and checks its names first, then moves the
 * functions into a deque and points the map's entries at them. The resolvers lower-case a script's
 * name and ask the registry in force, either an installed one or the program's, built on first
 * use. TBuiltinFunction::Call later consults the permission mask held here. Functions keep
 * pointers to their row and family, so the tables must outlive the registry.
 */
#include "script/BuiltinRegistry.h"

#include "vcl/EOrvetica.h"

#include <atomic>
#include <string>
#include <unordered_set>

namespace ov {

namespace {

constexpr std::string_view kTargetListPrefix = "targetlist.";
constexpr std::string_view kTelescopeListPrefix = "telescope.list.";
// No prefixed family name is shorter: the resolver stops before them.
constexpr size_t kShortestFamilyName = 6;

// The parts are views into text, and there is at least one: "n|nn" gives "n" and "nn", "|s" gives
// an empty part and "s". The empty part is what becomes the form without arguments.
std::vector<std::string_view> SplitBuiltinList(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool IsBuiltinNameChar(char c)
{
    // Upper case is left out because lookups use lower-cased names, so such an entry could never
    // be found.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '$' || c == '#';
}

void CheckName(std::string_view name, TBuiltinScope scope)
{
    const size_t shortest = scope == bsFamily ? kShortestFamilyName : 2;
    bool valid = name.size() >= shortest;
    for (const char c : name)
        valid = valid && IsBuiltinNameChar(c);
    if (!valid) throw EOrvetica("Invalid built-in function name: " + std::string(name));
}

// The forms of a row; an empty list with CheckForms false for "*".
void ParseForms(std::string_view forms, TBuiltinFunction& function)
{
    function.CheckForms = forms != "*";
    if (!function.CheckForms) return;
    for (const std::string_view alternative : SplitBuiltinList(forms, '|')) {
        TArgForm form;
        for (const char letter : alternative) {
            uint32_t code = 0, any = 0;
            switch (letter) {
            case 'u':
                code = acUndefined;
                break;
            case 'n':
                code = acNumber;
                break;
            case 's':
                code = acString;
                break;
            case 'a':
                code = acOther;
                break;
            case 'x':
                // Code 0 with mask 3 makes Accepts clear this argument's two bits before it
                // compares, so each kind matches.
                any = 3;
                break;
            default:
                throw EOrvetica("Invalid argument forms of built-in function: " + std::string(forms));
            }
            // Two bits an argument, the first argument highest: "sn" gives acString * 4 +
            // acNumber, and "xn" gives the mask 12. The order must match TFuncParams::Signature.
            form.Signature = form.Signature * 4 + code;
            form.AnyMask = form.AnyMask * 4 + any;
            ++form.Count;
        }
        if (form.Count > TFuncParams::kMaxArgs)
            throw EOrvetica("Invalid argument forms of built-in function: " + std::string(forms));
        function.Forms.push_back(form);
    }
}

std::string AsciiLowerName(std::u16string_view name, bool& ascii)
{
    std::string lower;
    lower.reserve(name.size());
    ascii = true;
    for (const char16_t c : name) {
        // The cast below keeps only the low byte, so U+0161 would turn into 'a'; callers must drop
        // the text when ascii is false.
        ascii = ascii && c < 128;
        lower += static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    return lower;
}

std::atomic<TBuiltinRegistry*> gInstalled{nullptr};

} // namespace

uint32_t& ScriptPermissions()
{
    static uint32_t permitted = kPermittedKinds;
    return permitted;
}

std::string_view PermissionSwitch(uint32_t capability)
{
    // Only the first missing kind in this order is named: network and shutdown together give
    // "--allow-net". The last switch is the fallback for whatever is left, so callers pass a
    // non-empty set of the three kinds.
    if (capability & bcPrograms) return "--allow-exec";
    if (capability & bcNetwork) return "--allow-net";
    return "--allow-shutdown";
}

void TBuiltinFunction::Refuse(TFuncParams& params, uint32_t refused) const
{
    const std::string_view names = Row->Names;
    params.Fail("Not permitted: " + std::string(names.substr(0, names.find('|'))) + " (" +
                std::string(PermissionSwitch(refused)) + ")");
}

TBuiltinRegistry::TBuiltinRegistry(std::span<const TBuiltinFamily* const> families)
{
    for (const TBuiltinFamily* family : families)
        Add(*family);
}

void TBuiltinRegistry::Add(const TBuiltinFamily& family)
{
    // Everything is checked before anything is kept.
    std::vector<TBuiltinFunction> functions;
    // Each name goes with its function's position within this family; the final addresses exist
    // only once the functions are in functions_.
    std::vector<std::pair<std::string, size_t>> names;
    std::unordered_set<std::string> seen;
    for (const TBuiltinRow& row : family.Rows) {
        TBuiltinFunction function;
        function.Row = &row;
        function.Family = &family;
        if (!row.Routine) throw EOrvetica("Built-in function without routine: " + std::string(row.Names));
        ParseForms(row.Forms, function);
        for (const std::string_view name : SplitBuiltinList(row.Names, '|')) {
            CheckName(name, family.Scope);
            std::string key(name);
            if (byName_.count(key) != 0 || !seen.insert(key).second)
                throw EOrvetica("Duplicated built-in function name: " + key);
            names.emplace_back(std::move(key), functions.size());
        }
        functions.push_back(std::move(function));
    }
    const size_t first = functions_.size();
    // A deque keeps its elements in place when it grows at the end, so the pointers stored below,
    // and those given out to scripts, survive later calls of Add.
    for (TBuiltinFunction& function : functions)
        functions_.push_back(std::move(function));
    for (auto& [name, index] : names)
        byName_.emplace(std::move(name), TEntry{&functions_[first + index], family.Scope});
}

const TBuiltinRegistry::TEntry* TBuiltinRegistry::Find(std::string_view name) const
{
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &it->second;
}

const TBuiltinFunction* TBuiltinRegistry::FindBasic(std::string_view name) const
{
    const TEntry* entry = Find(name);
    if (entry && entry->Scope == bsGeneric) return entry->Function;
    return FindApplication(name);
}

const TBuiltinFunction* TBuiltinRegistry::FindApplication(std::string_view name) const
{
    if (name.size() < 2) return nullptr;
    const TEntry* entry = Find(name);
    if (entry && entry->Scope == bsGeneral) return entry->Function;
    if (name.size() < kShortestFamilyName) return nullptr;
    if (entry && entry->Scope == bsFamily) return entry->Function;
    if (name.starts_with(kTargetListPrefix)) {
        // For example "targetlist.add" is tried as "telescope.list.add", and only when no
        // application function has the name itself.
        const std::string alias =
            std::string(kTelescopeListPrefix) + std::string(name.substr(kTargetListPrefix.size()));
        const TEntry* aliased = Find(alias);
        if (aliased && aliased->Scope == bsFamily) return aliased->Function;
    }
    return nullptr;
}

TBuiltinRegistry& ScriptBuiltins()
{
    // An installed registry is returned without building the program's, which is made on the first
    // call that needs it.
    if (TBuiltinRegistry* installed = gInstalled.load()) return *installed;
    static TBuiltinRegistry program(ProgramBuiltinFamilies());
    return program;
}

void SetScriptBuiltins(TBuiltinRegistry* registry)
{
    gInstalled.store(registry);
}

const TBuiltinFunction* ResolveBasicFunction(std::u16string_view name)
{
    if (name.size() < 2) return nullptr;
    bool ascii = false;
    const std::string lower = AsciiLowerName(name, ascii);
    return ascii ? ScriptBuiltins().FindBasic(lower) : nullptr;
}

const TBuiltinFunction* ResolveApplicationFunction(std::u16string_view name)
{
    if (name.size() < 2) return nullptr;
    bool ascii = false;
    const std::string lower = AsciiLowerName(name, ascii);
    return ascii ? ScriptBuiltins().FindApplication(lower) : nullptr;
}

} // namespace ov
