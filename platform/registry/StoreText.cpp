/*
 * Turns a registry tree into line-based text and back. The text is a header line, then for each
 * key a line with its full path followed by its value lines, and a closing "end". Because a key
 * line names the whole path, reading needs no nesting state beyond the current key, and a damaged
 * line can be passed over without losing the keys after it. Writing and reading share the rule for
 * which bytes are escaped, so the two must change together.
 */
#include "platform/registry/StoreText.h"

#include <cstdint>
#include <vector>

namespace Registry::StoreText {

namespace {

constexpr std::string_view kHeader = "QxRegistry 1";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kEscapeDigits[] = "0123456789ABCDEF";

bool MustEscape(unsigned char byte)
{
    // A raw newline would split a line and a raw quote would end a name early. The reader refuses
    // these bytes when they stand unescaped; bytes from 0x80 up pass as they are, so UTF-8 names
    // stay legible.
    return byte < 0x20 || byte == '"' || byte == '%' || byte == 0x7F;
}

void AppendQuoted(const std::string& text, std::string& out)
{
    out.push_back('"');
    for (const char c : text) {
        // Unsigned before the shift: with a signed char, a byte from 0x80 up would become a
        // negative index. A newline comes out as %0A, a percent sign as %25.
        const auto byte = static_cast<unsigned char>(c);
        if (MustEscape(byte)) {
            out.push_back('%');
            out.push_back(kEscapeDigits[byte >> 4]);
            out.push_back(kEscapeDigits[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendBytes(const std::vector<uint8_t>& bytes, std::string& out)
{
    // The dash keeps the field from being empty, which the reader takes for damage.
    if (bytes.empty()) {
        out.push_back('-');
        return;
    }
    for (const uint8_t byte : bytes) {
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0xF]);
    }
}

void WriteKeyLine(const std::vector<const std::string*>& path, std::string& out)
{
    // The root has an empty path, so its line is the bare word "key"; a sub-key B of A is written
    // as key "A" "B".
    out += "key";
    for (const std::string* name : path) {
        out.push_back(' ');
        AppendQuoted(*name, out);
    }
    out.push_back('\n');
}

void WriteValues(const Tree::Node& node, std::string& out)
{
    // A dword of 10 named Size gives: value "Size" 4 0a000000.
    for (const auto& [name, data] : node.values) {
        out += "value ";
        AppendQuoted(name, out);
        out.push_back(' ');
        out += std::to_string(data.type);
        out.push_back(' ');
        AppendBytes(data.bytes, out);
        out.push_back('\n');
    }
}

int HexValue(char c)
{
    // Both cases are accepted, as escapes are written in upper case and value bytes in lower case.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the fields of one line; every reader advances rest past what it took.
class LineReader {
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    bool AtEnd() const { return rest_.empty(); }

    bool Word(std::string_view word)
    {
        // Only a prefix test, and on a mismatch nothing is consumed. "keys" therefore passes as
        // "key" and is refused by the caller, which finds no space next.
        if (rest_.substr(0, word.size()) != word)
            return false;
        rest_.remove_prefix(word.size());
        return true;
    }

    bool Space() { return Word(" "); }

    // Undoes AppendQuoted, so %41 becomes 4 * 16 + 1 = 65, the letter A. On failure part of the
    // field may already be consumed, so the caller must give up the whole line.
    std::optional<std::string> Quoted()
    {
        if (!Word("\""))
            return std::nullopt;
        std::string text;
        while (!rest_.empty() && rest_.front() != '"') {
            const char c = rest_.front();
            if (c == '%') {
                if (rest_.size() < 3)
                    return std::nullopt;
                const int high = HexValue(rest_[1]);
                const int low = HexValue(rest_[2]);
                if (high < 0 || low < 0)
                    return std::nullopt;
                text.push_back(static_cast<char>(high * 16 + low));
                rest_.remove_prefix(3);
                continue;
            }
            if (MustEscape(static_cast<unsigned char>(c)))
                return std::nullopt;
            text.push_back(c);
            rest_.remove_prefix(1);
        }
        if (!Word("\""))
            return std::nullopt;
        return text;
    }

    std::optional<uint32_t> Decimal()
    {
        uint64_t value = 0;
        std::size_t digits = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
            value = value * 10 + static_cast<uint64_t>(rest_[digits] - '0');
            // Tested after each digit, so the 64-bit value cannot overflow however long the number
            // is: 4294967295 is taken, 4294967296 refused.
            if (value > UINT32_MAX)
                return std::nullopt;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        rest_.remove_prefix(digits);
        return static_cast<uint32_t>(value);
    }

    // The rest of the line as hexadecimal bytes, or "-" for none.
    std::optional<std::vector<uint8_t>> Bytes()
    {
        std::vector<uint8_t> bytes;
        // What follows the dash is left in place; the caller's AtEnd test is what refuses "-ff".
        if (Word("-"))
            return bytes;
        if (rest_.empty() || rest_.size() % 2 != 0)
            return std::nullopt;
        bytes.reserve(rest_.size() / 2);
        for (std::size_t i = 0; i < rest_.size(); i += 2) {
            const int high = HexValue(rest_[i]);
            const int low = HexValue(rest_[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        rest_ = {};
        return bytes;
    }

private:
    std::string_view rest_;
};

}  // namespace

std::string Write(const Tree& tree)
{
    std::string out(kHeader);
    out.push_back('\n');
    // Parents first, then each sub-key's whole subtree in name order; the walk keeps its own list
    // of open keys rather than recursing, so no depth reaches the stack.
    using Iterator = decltype(Tree::Node::keys)::const_iterator;
    // A key whose lines are written, with the next of its sub-keys to visit.
    struct Open {
        const Tree::Node* node;
        Iterator next;
    };
    std::vector<const std::string*> path;
    std::vector<Open> open;
    WriteKeyLine(path, out);
    WriteValues(tree.Root(), out);
    open.push_back({&tree.Root(), tree.Root().keys.begin()});
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.node->keys.end()) {
            open.pop_back();
            // The root put no name on the path, so path is one shorter than open and is already
            // empty when the root is closed.
            if (!path.empty())
                path.pop_back();
            continue;
        }
        const auto& [name, child] = *top.next;
        // Must come before the push_back below, which may move the list's elements and leave top
        // dangling. The name and child refer into the tree and stay valid.
        ++top.next;
        path.push_back(&name);
        WriteKeyLine(path, out);
        WriteValues(*child, out);
        open.push_back({child.get(), child->keys.begin()});
    }
    out += "end\n";
    return out;
}

Reading Read(std::string_view text)
{
    Reading reading;
    // The key that value lines go to; null before the first key line and after a bad one.
    Tree::Node* current = nullptr;
    bool ended = false;
    bool toldAfterEnd = false;
    std::size_t lineNumber = 0;
    std::size_t skipped = 0;
    auto skip = [&](const char* what) {
        // Only the first fault is described, with its line number; later ones are just counted,
        // for the summary at the end.
        if (skipped++ == 0)
            reading.damage = "line " + std::to_string(lineNumber) + ": " + what;
    };

    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        const bool lastWithoutNewline = newline == std::string_view::npos;
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(lastWithoutNewline ? text.size() : newline + 1);
        LineReader reader(line);

        if (lineNumber == 1) {
            // Another format or version is not ours to take apart.
            if (line != kHeader) {
                // Nothing is salvaged here: the answer is an empty tree with the damage told.
                reading.damage = "line 1: not a registry store";
                return Reading{Tree(), reading.damage};
            }
            continue;
        }
        // What follows an end is read all the same, and told once.
        if (ended && !toldAfterEnd) {
            toldAfterEnd = true;
            skip("text after the end");
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        // A last line cut in its middle could read as a shorter, wrong value: only a whole "end"
        // may lack its newline.
        if (lastWithoutNewline) {
            skip("cut short");
            break;
        }
        if (reader.Word("key")) {
            std::vector<std::string> names;
            const char* fault = nullptr;
            while (!reader.AtEnd() && fault == nullptr) {
                if (!reader.Space()) {
                    fault = "bad key line";
                    break;
                }
                auto name = reader.Quoted();
                // A backslash separates names in key paths and empty names are skipped there, so a
                // key with such a name could not be reached.
                if (!name || name->empty() || name->find('\\') != std::string::npos)
                    fault = "bad key name";
                else if (names.size() == Tree::kMaxDepth)
                    fault = "key nested too deep";
                else
                    names.push_back(std::move(*name));
            }
            // The values after a key that cannot be made have no key to go to.
            current = fault == nullptr ? reading.tree.CreateKey(names) : nullptr;
            if (fault != nullptr)
                skip(fault);
            continue;
        }
        if (reader.Word("value ")) {
            if (!current) {
                skip("value outside a key");
                continue;
            }
            auto name = reader.Quoted();
            if (!name || !reader.Space()) {
                skip("bad value name");
                continue;
            }
            const auto type = reader.Decimal();
            if (!type || !reader.Space()) {
                skip("bad value type");
                continue;
            }
            auto bytes = reader.Bytes();
            // The value is stored only once all its fields have been read, so a bad line leaves no
            // partial value behind.
            if (!bytes || !reader.AtEnd()) {
                skip("bad value bytes");
                continue;
            }
            // When a name occurs twice in a key, the later line wins.
            current->values.insert_or_assign(std::move(*name), Data{*type, std::move(*bytes)});
            continue;
        }
        skip("unknown line");
    }
    if (lineNumber == 0)
        return Reading{Tree(), "empty"};
    // Catches a file cut exactly between two lines: each line is sound, and only the missing "end"
    // shows the loss.
    if (!ended && skipped == 0)
        skip("cut short");
    else if (!ended)
        reading.damage += ", cut short";
    if (skipped > 1)
        reading.damage += " (" + std::to_string(skipped) + " lines skipped)";
    return reading;
}

}  // namespace Registry::StoreText
