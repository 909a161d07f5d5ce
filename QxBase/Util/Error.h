#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"

namespace Util {

// The interface of every error a result can carry. The message keeps its placeholders; the
// readable text is built only when someone asks for the description.
class Error {
public:
    // Borrowed from the error and valid while it lives; data() is null when there is no argument.
    using ArgumentList = std::span<const String>;

    virtual ~Error() = default;

    // [any-thread] "File" for file errors.
    virtual String Domain() const = 0;
    // [any-thread] Meaningful within the domain only.
    virtual int32_t Code() const = 0;
    // [any-thread] May hold placeholders "%0".."%9".
    virtual String Message() const = 0;
    // [any-thread] The texts that fill the placeholders, in the order they were added.
    virtual ArgumentList Arguments() const = 0;
    // [any-thread] The message with the arguments substituted; domain and code are not part of it.
    virtual String Description() const = 0;

protected:
    Error() = default;
    Error(const Error&) = default;
    Error(Error&&) = default;
    Error& operator=(const Error&) = default;
    Error& operator=(Error&&) = default;
};

// The one implementation shared by every concrete error type.
class BasicErrorBase : public Error {
public:
    String Domain() const override { return domain_; }
    int32_t Code() const override { return code_; }
    String Message() const override { return message_; }
    ArgumentList Arguments() const override;
    String Description() const override;

    // Appends the decimal text of the value; returns this error so that calls chain.
    BasicErrorBase& AddArgument(uint32_t value);
    BasicErrorBase& AddArgument(uint64_t value);

protected:
    BasicErrorBase(String domain, int32_t code, String message);

private:
    String domain_;
    int32_t code_ = 0;
    String message_;
    std::vector<String> arguments_;
};

// Direct base of every concrete error type T, so that each is a type of its own; chaining
// AddArgument keeps T, so a chained expression can be returned as a T.
template <typename T>
class BasicError : public BasicErrorBase {
public:
    T& AddArgument(uint32_t value) { return Self(BasicErrorBase::AddArgument(value)); }
    T& AddArgument(uint64_t value) { return Self(BasicErrorBase::AddArgument(value)); }

protected:
    using BasicErrorBase::BasicErrorBase;

private:
    static T& Self(BasicErrorBase& base) { return static_cast<T&>(base); }
};

// Exactly one error out of several domains, seen through the one interface.
template <typename... E>
class ErrorVariant : public Error {
    static_assert(sizeof...(E) > 0, "an error variant needs at least one alternative");
    static_assert((std::derived_from<E, Error> && ...), "every alternative must be an error type");

public:
    using Alternatives = std::variant<E...>;

    ErrorVariant(const Alternatives& error) : error_(error) {}
    ErrorVariant(Alternatives&& error) : error_(std::move(error)) {}

    template <typename T>
    requires(std::same_as<std::remove_cvref_t<T>, E> || ...) ErrorVariant(T&& error) : error_(std::forward<T>(error)) {}

    String Domain() const override { return Held().Domain(); }
    int32_t Code() const override { return Held().Code(); }
    String Message() const override { return Held().Message(); }
    ArgumentList Arguments() const override { return Held().Arguments(); }
    String Description() const override { return Held().Description(); }

    // For callers that act on the concrete kind of error.
    const Alternatives& Variant() const { return error_; }

private:
    const Error& Held() const
    {
        return std::visit([](const auto& error) -> const Error& { return error; }, error_);
    }

    Alternatives error_;
};

}  // namespace Util
