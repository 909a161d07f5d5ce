#pragma once

#include <compare>
#include <concepts>
#include <memory>
#include <utility>

#include "QxBase/Util/Exception.h"

// A shared pointer that is never empty: made from a non-null pointer or not at all. Copies share
// the object; there is no move that could leave an empty pointer behind (a move copies).
// Compared and ordered by the address of the object, like std::shared_ptr.
template <class T>
class shared_ptr_nonnull {
public:
    // Throws Exception::Base for a null pointer.
    explicit shared_ptr_nonnull(std::shared_ptr<T> pointer) : pointer_(std::move(pointer))
    {
        if (!pointer_)
            QX_THROW(Exception::Base, "shared_ptr_nonnull made from a null pointer");
    }

    template <class U>
    requires std::convertible_to<U*, T*> shared_ptr_nonnull(
        const shared_ptr_nonnull<U>& other)  // NOLINT: converts like shared_ptr does
        : pointer_(other.shared())
    {
    }

    shared_ptr_nonnull(const shared_ptr_nonnull&) = default;
    shared_ptr_nonnull& operator=(const shared_ptr_nonnull&) = default;
    ~shared_ptr_nonnull() = default;

    T* get() const { return pointer_.get(); }
    T& operator*() const { return *pointer_; }
    T* operator->() const { return pointer_.get(); }
    const std::shared_ptr<T>& shared() const { return pointer_; }
    operator std::shared_ptr<T>() const { return pointer_; }  // NOLINT: a non-null pointer is a pointer

    friend bool operator==(const shared_ptr_nonnull& a, const shared_ptr_nonnull& b) { return a.get() == b.get(); }
    friend std::strong_ordering operator<=>(const shared_ptr_nonnull& a, const shared_ptr_nonnull& b)
    {
        return std::compare_three_way{}(a.get(), b.get());
    }

private:
    std::shared_ptr<T> pointer_;
};

template <class T, class... Args>
shared_ptr_nonnull<T> make_shared_nonnull(Args&&... arguments)
{
    return shared_ptr_nonnull<T>(std::make_shared<T>(std::forward<Args>(arguments)...));
}
