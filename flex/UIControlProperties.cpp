/*
 * Builds one line of text for a finished interaction from the holder's properties and passes it to
 * the callback stored among them.
 */
#include "flex/UIControlProperties.h"

#include <fmt/format.h>

namespace Brisvel {

void ReportFinishedInteraction(const Util::PropertyHolder& holder, const std::string& description)
{
    const String name = holder.GetStringProperty(UIControlProperties::InteractionName::kName).value_or(String(""));
    const InteractionFinishedWithDesc callback =
        holder.GetTypedProperty<InteractionFinishedWithDesc>(UIControlProperties::InteractionFinishedWithDesc::kName)
            .value_or(nullptr);
    if (name.Bytes().empty() || !callback)
        return;
    // The name "Cutoff" with the description "440 Hz" gives "Cutoff : 440 Hz".
    callback(description.empty() ? name.Bytes() : fmt::format("{} : {}", name.Bytes(), description));
}

}  // namespace Brisvel
