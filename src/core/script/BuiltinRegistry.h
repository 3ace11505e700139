#pragma once

#include "script/TFuncParams.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ov {

// A check a family runs before its routine, such as "the camera is
// connected": false (with ErrorText set) refuses the call.
using TBuiltinGuard = bool (*)(TFuncParams& params);

// What a built-in function reaches besides its arguments, so that callers can
// tell, for example, which functions a run without windows must not offer.
enum TBuiltinCapability : uint32_t
{
    bcNone = 0,
    bcDialog = 1 << 0,   // shows a box or dialog (modal; messages are processed)
    bcFiles = 1 << 1,    // reads or writes files and folders
    bcImage = 1 << 2,    // works on image documents
    bcDevice = 1 << 3,   // drives a device of the observatory
    bcExternal = 1 << 4, // reaches other programs, the network or the system
    // The kinds a run must be permitted (ScriptPermissions): a refused call
    // stops the script with "Not permitted: " + the name and the switch.
    bcPrograms = 1 << 5, // starts another program
    bcNetwork = 1 << 6,  // sends to the network
    bcShutdown = 1 << 7, // ends the session or switches the computer off
};

inline constexpr uint32_t kPermittedKinds = bcPrograms | bcNetwork | bcShutdown;

// The kinds of function the running program permits: all three in the
// program with windows, none in a headless run unless its switches allow
// them (--allow-exec, --allow-net, --allow-shutdown).
uint32_t& ScriptPermissions();
// The switch that permits Capability ("--allow-exec").
std::string_view PermissionSwitch(uint32_t capability);

// One row of a family's table: one routine under one or more names.
//
//   {"left$|left", FnLeft, "sn"},
//   {"instr", FnInstr, "ss|nss", nullptr, bcNone, true},
//   {"camera.start", FnCameraStart, "n|nn", RequireCamera, bcDevice},
//
// Names: the name and its aliases, lower case, separated by "|"; each at least
// 2 characters, and at least 6 in a prefixed family ("camera.").
// Forms: the accepted argument lists separated by "|", one letter an argument:
// n number or boolean, s string, a array, u undefined, x any kind; "" (or an
// empty alternative) accepts a call without arguments; "*" leaves every check
// to the routine. Any other call fails with "Wrong function parameters"
// before the routine runs.
// Guard: run after the forms, before the routine (may be null).
// KeepRunning: the run slice goes on after the call (quick functions without
// side effects); otherwise the machine lets the window process messages.
struct TBuiltinRow
{
    std::string_view Names;
    TNativeFunction Routine = nullptr;
    std::string_view Forms = "*";
    TBuiltinGuard Guard = nullptr;
    uint32_t Capabilities = bcNone;
    bool KeepRunning = false;
};

// Where name resolution looks for a family's names.
enum TBuiltinScope : uint8_t
{
    bsGeneric, // the generic functions, found first by ResolveBasicFunction
    bsGeneral, // application names without a prefix (may be short: "jd")
    bsFamily,  // application names with a family prefix ("camera.", "image.stars.")
};

// A table of built-in functions, one per file, listed once in
// ProgramBuiltinFamilies:
//
//   // ScriptStringFunctions.cpp
//   namespace { const TBuiltinRow kRows[] = { {"left$|left", FnLeft, "sn"}, ... }; }
//   const TBuiltinFamily kGenericStringFunctions{"strings", bsGeneric, kRows};
struct TBuiltinFamily
{
    std::string_view Name;
    TBuiltinScope Scope = bsFamily;
    std::span<const TBuiltinRow> Rows;
};

// One accepted argument list of a row.
struct TArgForm
{
    int32_t Count = 0;
    uint32_t Signature = 0; // the kinds, as TFuncParams::Signature
    uint32_t AnyMask = 0;   // the bits of arguments of any kind
};

// A registered row: what a script's function value (TVariable::Routine)
// refers to and what the machine calls.
struct TBuiltinFunction
{
    const TBuiltinRow* Row = nullptr;
    const TBuiltinFamily* Family = nullptr;
    std::vector<TArgForm> Forms; // empty: the routine checks
    bool CheckForms = false;

    bool Accepts(const TFuncParams& params) const
    {
        if (!CheckForms) return true;
        for (const TArgForm& form : Forms)
            if (form.Count == params.ArgCount && (params.Signature & ~form.AnyMask) == form.Signature)
                return true;
        return false;
    }
    // Checks the forms and the permissions, runs the guard and the routine, and lets the slice go
    // on for a KeepRunning row. The machine reads the result from Params. Inline: the machine
    // makes a call for every built-in a script reads, and most of them are quick.
    void Call(TFuncParams& params) const
    {
        if (!Accepts(params)) return;
        if (const uint32_t kinds = Row->Capabilities & kPermittedKinds; kinds != 0)
            if (const uint32_t refused = kinds & ~ScriptPermissions()) {
                Refuse(params, refused);
                return;
            }
        if (Row->Guard && !Row->Guard(params)) return;
        Row->Routine(params);
        if (Row->KeepRunning) params.KeepRunning = true;
    }

private:
    // Fails the call with "Not permitted: " + the name and the switch.
    void Refuse(TFuncParams& params, uint32_t refused) const;
};

// The built-in functions by name. Families are added whole; a name shorter
// than 2 characters (6 in a prefixed family), a name that is not lower-case
// ASCII, a row without routine, a malformed form or a name registered before
// is refused with EOrvetica, and nothing of that family is kept.
class TBuiltinRegistry
{
public:
    TBuiltinRegistry() = default;
    explicit TBuiltinRegistry(std::span<const TBuiltinFamily* const> families);
    TBuiltinRegistry(const TBuiltinRegistry&) = delete;
    TBuiltinRegistry& operator=(const TBuiltinRegistry&) = delete;

    void Add(const TBuiltinFamily& family);

    // The lookups of ResolveBasicFunction and ResolveApplicationFunction on a
    // lower-case name.
    const TBuiltinFunction* FindBasic(std::string_view name) const;
    const TBuiltinFunction* FindApplication(std::string_view name) const;

    // Every registered name.
    size_t NameCount() const { return byName_.size(); }

private:
    struct TEntry
    {
        const TBuiltinFunction* Function;
        TBuiltinScope Scope;
    };

    const TEntry* Find(std::string_view name) const;

    std::deque<TBuiltinFunction> functions_;
    std::unordered_map<std::string, TEntry> byName_;
};

// The program's families (a list kept in BuiltinFamilies.cpp).
std::span<const TBuiltinFamily* const> ProgramBuiltinFamilies();

// The registry the compiler binds names with: the program's families, unless
// tests installed another (nullptr puts the program's back). The installed
// registry must outlive every script compiled with it.
TBuiltinRegistry& ScriptBuiltins();
void SetScriptBuiltins(TBuiltinRegistry* registry);

// The function of a script name: names shorter than 2 characters never
// resolve; ASCII letters match in any case; the generic names first, then
// ResolveApplicationFunction.
const TBuiltinFunction* ResolveBasicFunction(std::u16string_view name);
// The application functions only: the general names; a shorter name than 6
// characters stops there; then the families; last, a name beginning with
// "targetlist." is looked up as "telescope.list." + the rest.
const TBuiltinFunction* ResolveApplicationFunction(std::u16string_view name);

} // namespace ov
