#include "QxBase/OperationChain/BlockArena.h"

#include <algorithm>

namespace OperationChain::detail_OperationChain {

BlockArena BlockArena::WithOneBlock()
{
    BlockArena arena;
    arena.first_ = std::make_unique<Block>();
    arena.first_->bytes.resize(kBlockBytes);
    return arena;
}

BlockArena::~BlockArena()
{
    // Unlinked one by one so that a long list does not recurse through the destructors.
    while (first_)
        first_ = std::move(first_->next);
}

void* BlockArena::Allocate(std::size_t bytes, std::size_t alignment) noexcept
{
    alignment = std::max<std::size_t>(alignment, 8);
    for (Block* block = first_.get(); block != nullptr; block = block->next.get()) {
        const auto base = reinterpret_cast<std::uintptr_t>(block->bytes.data());
        const std::uintptr_t end = base + block->bytes.size();
        const std::uintptr_t start = (base + block->used + alignment - 1) / alignment * alignment;
        if (start <= end && end - start >= bytes) {
            block->used = start + bytes - base;
            return reinterpret_cast<void*>(start);
        }
    }
    return nullptr;
}

void BlockArena::Append(BlockArena& other) noexcept
{
    if (&other == this || !other.first_)
        return;
    if (!first_) {
        first_ = std::move(other.first_);
        return;
    }
    Block* last = first_.get();
    while (last->next)
        last = last->next.get();
    last->next = std::move(other.first_);
}

std::size_t BlockArena::BlockCount() const noexcept
{
    std::size_t count = 0;
    for (const Block* block = first_.get(); block != nullptr; block = block->next.get())
        ++count;
    return count;
}

}  // namespace OperationChain::detail_OperationChain
