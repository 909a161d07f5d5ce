#pragma once

#include <optional>
#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"

namespace TestSupport {

// The text of the linked archive's layout of the name ("Layout_HistoryWindow"), none when the
// archive has no such member.
inline std::optional<std::string> ArchivedLayoutText(const std::string& name)
{
    const Util::ResourceArchive::Member member =
        Util::ResourceArchive::Instance().Find(String("UI/Layouts/" + name + ".layout"));
    if (member.data == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(member.data), member.size);
}

}  // namespace TestSupport
