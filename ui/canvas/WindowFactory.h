#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "QxBase/Util/String.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

class Frame;
class Window;

// The window types that a layout's "NewChild" entries may create, by type name. Each canvas owns
// one; the window classes register themselves into it. UI thread only.
class WindowFactory {
public:
    // Makes a window of one type: (frame, parent window or null, name). The window joins its
    // parent, or the frame's top-level windows, as any window does, and belongs to them.
    using Creator = std::function<Window*(Frame*, Window*, const String&)>;

    // [ui-thread] False, and nothing changes, when the name is registered already. The type is the
    // class the creator makes: GetTypeName answers the name for windows of exactly that class.
    bool RegisterType(const String& typeName, const std::type_info& type, Creator creator);
    template <typename W>
    bool RegisterType(const String& typeName)
    {
        return RegisterType(typeName, typeid(W), [](Frame* frame, Window* parent, const String& name) -> Window* {
            return new W(frame, parent, name);
        });
    }

    // [ui-thread] The design interface of a new window of the type, or null when the type is not
    // registered or its creator made nothing.
    Quendle::DesignInterface* CreateWindow(const String& typeName, Frame* frame, Quendle::DesignInterface* parent,
                                           const String& name) const;
    // [ui-thread] The registered name of the window's own class; empty when it has none.
    String GetTypeName(const Window* window) const;

private:
    std::map<std::string, Creator> creators_;
    std::unordered_map<std::type_index, String> names_;
};

}  // namespace UI
