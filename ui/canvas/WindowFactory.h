#pragma once

#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "QxBase/Util/String.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

class Frame;
class Window;

// The window types that a layout's "NewChild" entries may create, by type name. Each canvas owns
// one; the registrants fill it when the editor's main window is built. UI thread only.
class WindowFactory {
public:
    // Makes a window of one type: (frame, parent or null, window name) → its design interface.
    using Creator = std::function<Quendle::DesignInterface*(Frame*, Quendle::DesignInterface*, String&)>;
    using Creators = std::map<String, Creator>;
    // Makes a window of one type from the frame, the parent window (or null) and the name: the new
    // window, or null.
    using WindowCreator = std::function<Window*(Frame*, Window*, String&)>;

    // The factory's form of a window creator: design interfaces in and out; a creator that makes
    // nothing gives null.
    static Creator Wrap(WindowCreator create);

    // [ui-thread] False, the creator discarded and nothing changed, when the name or the type is
    // registered already.
    bool RegisterWindowType(const String& typeName, Creator creator, const std::type_info& type);
    // [ui-thread] A creator of W made with (frame, parent window or null, name).
    template <typename W>
    bool RegisterWindowType(const String& typeName)
    {
        return RegisterWindowType(
            typeName,
            [](Frame* frame, Quendle::DesignInterface* parent, String& name) -> Quendle::DesignInterface* {
                Window* const window = new W(frame, parent != nullptr ? parent->GetWindow() : nullptr, name);
                return window->GetDesignInterface();
            },
            typeid(W));
    }
    // [ui-thread] Registers only the names not taken yet: a second main window on the same canvas
    // adds nothing.
    template <typename W>
    void RegisterIfNew(const String& typeName)
    {
        if (!Contains(typeName))
            RegisterWindowType<W>(typeName);
    }

    // [ui-thread] W's row made by the creator, unless the name is taken. A type the factory refuses
    // (W is registered under another name already) leaves the row out; that is no error.
    template <typename W>
    void RegisterIfNew(const String& typeName, WindowCreator create)
    {
        if (!Contains(typeName))
            RegisterWindowType(typeName, Wrap(std::move(create)), typeid(W));
    }

    bool Contains(const String& typeName) const { return creators_.count(typeName) != 0; }

    // [ui-thread] The design interface of a new window of the type, or null when the type is not
    // registered or its creator made nothing. A window its constructor did not attach becomes
    // the parent's child; it is marked as made by a layout.
    Quendle::DesignInterface* CreateWindow(const String& typeName, Frame* frame, Quendle::DesignInterface* parent,
                                           const String& name) const;
    // [ui-thread] The name registered for the interface's run-time type; a null text for null or
    // an unregistered type.
    String GetRegisteredTypeName(const Quendle::DesignInterface* window) const;
    // The registered names, in name order.
    const Creators& GetTypeNames() const { return creators_; }

private:
    Creators creators_;
    std::map<std::type_index, String> typeNames_;
};


}  // namespace UI
