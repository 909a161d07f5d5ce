#include "QxBase/Util/GlobalSelection.h"

#include <atomic>

namespace Util::GlobalSelection {
namespace {

constexpr uint32_t kNone = 0;
constexpr uint32_t kAll = 0xFFFFFFFFu;

std::atomic<uint32_t> g_selection{kNone};

uint32_t Encode(const Choice& choice)
{
    if (std::holds_alternative<None>(choice))
        return kNone;
    if (std::holds_alternative<All>(choice))
        return kAll;
    return std::get<uint32_t>(choice);
}

Choice Decode(uint32_t value)
{
    if (value == kNone)
        return None{};
    if (value == kAll)
        return All{};
    return value;
}

}  // namespace

void Set(Choice choice)
{
    g_selection.exchange(Encode(choice));
}

Choice Exchange(Choice choice)
{
    return Decode(g_selection.exchange(Encode(choice)));
}

}  // namespace Util::GlobalSelection
