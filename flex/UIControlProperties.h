#pragma once

#include <functional>
#include <string>

#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"

namespace Brisvel {

// The callback a host window installs to hear of finished interactions, as one line of text.
using InteractionFinishedWithDesc = std::function<void(std::string)>;

struct InteractionFinishedWithDescPropertyType {
    using ValueType = InteractionFinishedWithDesc;
    static std::string TypeName() { return "InteractionFinishedWithDescProperty"; }
};

namespace UIControlProperties {

// Names the control in interaction reports; empty: the control reports nothing.
struct InteractionName : PropertyDefinition<InteractionName, StringPropertyType> {
    static constexpr const char* kName = "InteractionName";
    static String Default() { return String(""); }
};

struct InteractionFinishedWithDesc
    : PropertyDefinition<InteractionFinishedWithDesc, InteractionFinishedWithDescPropertyType> {
    static constexpr const char* kName = "InteractionFinishedWithDesc";
    static Brisvel::InteractionFinishedWithDesc Default() { return {}; }
};

using List = PropertyList<InteractionName, InteractionFinishedWithDesc>;

}  // namespace UIControlProperties

// [ui-thread] Reports a finished interaction through the holder's control properties: the
// "InteractionName" alone when the description is empty, else "name : description". Nothing
// without a name or a callback.
void ReportFinishedInteraction(const Util::PropertyHolder& holder, const std::string& description);

// What a host window looks for in its view tree to install its report callback on every control.
class HasUIControlPropertiesBase {
public:
    virtual ~HasUIControlPropertiesBase() = default;
    // [ui-thread] Stores the callback as the control's "InteractionFinishedWithDesc".
    virtual void SetInteractionFinishedWithDesc(InteractionFinishedWithDesc callback) = 0;
};

template <typename Owner>
class HasUIControlProperties : public HasUIControlPropertiesBase,
                               public HasProperties<Owner, UIControlProperties::List> {
};

}  // namespace Brisvel
