#include "flex/HasPropertiesBase.h"

namespace Brisvel {

namespace {

struct LivenessToken {};

}  // namespace

HasPropertiesBase::HasPropertiesBase()
    : ownedHolder_(std::make_unique<Util::PropertyHolder>()), holder_(ownedHolder_.get()),
      liveness_(std::make_shared<LivenessToken>())
{
}

HasPropertiesBase::HasPropertiesBase(Util::PropertyHolder* holder)
    : holder_(holder), liveness_(std::make_shared<LivenessToken>())
{
}

HasPropertiesBase::~HasPropertiesBase()
{
    liveness_.reset();
    ownedHolder_.reset();
}

void HasPropertiesBase::RegisterDefinitionList(PropertyDefinitions definitions)
{
    for (const std::unique_ptr<PropertyDefinitionBase>& definition : definitions) {
        // The holder asks its style sheet itself (GetStyleSheetProperty), and keeps the default
        // when the sheet's value is of another type. It keeps no value beside the value, so the
        // definition's kept value (empty for every type here) has nowhere to go.
        const Util::PropertyHolder::PropertyHandle added =
            holder_->AddProperty(definition->Name(), definition->TypeName(), definition->DefaultValue().second);
        if (!added)
            continue;
        if (std::optional<std::function<void()>> handler = definition->Handler())
            added.entry->changedSignal.ConnectOwned(liveness_, std::move(*handler));
    }
}

}  // namespace Brisvel
