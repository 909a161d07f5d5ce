#include "ui/canvas/CanvasStyleSheet.h"

#include <string>

namespace UI {

bool FillStyleSheetFromArchive(Util::StyleSheet& sheet, Util::PropertySerializer& serializer,
                               Util::ResourceArchive& archive)
{
    sheet.Clear();
    const Util::ResourceArchive::Member member = archive.Find(kStyleSheetPath);
    if (member.data == nullptr || member.size == 0)
        return false;
    const String text(std::string(reinterpret_cast<const char*>(member.data), member.size));
    return sheet.AddPropertiesFromJSONString(text, &serializer);
}

}  // namespace UI
