#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "flex/PropertyDefinition.h"

namespace Brisvel {

// The property container of a flex view: a property holder of its own, or one borrowed from the
// classic window the view wraps. Handlers that the view connects to its properties are tracked by
// the liveness token, which goes first when the view dies, so no handler runs into a dying view.
class HasPropertiesBase {
public:
    // [ui-thread] Makes and owns a holder of its own.
    HasPropertiesBase();
    // [ui-thread] Uses the holder without owning it; it must outlive this object.
    explicit HasPropertiesBase(Util::PropertyHolder* holder);
    HasPropertiesBase(const HasPropertiesBase&) = delete;
    HasPropertiesBase& operator=(const HasPropertiesBase&) = delete;
    virtual ~HasPropertiesBase() = 0;

    Util::PropertyHolder& GetPropertyHolder() const { return *holder_; }
    bool OwnsPropertyHolder() const { return ownedHolder_ != nullptr; }
    const std::shared_ptr<void>& GetLivenessToken() const { return liveness_; }

    // [ui-thread] The holder's code set: replaces the value when the held type matches, emits the
    // change signal, and from then on the style sheet no longer reaches the value.
    template <typename T>
    bool SetProperty(const String& name, T value)
    {
        return holder_->SetTypedProperty<T>(name, std::move(value));
    }

    // [ui-thread] Adds one level's properties to the holder: Level is the level's HasProperties
    // (or a class derived from it), the applier what its handlers call. Called once per level
    // from the owner's constructor, base level first.
    template <typename Level, typename Applier = Level>
    void RegisterDefinitions(Applier& applier)
    {
        RegisterDefinitionList(Level::MakeDefinitions(applier));
    }

    // [ui-thread] In list order: a style-sheet value of the holder's classes (the last class that
    // has the name wins) replaces the default; a name the holder has already is left alone, its
    // handler unconnected. No handler runs here: a value chosen now reaches the view when the
    // view reads it or when the property next changes.
    void RegisterDefinitionList(PropertyDefinitions definitions);

private:
    std::unique_ptr<Util::PropertyHolder> ownedHolder_;
    Util::PropertyHolder* holder_;
    std::shared_ptr<void> liveness_;
};

}  // namespace Brisvel
