#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"

namespace Util {

// One row of a caller's table of help anchors: the text appended to an HTML help path (an anchor
// or a query part) for a help context.
struct HelpAnchor {
    uint32_t contextId;
    const char* text;
};

// [any-thread] Opens a web or file URL in the user's browser (or the file's application); true
// when the opener was started.
bool OpenURL(const String& url);

// [any-thread] Opens a help document by its kind: an HTML page (".html", ".htm", any case) as a
// file URL, with the anchor text of the first row whose context id is the given one appended; a
// PDF as it is; any other (compiled) help file by the HTML page of the same name beside it, which
// must exist. True when the opener was started.
bool OpenHelpFile(const FilePath& path, std::optional<uint32_t> contextId, uint32_t rowCount, const HelpAnchor* rows);

}  // namespace Util
