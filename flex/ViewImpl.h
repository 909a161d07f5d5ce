#pragma once

#include <memory>
#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "QxBase/Util/QxUUID.h"
#include "flex/Flex.h"
#include "flex/View.h"
#include "ui/core/Window.h"

namespace Brisvel {

// The private state of a view, owned by the view alone. The parent owns the child through the
// children vector; the child's parent pointer owns nothing.
class View::Impl {
public:
    explicit Impl(View& view);
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // Children lose their parent and leave the backing window, the node is freed, the backing
    // window deleted, and the children released.
    ~Impl();

    // Parent first, up to the root; weak, since listeners may take views out of the tree.
    std::vector<std::weak_ptr<View>> Ancestors() const;
    // The exit of a property-sync guard; the depth never drops below 0.
    void ReleasePropertySyncGuard();

    View& owner;
    View* parent = nullptr;
    std::weak_ptr<Window> window;
    std::vector<std::shared_ptr<View>> children;
    Util::QxUUID identifier;
    String identifierText;
    std::unique_ptr<UI::Window> backingWindow;
    YGNodeRef node = nullptr;
    Flex flex;
    int propertySyncDepth = 0;
    std::string name;
    std::string description;
    bool flexEnabled = true;
    bool needsLayout = false;
};

}  // namespace Brisvel
