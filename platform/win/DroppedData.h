#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/Ole.h"

// What a drop from another program brings, in the forms a drop target reads: a list of dropped
// files as a CF_HDROP block of UTF-16 paths, text as a CF_UNICODETEXT block, both in a data
// object that hands out copies of its blocks.
namespace Win {

// [any-thread] The local paths of a "text/uri-list" (RFC 2483: one URI a line, CR LF or LF,
// '#' lines are comments): file URIs with an empty or "localhost" host, percent-escapes undone,
// as UTF-8 text into UTF-16. Other URIs are skipped, and so is a malformed file URI (a bad or
// truncated escape, an escaped 0 or '/', a raw control byte, no absolute path, bytes that are no
// UTF-8), whose path could only be a wrong one or two. Nullopt when no path remains.
std::optional<std::vector<std::u16string>> FilePathsOfUriList(std::string_view list);

// [any-thread] A CF_HDROP block of the paths (UTF-16, each ended by a 0, the list by one more and
// a spare one);
// null when memory runs out.
HGLOBAL MakeDropFilesBlock(const std::vector<std::u16string>& paths);
// [any-thread] A CF_UNICODETEXT block: the text and its 0.
HGLOBAL MakeUnicodeTextBlock(std::u16string_view text);

// [any-thread] A data object holding the blocks (taken over), one per format, each given out as a
// copy in TYMED_HGLOBAL of the content aspect. Its reference is the caller's.
IDataObject* MakeDroppedDataObject(std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks);

}  // namespace Win
