#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ov {

// How an options class describes its fields to the options file.
//
// Each class lists its fields once, in declaration order, as rows
// FIELD(type, Name, default) of a list macro. The list declares the public
// members with their defaults (OV_OPTIONS_MEMBER) and builds the table that
// the generic reader and writer walk (OV_DEFINE_OPTIONS_FIELDS), so a new row
// is a new key of the file with no other code.
//
// A class header defines its list, OV_RAW_OPTIONS_FIELDS(FIELD) with rows
// such as FIELD(int32_t, DimX, 640), and declares in the class
//
//   static constexpr std::string_view ClassName = "TRawOptions";
//   OV_RAW_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)
//   static std::span<const TOptionsField<TRawOptions>> Fields();
//
// and its .cpp holds OV_DEFINE_OPTIONS_FIELDS(TRawOptions, OV_RAW_OPTIONS_FIELDS)
// (TRawOptions.h is a short example). A new class is stored in the options
// file once TOVOptions has a member of it and a row in its section table.
//
// The type of a row gives the field's kind: int32_t, double, bool, std::string
// (UTF-8 text) or an enumeration that has value names (TOptionEnumNames).

enum class TOptionKind
{
    Integer,
    Double,
    Boolean,
    Enumeration,
    Text
};

// The value names of an enumeration that options store, in the order of the
// values (which run from 0). Specialise with a member
// `static constexpr std::array<std::string_view, N> Names`.
template <class E> struct TOptionEnumNames;

// The names and values of the two enumerations of the options classes.
enum class TOutsideMode
{
    omConstant,
    omBackground
};
enum class TMinorPlanetName
{
    mpnCode,
    mpnName,
    mpnCodeName
};

template <> struct TOptionEnumNames<TOutsideMode>
{
    static constexpr std::array<std::string_view, 2> Names{"omConstant", "omBackground"};
};
template <> struct TOptionEnumNames<TMinorPlanetName>
{
    static constexpr std::array<std::string_view, 3> Names{"mpnCode", "mpnName", "mpnCodeName"};
};

template <class V>
concept OptionEnumeration = std::is_enum_v<V> && requires
{
    TOptionEnumNames<V>::Names;
};

template <class V>
concept OptionValue = std::same_as<V, int32_t> || std::same_as<V, double> || std::same_as<V, bool> ||
    std::same_as<V, std::string> || OptionEnumeration<V>;

// Value texts of the options file. Numbers never depend on the C locale.
// Integers in decimal; doubles as vcl::FloatToStr ("." and at most 15
// significant digits); Booleans "True" or "False"; enumerations by value name;
// texts unchanged.
std::string OptionValueText(int32_t value);
std::string OptionValueText(double value);
std::string OptionValueText(bool value);
inline std::string OptionValueText(const std::string& value)
{
    return value;
}

// Reads a value text; false, with Value unchanged, when the text does not
// convert. Integers: decimal, optional "-", within 32 bits. Doubles: "." as the
// separator, an exponent allowed ("1,5" does not convert). Booleans and
// enumerations: a value name in any case. Texts: any text, the empty one too.
bool ParseOptionValue(std::string_view text, int32_t& value);
bool ParseOptionValue(std::string_view text, double& value);
bool ParseOptionValue(std::string_view text, bool& value);
bool ParseOptionValue(std::string_view text, std::string& value);

// The one-line form in which an option holds a text of several lines: the
// lines joined with CR LF (none after the last) and passed through
// EncodeLineBreaks.
std::string EncodedLines(std::initializer_list<std::string_view> lines);

// The index of Text among Names, compared without regard to ASCII case; -1
// when it is none of them.
int32_t FindOptionName(std::span<const std::string_view> names, std::string_view text);

template <OptionEnumeration E> std::string OptionValueText(E value)
{
    const auto& names = TOptionEnumNames<E>::Names;
    const auto index = static_cast<size_t>(value);
    return index < names.size() ? std::string(names[index]) : std::string();
}

template <OptionEnumeration E> bool ParseOptionValue(std::string_view text, E& value)
{
    const int32_t index = FindOptionName(TOptionEnumNames<E>::Names, text);
    if (index < 0) return false;
    value = static_cast<E>(index);
    return true;
}

// One field of an options class T as the options file sees it.
template <class T> struct TOptionsField
{
    std::string_view Name;
    TOptionKind Kind;
    // The value names of an enumeration field; empty for the other kinds.
    std::span<const std::string_view> Names;
    std::string (*Text)(const T& object);
    // Sets the field from a value text; false, with the field unchanged, when
    // the text does not convert.
    bool (*Read)(T& object, std::string_view text);
};

// A class that describes its fields as above.
template <class T>
concept OptionsClass = requires
{
    {
        T::ClassName
        } -> std::convertible_to<std::string_view>;
    {
        T::Fields()
        } -> std::convertible_to<std::span<const TOptionsField<T>>>;
};

namespace detail {

template <class M> struct TMemberOf;
template <class C, class V> struct TMemberOf<V C::*>
{
    using Class = C;
    using Value = V;
};

template <class V> constexpr TOptionKind KindOf()
{
    if constexpr (std::same_as<V, int32_t>)
        return TOptionKind::Integer;
    else if constexpr (std::same_as<V, double>)
        return TOptionKind::Double;
    else if constexpr (std::same_as<V, bool>)
        return TOptionKind::Boolean;
    else if constexpr (std::same_as<V, std::string>)
        return TOptionKind::Text;
    else
        return TOptionKind::Enumeration;
}

template <class V> constexpr std::span<const std::string_view> NamesOf()
{
    if constexpr (OptionEnumeration<V>)
        return TOptionEnumNames<V>::Names;
    else
        return {};
}

} // namespace detail

// The table row of the member Member, stored under Name.
template <auto Member> constexpr auto OptionsField(std::string_view name)
{
    using Class = typename detail::TMemberOf<decltype(Member)>::Class;
    using Value = typename detail::TMemberOf<decltype(Member)>::Value;
    static_assert(OptionValue<Value>,
                  "an options field is int32_t, double, bool, std::string or a named enum");
    return TOptionsField<Class>{
        name,
        detail::KindOf<Value>(),
        detail::NamesOf<Value>(),
        [](const Class& object) -> std::string { return OptionValueText(object.*Member); },
        [](Class& object, std::string_view text) { return ParseOptionValue(text, object.*Member); },
    };
}

} // namespace ov

// A row of a field list as a public member with its default.
#define OV_OPTIONS_MEMBER(Type, Name, Default) Type Name = Default;

// A row of a field list as a row of the class's field table.
#define OV_OPTIONS_TABLE_ROW(Type, Name, Default) ::ov::OptionsField<&Self::Name>(#Name),

// Defines Class::Fields() from the field list macro List.
#define OV_DEFINE_OPTIONS_FIELDS(Class, List)                                                                \
    std::span<const ::ov::TOptionsField<Class>> Class::Fields()                                              \
    {                                                                                                        \
        using Self = Class;                                                                                  \
        static constexpr ::ov::TOptionsField<Class> fields[] = {List(OV_OPTIONS_TABLE_ROW)};                 \
        return fields;                                                                                       \
    }
