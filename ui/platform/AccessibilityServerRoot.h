#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controller/Object.h"

namespace UI {

class Frame;
class Window;

namespace Native {

// What a frame tells the accessibility root of its tree. Reference-counted: the last Release
// deletes the root. UI thread only.
class AccessibilityServerRoot {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // A window joined the tree, left it, or took the keyboard focus (null: nobody has it).
    virtual void WindowAdded(Window* window) = 0;
    virtual void WindowRemoved(Window* window) = 0;
    virtual void FocusMoved(Window* window) = 0;
    // The frame goes: nothing of it may be reached any more.
    virtual void Detach() = 0;

protected:
    virtual ~AccessibilityServerRoot();
};

// The root of one frame's accessibility tree, kept in process: the windows of the tree as its
// servers and the top-level ones among them, and where the focus is. The lists are shared with
// the requests that walk them, so a walk keeps its list while the tree changes.
class AccessibilityServerRootWin32 final : public Object, public AccessibilityServerRoot {
public:
    static constexpr const char* kName = "AccessibilityServer (Top-Level)";

    // [ui-thread] One reference, the creator's; the frame's windows are visited at once.
    explicit AccessibilityServerRootWin32(Frame* frame);

    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override;
    void WindowAdded(Window* window) override;
    void WindowRemoved(Window* window) override;
    void FocusMoved(Window* window) override { focus_ = window; }
    void Detach() override;

    Frame* GetFrame() const { return frame_; }
    uint32_t GetReferenceCount() const { return references_; }
    std::shared_ptr<const std::vector<Window*>> GetServers() const { return servers_; }
    std::shared_ptr<const std::vector<Window*>> GetTopLevelServers() const { return topLevel_; }
    Window* GetFocus() const { return focus_; }

private:
    ~AccessibilityServerRootWin32() override = default;
    // Copy on write: a walk in progress keeps the list it holds.
    static void Remove(std::shared_ptr<std::vector<Window*>>& list, const Window* window);

    Frame* frame_;
    std::shared_ptr<std::vector<Window*>> servers_ = std::make_shared<std::vector<Window*>>();
    std::shared_ptr<std::vector<Window*>> topLevel_ = std::make_shared<std::vector<Window*>>();
    Window* focus_ = nullptr;
    uint32_t references_ = 1;
};

}  // namespace Native

}  // namespace UI
