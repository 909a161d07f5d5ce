#include "platform/system/ErrorMode.h"

#include <atomic>

namespace Win {
namespace {
std::atomic<uint32_t> g_errorMode{0};
}

uint32_t SetErrorMode(uint32_t mode)
{
    return g_errorMode.exchange(mode);
}

uint32_t GetErrorMode()
{
    return g_errorMode.load();
}

}  // namespace Win
