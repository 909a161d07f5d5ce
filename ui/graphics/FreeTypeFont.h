#pragma once

#include "QxBase/Util/String.h"

namespace UI {

// [ui-thread] The installed font file of a family and style, by the machine's installed-fonts list
// (Registry::LocalMachine) joined to the first Fonts folder (Util::FontsDirectory) that holds it;
// null when none.
String FindInstalledFont(const String& family, bool bold, bool italic);

// The software text renderer's font-file lookup.
class FreeTypeFont {
public:
    // [ui-thread] family + "" / "bd" / "i" / "bi" (by bold and italic) + ".ttf" in the first Fonts
    // folder that holds it; empty when none.
    static String FindFontFile(const String& family, bool bold, bool italic);
};

}  // namespace UI
