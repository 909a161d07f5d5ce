#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Tree.h"

// The text form of a registry tree, as the file store keeps it on disk. Line-based, UTF-8, one
// '\n' after every line, a single space between the fields of a line:
//
//   QxRegistry 1
//   key
//   value "" 1 41000000
//   key "SOFTWARE"
//   key "SOFTWARE" "Tavrion"
//   value "Width" 4 20030000
//   value "Blob" 3 -
//   end
//
// - The first line names the format and its version.
// - "key" followed by the names of a key path, each quoted, makes that key (and any key above
//   it); the bare "key" is the root. Every key is written, parents first, so that empty keys
//   survive.
// - "value", its quoted name, the type code in decimal and the bytes in hexadecimal ("-" for no
//   bytes) puts a value into the key of the last "key" line.
// - "end" is the last line; a file without it was cut short.
// - Inside quotes, the bytes 0x00-0x1F, '"', '%' and 0x7F are written as '%' and two hexadecimal
//   digits; every other byte stands as it is. A key name is never empty and holds no '\'.
//
// Anything else (a missing or unknown line, a stray byte, a bad escape, an odd number of hex
// digits, a type code beyond 32 bits, text after "end") makes the whole text unreadable: a
// settings file is either taken whole or not at all.
namespace Registry::StoreText {

std::string Write(const Tree& tree);

// None when the text is not a whole, well-formed store; reason then says where it failed.
std::optional<Tree> Read(std::string_view text, std::string* reason = nullptr);

}  // namespace Registry::StoreText
