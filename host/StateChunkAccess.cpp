/*
 * Moves state chunks between the host and one plug-in instance. Each operation builds a fresh
 * StateBlock, makes the same selector call with it and reads the answer back from that block.
 * Success needs both a result of 0 and a clear error flag, so callers have to look at both.
 */
#include "host/StateChunkAccess.h"

#include <cstddef>
#include <utility>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/PluginInstance.h"

namespace Host {

namespace {

using namespace HostProtocol;
using Util::kUIThread;
constexpr uint32_t kSelector = ToNumber(Selector::StateChunk);

// The block holds the address of the bytes, not the bytes: the buffer behind `data` has to stay
// alive and unmoved until the call returns.
ArgumentBlock MakeBlock(StateOperation operation, uint32_t size, const void* data)
{
    ArgumentBlock block(sizeof(StateBlock));
    block.Put<uint32_t>(offsetof(StateBlock, operation), operation);
    block.Put<uint32_t>(offsetof(StateBlock, size), size);
    block.PutPointer(offsetof(StateBlock, data), data);
    return block;
}

bool Failed(const ArgumentBlock& block)
{
    return block.Get<uint8_t>(offsetof(StateBlock, failed)) != 0;
}

}  // namespace

int32_t StateChunkAccess::Get(std::vector<uint8_t>& chunk, bool& failed) const
{
    ArgumentBlock query = MakeBlock(kStateSize, 0, nullptr);
    const int32_t sized = instance_.Call(kSelector, kUIThread, query.Data());
    failed = Failed(query);
    if (sized != 0 || failed)
        return sized;
    const uint32_t size = query.Get<uint32_t>(offsetof(StateBlock, size));
    // An unusable size is reported through `failed` alone, as the call itself answered 0. The
    // limit is 67108864 bytes; that size still passes, one more does not.
    if (size < 4 || size > kMaxChunkSize) {
        failed = true;
        return 0;
    }
    std::vector<uint8_t> bytes(size);
    ArgumentBlock block = MakeBlock(kStateChunk, size, bytes.data());
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = Failed(block);
    // The caller's chunk is replaced only on success, so a failed attempt leaves its old content
    // and Adapter::SaveChunk can ask again.
    if (result == 0 && !failed)
        chunk = std::move(bytes);
    return result;
}

int32_t StateChunkAccess::GetDefault(uint32_t size, std::vector<uint8_t>& chunk, bool& failed) const
{
    std::vector<uint8_t> bytes(size);
    ArgumentBlock block = MakeBlock(kStateDefaultChunk, size, bytes.data());
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = Failed(block);
    if (result == 0 && !failed)
        chunk = std::move(bytes);
    return result;
}

int32_t StateChunkAccess::Set(const std::vector<uint8_t>& chunk, uint32_t version, bool& failed) const
{
    ArgumentBlock block = MakeBlock(kStateSetChunk, static_cast<uint32_t>(chunk.size()), chunk.data());
    block.Put<uint32_t>(offsetof(StateBlock, extra), version);
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = Failed(block);
    return result;
}

int32_t StateChunkAccess::Compare(const std::vector<uint8_t>& chunk, float tolerance, bool& equal, bool& failed) const
{
    ArgumentBlock block = MakeBlock(kStateCompare, static_cast<uint32_t>(chunk.size()), chunk.data());
    block.Put<float>(offsetof(StateBlock, tolerance), tolerance);
    // Neither 0 nor 1, so that an answer shows.
    block.Put<uint32_t>(offsetof(StateBlock, equal), 0xFFFFFFFFu);
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = Failed(block);
    const uint32_t answer = block.Get<uint32_t>(offsetof(StateBlock, equal));
    // An answer still at 0xFFFFFFFF leaves `equal` as the caller had it, even when the result is 0
    // and the flag is clear.
    if (result == 0 && !failed && answer <= 1)
        equal = answer == 1;
    return result;
}

}  // namespace Host
