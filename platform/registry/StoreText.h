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
// - A last line may lack its newline only when it is "end".
//
// A defect (an unknown line, a stray byte, a bad escape, an odd number of hex digits, a type code
// beyond 32 bits, a key deeper than Tree::kMaxDepth, text after "end", a cut-off end) costs only
// its own line: every well-formed entry before and after it is read. The values after a key line
// that is refused are refused with it, as they have no key to go to. Only a first line that is not
// the header makes the whole text unreadable: it is not a store of this format.
namespace Registry::StoreText {

std::string Write(const Tree& tree);

struct Reading {
    // What could be read.
    Tree tree;
    // Empty when the text was a whole, well-formed store; else where it failed first ("line 7:
    // unknown line"), and how many lines were skipped when more than one.
    std::string damage;

    bool Whole() const { return damage.empty(); }
};

Reading Read(std::string_view text);

}  // namespace Registry::StoreText
