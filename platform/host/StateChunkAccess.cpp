/*
 * Reads, writes and compares an instance's state chunk through one selector, whose 40-byte block
 * carries the operation, the chunk's size and its address. Each method builds a block, makes the
 * call and reads the failure byte at offset 4 back from the same block. Success takes both a zero
 * result and a clear failed flag.
 */
#include "platform/host/StateChunkAccess.h"

#include <utility>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/PluginInstance.h"

namespace Host {

namespace {

using Util::kUIThread;
constexpr uint32_t kSelector = 32;
constexpr size_t kBlockSize = 40;

// The block holds only the address, so the chunk's memory must outlive the call.
ArgumentBlock MakeBlock(uint32_t operation, uint32_t size, const void* data)
{
    ArgumentBlock block(kBlockSize);
    block.Put<uint32_t>(0, operation);
    block.Put<uint32_t>(8, size);
    block.PutPointer(16, data);
    return block;
}

}  // namespace

// Asks twice: first for the size, with no buffer, then for the bytes into a buffer of that size.
int32_t StateChunkAccess::Get(std::vector<uint8_t>& chunk, bool& failed) const
{
    ArgumentBlock query = MakeBlock(kSize, 0, nullptr);
    const int32_t sized = instance_.Call(kSelector, kUIThread, query.Data());
    failed = query.Get<uint8_t>(4) != 0;
    if (sized != 0 || failed)
        return sized;
    const uint32_t size = query.Get<uint32_t>(8);
    // The size comes from the plug-in, so it is checked before allocating. A refusal shows only in
    // `failed`, as the result is 0.
    if (size < 4 || size > kMaxChunkSize) {
        failed = true;
        return 0;
    }
    std::vector<uint8_t> bytes(size);
    ArgumentBlock block = MakeBlock(kChunk, size, bytes.data());
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = block.Get<uint8_t>(4) != 0;
    // The caller's chunk is replaced only on success; otherwise it keeps its old content.
    if (result == 0 && !failed)
        chunk = std::move(bytes);
    return result;
}

// Here the caller gives the size, so there is no size query.
int32_t StateChunkAccess::GetDefault(uint32_t size, std::vector<uint8_t>& chunk, bool& failed) const
{
    std::vector<uint8_t> bytes(size);
    ArgumentBlock block = MakeBlock(kDefaultChunk, size, bytes.data());
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = block.Get<uint8_t>(4) != 0;
    if (result == 0 && !failed)
        chunk = std::move(bytes);
    return result;
}

int32_t StateChunkAccess::Set(const std::vector<uint8_t>& chunk, uint32_t version, bool& failed) const
{
    ArgumentBlock block = MakeBlock(kSetChunk, static_cast<uint32_t>(chunk.size()), chunk.data());
    block.Put<uint32_t>(28, version);
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = block.Get<uint8_t>(4) != 0;
    return result;
}

int32_t StateChunkAccess::Compare(const std::vector<uint8_t>& chunk, float tolerance, bool& equal, bool& failed) const
{
    ArgumentBlock block = MakeBlock(kCompare, static_cast<uint32_t>(chunk.size()), chunk.data());
    block.Put<float>(24, tolerance);
    // Neither 0 nor 1, so that an answer shows.
    block.Put<uint32_t>(32, 0xFFFFFFFFu);
    const int32_t result = instance_.Call(kSelector, kUIThread, block.Data());
    failed = block.Get<uint8_t>(4) != 0;
    const uint32_t answer = block.Get<uint32_t>(32);
    // Any answer but 0 or 1 leaves `equal` untouched, so the caller should initialise it.
    if (result == 0 && !failed && answer <= 1)
        equal = answer == 1;
    return result;
}

}  // namespace Host
