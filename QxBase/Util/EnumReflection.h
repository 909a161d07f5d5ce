#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "QxBase/Util/String.h"

// Reflected enums: an enum declared once as a list of enumerators, whose value names are cut from
// the text of that list, so names and values can never disagree.
//
//     namespace OperationChain {
//     QX_REFLECTED_ENUM(ExecutorKind, uint32_t, IMMEDIATE, DEFERRED)
//     }
//     EnumReflection<OperationChain::ExecutorKind>::NameOf(OperationChain::ExecutorKind::DEFERRED);
//
// The macro is used at namespace scope. It declares `enum class Name : Underlying { ... }` exactly
// as listed (no trailing comma after the last enumerator), and beside it the enum's tables, which
// EnumReflection<Name> finds by argument-dependent lookup. Initializers may name earlier
// enumerators of the same enum unqualified ('B = A + 1') or outside constants
// ('FlexStart = YGJustifyFlexStart').

// Non-template part shared by every reflected enum.
class EnumReflectionBase {
public:
    // Points nameTable[i] at enumerator i's name inside nameStorage (every raw text followed by ',')
    // and cuts each name in place with a NUL at its first '=', blank, tab or line feed. Writes the
    // same bytes every time and allocates nothing, so it is safe to run while the library loads.
    // [any-thread] Callers guard it with the enum's built flag.
    static void BuildNameTable(const char* const* rawTexts, const char** nameTable, char* nameStorage,
                               std::size_t count);

    // Whether text (length bytes) is the name of the enumerator declared as rawText, ignoring the
    // case of ASCII letters; the whole text must match.
    static bool NameMatches(const char* rawText, const char* text, std::size_t length);

    // Process-wide build guard of one enum's name table; constant-initialized, so it is valid
    // before any static initializer runs.
    struct BuildState {
        std::atomic<bool> built{false};
        std::once_flag once;
    };

    // [any-thread] Builds a table once under its state: the first caller builds, concurrent callers
    // wait for it, later ones only read the flag.
    static void EnsureBuilt(BuildState& state, const char* const* rawTexts, const char** nameTable, char* nameStorage,
                            std::size_t count);
};

namespace EnumReflectionDetail {

// Turns one enumerator declaration ('A' or 'A = expr') into its value: the cast binds to the
// enumerator, and the assignment swallows the initializer, whose effect is already in the value.
template <class E>
struct ValueCapture {
    E value;
    constexpr explicit ValueCapture(std::underlying_type_t<E> v) : value(static_cast<E>(v)) {}
    template <class T>
    constexpr ValueCapture operator=(const T&) const
    {
        return *this;
    }
    constexpr operator E() const { return value; }
};

}  // namespace EnumReflectionDetail

// Found by argument-dependent lookup in the enum's own namespace, declared by QX_REFLECTED_ENUM.
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E e)
{
    QxReflectedEnumTables(e);
};

template <class E>
class EnumReflection : public EnumReflectionBase {
    using Tables = decltype(QxReflectedEnumTables(std::declval<E>()));

public:
    // [any-thread]
    static constexpr std::size_t Count() { return Tables::count; }

    // [any-thread] The enumerators' values in declaration order.
    static std::span<const E> Values() { return {Tables::QxShadow::qxValues, Tables::count}; }

    // [any-thread] The enumerators' declaration texts as written ('FlexStart = YGJustifyFlexStart').
    static std::span<const char* const> RawTexts() { return {Tables::rawTexts, Tables::count}; }

    // [any-thread] The enum's own name, as declared ('ExecutorKind').
    static const char* TypeName() { return Tables::typeName; }

    // [any-thread] Builds the name table when no static initializer has done so yet.
    static void EnsureBuilt()
    {
        EnumReflectionBase::EnsureBuilt(Tables::state, Tables::rawTexts, Tables::names, Tables::storage, Tables::count);
    }

    // [any-thread] The trimmed names in declaration order.
    static std::span<const char* const> Names()
    {
        EnsureBuilt();
        return {Tables::names, Tables::count};
    }

    // [any-thread] The name of the first enumerator declared with this value; null when none has it.
    static String NameOf(E value)
    {
        EnsureBuilt();
        for (std::size_t i = 0; i < Tables::count; ++i) {
            if (Tables::QxShadow::qxValues[i] == value)
                return String(Tables::names[i]);
        }
        return String();
    }

    // [any-thread] The enumerator with this value; a value that none has throws
    // std::runtime_error "<TypeName>::_from_integral: invalid argument", the message stored states
    // and callers already report.
    static E _from_integral(std::int64_t value)
    {
        for (std::size_t i = 0; i < Tables::count; ++i) {
            if (static_cast<std::int64_t>(Tables::QxShadow::qxValues[i]) == value)
                return Tables::QxShadow::qxValues[i];
        }
        throw std::runtime_error(std::string(Tables::typeName) + "::_from_integral: invalid argument");
    }

    // [any-thread] The first enumerator whose name is the whole text, ASCII case ignored.
    static std::optional<E> FromName(const String& text)
    {
        for (std::size_t i = 0; i < Tables::count; ++i) {
            if (NameMatches(Tables::rawTexts[i], text.CString(), text.Length())) {
                return Tables::QxShadow::qxValues[i];
            }
        }
        return std::nullopt;
    }
};

// --- Preprocessor machinery of QX_REFLECTED_ENUM -------------------------------------------------

// Rescans enough times for several hundred enumerators.
#define QX_PP_PARENS ()
#define QX_PP_EXPAND(...) QX_PP_EXPAND4(QX_PP_EXPAND4(QX_PP_EXPAND4(QX_PP_EXPAND4(__VA_ARGS__))))
#define QX_PP_EXPAND4(...) QX_PP_EXPAND3(QX_PP_EXPAND3(QX_PP_EXPAND3(QX_PP_EXPAND3(__VA_ARGS__))))
#define QX_PP_EXPAND3(...) QX_PP_EXPAND2(QX_PP_EXPAND2(QX_PP_EXPAND2(QX_PP_EXPAND2(__VA_ARGS__))))
#define QX_PP_EXPAND2(...) QX_PP_EXPAND1(QX_PP_EXPAND1(QX_PP_EXPAND1(QX_PP_EXPAND1(__VA_ARGS__))))
#define QX_PP_EXPAND1(...) __VA_ARGS__

// QX_PP_FOR_EACH(m, data, a, b, c) -> m(data, a) m(data, b) m(data, c)
#define QX_PP_FOR_EACH(macro, data, ...) __VA_OPT__(QX_PP_EXPAND(QX_PP_FOR_EACH_HELPER(macro, data, __VA_ARGS__)))
#define QX_PP_FOR_EACH_HELPER(macro, data, first, ...) \
    macro(data, first) __VA_OPT__(QX_PP_FOR_EACH_AGAIN QX_PP_PARENS(macro, data, __VA_ARGS__))
#define QX_PP_FOR_EACH_AGAIN() QX_PP_FOR_EACH_HELPER

#define QX_ENUM_RAW_TEXT(data, enumerator) #enumerator,
#define QX_ENUM_STORAGE_TEXT(data, enumerator) #enumerator ","
#define QX_ENUM_VALUE(E, enumerator) (::EnumReflectionDetail::ValueCapture<E>)enumerator,

// The tables live in a struct beside the enum. Its nested QxShadow repeats the enumerator list as an
// unscoped enum, so that initializers naming earlier enumerators evaluate there exactly as in the
// real enum, and the values are read from it. The name storage and table are writable and
// constant-initialized; every unit that sees the declaration builds the names at load through its
// own initializer, and the built flag lets only the first of them do the work.
#define QX_REFLECTED_ENUM(Name, Underlying, ...)                                                      \
    enum class Name : Underlying { __VA_ARGS__ };                                                     \
    struct QxReflectedEnum_##Name {                                                                   \
        struct QxShadow {                                                                             \
            enum : Underlying { __VA_ARGS__ };                                                        \
            static constexpr Name qxValues[] = {QX_PP_FOR_EACH(QX_ENUM_VALUE, Name, __VA_ARGS__)};    \
        };                                                                                            \
        static constexpr const char* rawTexts[] = {QX_PP_FOR_EACH(QX_ENUM_RAW_TEXT, ~, __VA_ARGS__)}; \
        static constexpr std::size_t count = std::size(rawTexts);                                     \
        static constexpr const char* typeName = #Name;                                                \
        static inline char storage[] = QX_PP_FOR_EACH(QX_ENUM_STORAGE_TEXT, ~, __VA_ARGS__);          \
        static inline const char* names[count] = {};                                                  \
        static inline ::EnumReflectionBase::BuildState state;                                         \
    };                                                                                                \
    QxReflectedEnum_##Name QxReflectedEnumTables(Name);                                               \
    [[maybe_unused]] static const bool qxReflectedEnumBuiltAtLoad_##Name =                            \
        (::EnumReflection<Name>::EnsureBuilt(), true);
