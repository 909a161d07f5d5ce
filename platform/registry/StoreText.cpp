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
    return byte < 0x20 || byte == '"' || byte == '%' || byte == 0x7F;
}

void AppendQuoted(const std::string& text, std::string& out)
{
    out.push_back('"');
    for (const char c : text) {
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
    if (bytes.empty()) {
        out.push_back('-');
        return;
    }
    for (const uint8_t byte : bytes) {
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0xF]);
    }
}

void WriteNode(const Tree::Node& node, std::vector<const std::string*>& path, std::string& out)
{
    out += "key";
    for (const std::string* name : path) {
        out.push_back(' ');
        AppendQuoted(*name, out);
    }
    out.push_back('\n');
    for (const auto& [name, data] : node.values) {
        out += "value ";
        AppendQuoted(name, out);
        out.push_back(' ');
        out += std::to_string(data.type);
        out.push_back(' ');
        AppendBytes(data.bytes, out);
        out.push_back('\n');
    }
    for (const auto& [name, child] : node.keys) {
        path.push_back(&name);
        WriteNode(*child, path, out);
        path.pop_back();
    }
}

int HexValue(char c)
{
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
        if (rest_.substr(0, word.size()) != word)
            return false;
        rest_.remove_prefix(word.size());
        return true;
    }

    bool Space() { return Word(" "); }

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

bool Fail(std::string* reason, std::size_t lineNumber, const char* what)
{
    if (reason)
        *reason = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
}

}  // namespace

std::string Write(const Tree& tree)
{
    std::string out(kHeader);
    out.push_back('\n');
    std::vector<const std::string*> path;
    WriteNode(tree.Root(), path, out);
    out += "end\n";
    return out;
}

std::optional<Tree> Read(std::string_view text, std::string* reason)
{
    Tree tree;
    Tree::Node* current = nullptr;
    bool ended = false;
    std::size_t lineNumber = 0;
    auto fail = [&](const char* what) {
        Fail(reason, lineNumber, what);
        return std::optional<Tree>();
    };

    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos)
            return fail("cut short");
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        LineReader reader(line);

        if (ended)
            return fail("text after the end");
        if (lineNumber == 1) {
            if (line != kHeader)
                return fail("not a registry store");
            continue;
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        if (reader.Word("key")) {
            std::vector<std::string> names;
            while (!reader.AtEnd()) {
                if (!reader.Space())
                    return fail("bad key line");
                auto name = reader.Quoted();
                if (!name || name->empty() || name->find('\\') != std::string::npos) {
                    return fail("bad key name");
                }
                names.push_back(std::move(*name));
            }
            current = &tree.CreateKey(names);
            continue;
        }
        if (reader.Word("value ")) {
            if (!current)
                return fail("value outside a key");
            auto name = reader.Quoted();
            if (!name || !reader.Space())
                return fail("bad value name");
            const auto type = reader.Decimal();
            if (!type || !reader.Space())
                return fail("bad value type");
            auto bytes = reader.Bytes();
            if (!bytes || !reader.AtEnd())
                return fail("bad value bytes");
            current->values.insert_or_assign(std::move(*name), Data{*type, std::move(*bytes)});
            continue;
        }
        return fail("unknown line");
    }
    if (lineNumber == 0)
        return fail("empty");
    if (!ended)
        return fail("cut short");
    return tree;
}

}  // namespace Registry::StoreText
