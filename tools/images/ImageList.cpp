/*
 * Turns the list's text into checked image entries, stopping at the first bad line. ParseImageList
 * walks the lines, skips blanks and comments, and hands each remaining line to ParseLine, which
 * takes the quoted path and then the unquoted words, with helpers for size and colour. Helpers
 * report failure by returning false, ParseLine turns that into a ListError, and ParseImageList
 * adds the line number. A set of paths spans the whole run, so that no two entries claim the same
 * output file.
 */
#include "tools/images/ImageList.h"

#include <cctype>
#include <set>
#include <sstream>

namespace ImageTool {

namespace {

bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size())
        return false;
    try {
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        // stoi stops quietly at the first character it can't use, so the count of characters read
        // must cover the whole part: "20x20x3" fails because the height part "20x3" yields 20
        // after two of its four characters.
        if (used != x)
            return false;
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Images of the editor are small; a typo's thousands would make the build draw for minutes.
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

bool ParseColor(const std::string& text, uint32_t& color)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    // All six digits are checked first because stoul would also take a sign or a "0x" prefix.
    // After this it can neither throw nor overflow: "#DA7452" gives 0xDA7452.
    for (size_t i = 1; i < 7; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    color = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    return true;
}

ImageEntry ParseLine(const std::string& line)
{
    if (line.size() < 2 || line[0] != '"')
        throw ListError("the path must stand first, in double quotes");
    const size_t close = line.find('"', 1);
    if (close == std::string::npos || close == 1)
        throw ListError("the path is not closed or empty");
    ImageEntry entry;
    entry.path = line.substr(1, close - 1);
    if (entry.path.find('.') == std::string::npos || entry.path.front() == '/')
        throw ListError("\"" + entry.path + "\" is no relative file path with an extension");

    // The words start after the closing quote, so spaces inside the path never split it. "@2x" is
    // taken out wherever it stands; the other four words count by their order.
    std::istringstream fields(line.substr(close + 1));
    std::vector<std::string> words;
    for (std::string word; fields >> word;) {
        if (word == "@2x") {
            entry.withVariant = true;
        } else {
            words.push_back(word);
        }
    }
    if (words.size() != 4)
        throw ListError("expected a size, a kind, a figure and a colour after the path");
    if (!ParseSize(words[0], entry.width, entry.height))
        throw ListError("bad size \"" + words[0] + "\"");
    if (words[1] == "rgba") {
        entry.kind = PngKind::Rgba;
    } else if (words[1] == "palette") {
        entry.kind = PngKind::Palette;
    } else if (words[1] == "rgb") {
        entry.kind = PngKind::Rgb;
    } else {
        throw ListError("unknown kind \"" + words[1] + "\"");
    }
    entry.figure = words[2];
    if (!ParseColor(words[3], entry.color))
        throw ListError("bad colour \"" + words[3] + "\"");
    return entry;
}

}  // namespace

std::vector<ImageEntry> ParseImageList(const std::string& text)
{
    std::vector<ImageEntry> entries;
    std::set<std::string> paths;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Only the first character that isn't blank marks a comment, so the '#' of a colour
        // further along does no harm.
        if (first == std::string::npos || line[first] == '#')
            continue;
        try {
            ImageEntry entry = ParseLine(line.substr(first));
            if (!paths.insert(entry.path).second ||
                (entry.withVariant && !paths.insert(VariantPath(entry.path)).second))
                throw ListError("\"" + entry.path + "\" is listed twice");
            entries.push_back(std::move(entry));
        } catch (const ListError& error) {
            throw ListError("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return entries;
}

std::string VariantPath(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

}  // namespace ImageTool
