#pragma once

#include <cstdint>
#include <variant>

// One process-wide selection: none, all, or one number. Set outright, or for the length of a scope.
namespace Util::GlobalSelection {

struct None {
    friend bool operator==(None, None) { return true; }
};
struct All {
    friend bool operator==(All, All) { return true; }
};

// Stored as one 32-bit value: 0 is none, 0xFFFFFFFF is all, anything else the number, so the
// numbers 0 and 0xFFFFFFFF read back as none and all.
using Choice = std::variant<None, uint32_t, All>;

// [any-thread]
void Set(Choice choice);

// [any-thread] Stores the choice and returns the one it replaced.
Choice Exchange(Choice choice);

// Selects a choice for its lifetime and then puts back what it replaced (also when left by an
// exception); a change made by another thread meanwhile is overwritten.
class Scope {
public:
    explicit Scope(Choice choice) : previous_(Exchange(choice)) {}
    ~Scope() { Set(previous_); }

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Choice previous_;
};

}  // namespace Util::GlobalSelection
