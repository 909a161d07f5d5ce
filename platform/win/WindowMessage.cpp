#include "platform/win/WindowMessage.h"

#include "platform/system/LastError.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

// The platform's codes for the two ways a registration fails.
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorNotEnoughMemory = 8;

}  // namespace

std::string FoldCase(const char* name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

uint32_t WindowMessageRegistry::Register(const char* name)
{
    if (name == nullptr || *name == '\0') {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    std::string key = FoldCase(name);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = numbers_.find(key);
    if (found != numbers_.end())
        return found->second;
    const uint64_t next = uint64_t{kFirstMessage} + numbers_.size();
    if (next > kLastMessage) {
        SetLastError(kErrorNotEnoughMemory);
        return 0;
    }
    numbers_.emplace(std::move(key), static_cast<uint32_t>(next));
    return static_cast<uint32_t>(next);
}

uint32_t RegisterWindowMessageA(const char* name)
{
    // The window system's, so that a library and the program that loads it agree on the numbers;
    // it is a function-local object, there before any static initializer of another unit asks.
    return ProcessWindowMessages().Register(name);
}

}  // namespace Win
