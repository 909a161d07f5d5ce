#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "controller/PropertyHolder.h"
#include "flex/View.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace FlexTestSupport {

using Rect = Brisvel::View::Rect;

// A tree's window where only its identity matters (the attach notices): a pointer that compares
// unequal to every other and is never dereferenced, with no host window behind it.
inline std::shared_ptr<Brisvel::Window> WindowToken()
{
    auto owner = std::make_shared<char>();
    return std::shared_ptr<Brisvel::Window>(owner, reinterpret_cast<Brisvel::Window*>(owner.get()));
}

template <typename V = Brisvel::View, typename... Args>
std::shared_ptr<V> MakeView(Args&&... args)
{
    auto view = std::make_shared<V>(std::forward<Args>(args)...);
    view->Setup();
    return view;
}

// A view laid out once, so that its node is clean and a style change shows as dirt.
template <typename V>
std::shared_ptr<V> MakeCleanView(const Rect& frame = Rect{0, 0, 100, 100})
{
    auto view = MakeView<V>(frame);
    view->Layout();
    EXPECT_FALSE(YGNodeIsDirty(view->GetYogaNode()));
    return view;
}

// The holder's property names in the order they were added, without the "Class" every holder has.
inline std::vector<std::string> NamesInOrderOfAdding(const Util::PropertyHolder& holder)
{
    std::vector<const Util::PropertyHolder::Property*> properties;
    for (const Util::PropertyHolder::Property& property : holder.GetProperties())
        properties.push_back(&property);
    std::sort(properties.begin(), properties.end(),
              [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
    std::vector<std::string> names;
    for (const auto* property : properties) {
        if (property->first.Bytes() != Util::PropertyHolder::kClassPropertyName)
            names.push_back(property->first.Bytes());
    }
    return names;
}

// A view that writes every hierarchy notification into a shared log, as "name: event".
class LoggingView : public Brisvel::View, public Brisvel::ViewHierarchyListener {
public:
    LoggingView(std::string name, std::vector<std::string>* log, const Rect& frame = {})
        : Brisvel::View(frame), name_(std::move(name)), log_(log)
    {
    }

    void OnViewWillAttach(std::shared_ptr<Brisvel::Window> window) override
    {
        Log(window ? "will attach" : "will detach");
    }
    void OnViewAttached() override { Log("attached"); }
    void OnChildAdded(const std::shared_ptr<Brisvel::View>& child) override { Log("added " + NameOf(child)); }
    void OnChildWillBeRemoved(const std::shared_ptr<Brisvel::View>& child) override
    {
        Log("removing " + NameOf(child));
    }
    void OnParentWillChange(std::shared_ptr<Brisvel::View> parent) override
    {
        Log("parent will be " + (parent ? NameOf(parent) : std::string("none")));
    }
    void OnParentChanged() override { Log("parent changed"); }

    const std::string& Name() const { return name_; }

private:
    static std::string NameOf(const std::shared_ptr<Brisvel::View>& view)
    {
        auto* logging = dynamic_cast<LoggingView*>(view.get());
        return logging != nullptr ? logging->Name() : std::string("?");
    }
    void Log(const std::string& event) const { log_->push_back(name_ + ": " + event); }

    std::string name_;
    std::vector<std::string>* log_;
};

// A 200 x 100 frame that paints into memory, with the root view's backing window as its top-level
// window, the way the hosting window will install it.
class PaintedFrame {
public:
    PaintedFrame()
    {
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
    }

    void Host(Brisvel::View& root) { UI::Window::SetParent(root.GetBackingWindow(), nullptr, &frame); }
    // One paint: the pre-paint walk (every view's layout step), then the dirty areas.
    void Paint() { frame.Paint(true); }
    void PaintAll()
    {
        frame.InvalidateRect(nullptr, frame.GetRect(), false);
        frame.Paint(true);
    }

    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 199, 0, 99)};
    UI::OffscreenMemoryDrawContext dc{"Flex test context"};
};

}  // namespace FlexTestSupport
