#pragma once

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace Util {

// What an operation that can fail in ordinary use returns: its value or its error. Asking a
// result for the side it does not hold is a programming error and throws std::logic_error.
template <typename T, typename E>
class Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<E>>,
                  "a result must tell its value from its error by type");

public:
    Result(const T& value) : state_(std::in_place_index<0>, value) {}
    Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(const E& error) : state_(std::in_place_index<1>, error) {}
    Result(E&& error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool IsOk() const { return state_.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    const T& Value() const& { return RequireValue(), std::get<0>(state_); }
    T& Value() & { return RequireValue(), std::get<0>(state_); }
    T&& Value() && { return RequireValue(), std::get<0>(std::move(state_)); }

    const E& Error() const& { return RequireError(), std::get<1>(state_); }
    E& Error() & { return RequireError(), std::get<1>(state_); }
    E&& Error() && { return RequireError(), std::get<1>(std::move(state_)); }

private:
    void RequireValue() const
    {
        if (!IsOk()) {
            throw std::logic_error("Value() of a result that holds an error");
        }
    }
    void RequireError() const
    {
        if (IsOk()) {
            throw std::logic_error("Error() of a result that holds a value");
        }
    }

    std::variant<T, E> state_;
};

// An empty success or an error; a default-made result is the success.
template <typename E>
class Result<void, E> {
public:
    Result() = default;
    Result(const E& error) : error_(error) {}
    Result(E&& error) : error_(std::move(error)) {}

    bool IsOk() const { return !error_.has_value(); }
    explicit operator bool() const { return IsOk(); }

    // Nothing to hand out; throws like the valued form when the result holds an error.
    void Value() const
    {
        if (!IsOk()) {
            throw std::logic_error("Value() of a result that holds an error");
        }
    }

    const E& Error() const& { return RequireError(), *error_; }
    E& Error() & { return RequireError(), *error_; }
    E&& Error() && { return RequireError(), std::move(*error_); }

private:
    void RequireError() const
    {
        if (IsOk()) {
            throw std::logic_error("Error() of a result that holds a value");
        }
    }

    std::optional<E> error_;
};

}  // namespace Util
