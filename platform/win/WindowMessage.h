#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Win {

// The numbers the platform gives registered window messages: a name maps to the same number for
// every module of the process, so two modules that register one name can post to each other.
// Names are compared without regard to the case of ASCII letters, as the platform's atoms are.
class WindowMessageRegistry {
public:
    static constexpr uint32_t kFirstMessage = 0xC000;
    static constexpr uint32_t kLastMessage = 0xFFFF;

    // [any-thread] The number of the name, registering it when it is new. 0 for a null or empty
    // name and when every number of the range is taken; the last error then says why.
    uint32_t Register(const char* name);

private:
    std::mutex mutex_;
    std::map<std::string, uint32_t> numbers_;
};

// [any-thread] Through the process window system's registry (shared with the program that loaded
// this module, see Window.h); the 8-bit form of the platform call.
uint32_t RegisterWindowMessageA(const char* name);

}  // namespace Win
