#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"

namespace DSP {

// The chain-order record that a chain manager keeps as its extra bytes: little-endian, no header,
// one entry per node in processing order. An empty chain is the single byte kEmptyChainByte, which
// reads back as no entry. Two layouts share it:
// - Names (the base manager): u32 name length, the name's bytes.
// - Labelled (the product's manager): u8 has label (1 when the module carries a label), u32 name
//   length, the name's bytes, and only with a label: u32 label length, the label's bytes.
namespace ChainRecord {

// The byte that stands for an empty chain.
constexpr uint8_t kEmptyChainByte = 0xDB;
// The bytes of a text's length prefix.
constexpr std::size_t kLengthBytes = 4;

enum class Layout { Names, Labelled };

struct Entry {
    String name;
    // Never written in the names layout.
    std::optional<String> label;
};

// The bytes the entries take (1 for none, the empty-chain byte).
std::size_t Size(const std::vector<Entry>& entries, Layout layout);
// Writes the entries into a span of exactly Size bytes.
void Write(const std::vector<Entry>& entries, Layout layout, std::span<uint8_t> buffer);
// The entries up to the last whole one; never reads past the end of `bytes`. The empty-chain byte
// reads as no entry.
std::vector<Entry> Parse(std::span<const uint8_t> bytes, Layout layout);
// A length-prefixed text at `offset` when it lies wholly inside the bytes; `offset` then moves
// past it, otherwise it stays.
std::optional<String> ReadText(std::span<const uint8_t> bytes, std::size_t& offset);

}  // namespace ChainRecord

}  // namespace DSP
