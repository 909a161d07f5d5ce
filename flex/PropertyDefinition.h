#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"

namespace Brisvel {

// What registration needs to know of one property: its name, type name, default and the handler
// that applies a change to the view. Definitions live only while a class registers its list.
class PropertyDefinitionBase {
public:
    PropertyDefinitionBase() = default;
    PropertyDefinitionBase(const PropertyDefinitionBase&) = default;
    PropertyDefinitionBase& operator=(const PropertyDefinitionBase&) = default;
    virtual ~PropertyDefinitionBase();

    virtual String Name() const = 0;
    virtual String TypeName() const = 0;
    // (kept value, value): the kept value is what a type stores beside the value for writing it
    // back as text; every type here keeps nothing.
    virtual std::pair<boost::any, boost::any> DefaultValue() const = 0;
    // None when the property needs nothing done on a change.
    virtual std::optional<std::function<void()>> Handler() const;

    std::function<void()> handler;
};

using PropertyDefinitions = std::vector<std::unique_ptr<PropertyDefinitionBase>>;

// The base of every property tag: the tag gives the name (kName) and the default (Default()), the
// type class the value type and the type name.
template <typename Tag, typename TypeClass>
class PropertyDefinition : public PropertyDefinitionBase {
public:
    using Type = TypeClass;
    using ValueType = typename TypeClass::ValueType;

    String Name() const override { return String(Tag::kName); }
    String TypeName() const override { return String(TypeClass::TypeName()); }
    std::pair<boost::any, boost::any> DefaultValue() const override
    {
        return {boost::any(), boost::any(ValueType(Tag::Default()))};
    }
};

template <typename... Tags>
struct PropertyList {
};

template <typename Owner, typename List>
class HasProperties;

// The level of a class hierarchy that adds the listed properties. Empty: it only knows how to make
// the list's definitions, the last tag first, which is the order in which they enter the holder.
template <typename Owner, typename... Tags>
class HasProperties<Owner, PropertyList<Tags...>> {
public:
    using List = PropertyList<Tags...>;

    // A tag whose applier has ApplyProperty(const Tag&) gets a handler calling it. The applier
    // must live as long as the handler's connection, which the owner's liveness token tracks.
    template <typename Applier>
    static PropertyDefinitions MakeDefinitions(Applier& applier)
    {
        PropertyDefinitions definitions;
        definitions.reserve(sizeof...(Tags));
        (definitions.insert(definitions.begin(), MakeDefinition<Tags>(applier)), ...);
        return definitions;
    }

private:
    template <typename Tag, typename Applier>
    static std::unique_ptr<PropertyDefinitionBase> MakeDefinition(Applier& applier)
    {
        auto definition = std::make_unique<Tag>();
        if constexpr (requires { applier.ApplyProperty(std::declval<const Tag&>()); })
            definition->handler = [&applier] { applier.ApplyProperty(Tag{}); };
        return definition;
    }
};

}  // namespace Brisvel
