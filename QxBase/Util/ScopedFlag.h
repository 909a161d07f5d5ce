#pragma once

#include <atomic>
#include <type_traits>

namespace Util {

// Gives a flag a value for a scope and sets it again when the scope ends, however it ends (an
// exception passes on). The flag is a bool, an std::atomic<bool>, or a setter callable with a
// bool for a flag kept behind one; a setter has no value to give back, so it names the value
// after the scope.
//
//     const Util::ScopedFlag preparing(preparing_);        // true now, the old value after
//     const Util::ScopedFlag clear(changing_, true, false); // false after, whatever it was
template <class Flag>
class ScopedFlag {
    static constexpr bool kSetter = std::is_invocable_v<Flag&, bool>;
    static constexpr bool kAtomic = std::is_same_v<std::remove_cv_t<Flag>, std::atomic<bool>>;
    static_assert(kSetter || kAtomic || std::is_same_v<Flag, bool>,
                  "a scoped flag is a bool, an std::atomic<bool> or a setter of a bool");

public:
    // Sets the flag to `during`; the end of the scope gives it back the value it had before.
    explicit ScopedFlag(Flag& flag, bool during = true) requires(!std::is_invocable_v<Flag&, bool>)
        : flag_(flag), after_(Read(flag))
    {
        Write(during);
    }
    // Sets the flag to `during`; the end of the scope sets it to `after`.
    ScopedFlag(Flag& flag, bool during, bool after) : flag_(flag), after_(after) { Write(during); }
    ~ScopedFlag() { Write(after_); }

    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    static bool Read(Flag& flag)
    {
        if constexpr (kAtomic)
            return flag.load();
        else
            return flag;
    }
    void Write(bool value)
    {
        if constexpr (kSetter)
            flag_(value);
        else if constexpr (kAtomic)
            flag_.store(value);
        else
            flag_ = value;
    }

    Flag& flag_;
    const bool after_;
};

}  // namespace Util
