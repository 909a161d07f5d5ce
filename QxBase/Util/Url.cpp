#include "QxBase/Util/Url.h"

#include <string>

namespace Util {

namespace {

bool IsAsciiAlphanumeric(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsBlank(unsigned char c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

}  // namespace

String UrlEncode(const String& text, const String& blankReplacement)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.Length());
    for (const char byte : text.Bytes()) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsAsciiAlphanumeric(c)) {
            encoded += byte;
        } else if (IsBlank(c)) {
            encoded += blankReplacement.Bytes();
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return String(std::move(encoded));
}

String UrlScheme(const String& url)
{
    const std::string& bytes = url.Bytes();
    if (bytes.find("://") == std::string::npos)
        return String("");
    return String(bytes.substr(0, bytes.find(':')));
}

String UrlHost(const String& url)
{
    const std::string& bytes = url.Bytes();
    std::size_t start = 0;
    if (bytes.find("://") != std::string::npos)
        start = bytes.find(':') + 3;
    if (start >= bytes.size())
        return String("");
    const std::size_t end = bytes.find('/', start);
    return String(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace Util
