#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OperationChain::detail_OperationChain {

// The memory of a chain's operations: a list of fixed blocks, handed out front to back and freed
// only as a whole. It never grows by itself, so building too large a chain fails early, on the
// building thread, rather than allocating while the chain runs.
class BlockArena {
public:
    static constexpr std::size_t kBlockBytes = 1024;

    // No block.
    BlockArena() noexcept = default;
    // [any-thread] One block of kBlockBytes (allocates).
    static BlockArena WithOneBlock();

    BlockArena(BlockArena&&) noexcept = default;
    BlockArena& operator=(BlockArena&&) noexcept = default;
    ~BlockArena();

    // Room for bytes at the given alignment (at least 8) in the first block that has it; null when
    // no block has. Never allocates.
    void* Allocate(std::size_t bytes, std::size_t alignment = 8) noexcept;

    // Links other's blocks behind this arena's last block; other is left without blocks.
    void Append(BlockArena& other) noexcept;

    std::size_t BlockCount() const noexcept;

private:
    struct Block {
        std::unique_ptr<Block> next;
        std::vector<std::byte> bytes;
        uint64_t used = 0;
    };

    std::unique_ptr<Block> first_;
};

}  // namespace OperationChain::detail_OperationChain
