#include "platform/system/LastError.h"

namespace Win {

namespace {
thread_local uint32_t lastError = 0;
}

uint32_t GetLastError()
{
    return lastError;
}

void SetLastError(uint32_t value)
{
    lastError = value;
}

}  // namespace Win
