/*
 * Answers the designer's questions about a flex view from the view itself and its parent's kind,
 * and turns designer edits into frame changes, insertions and removals. The rules on moving,
 * sizing and saving geometry pass through ParentKind, so they follow a reparented view or a
 * switched flex layout at the next call. The class at the end serves views that wrap a classic
 * window and lets that window's answers through where the layout does not decide.
 */
#include "flex/ViewDesignInterface.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "flex/Geometry.h"
#include "flex/HasPropertiesBase.h"
#include "flex/LayoutContainer.h"
#include "flex/View.h"
#include "ui/core/Window.h"

namespace Brisvel {
namespace {

// The design states that the layout writer tells apart.
constexpr uint32_t kSavedInTheParent = 0;
constexpr uint32_t kSavedInItsOwnFile = 2;
constexpr uint32_t kTopOfTree = 3;
constexpr uint32_t kNeverSaved = 4;

// Half away from zero, held to the classic coordinate range.
int32_t RoundedCoordinate(float value)
{
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(value))
        return 0;
    const float rounded = std::round(value);
    if (rounded <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The largest float below 2^31: int32 max itself is not a float.
    if (rounded >= 2147483520.0f)
        return 2147483520;
    return static_cast<int32_t>(rounded);
}

}  // namespace

ViewDesignInterface::ViewDesignInterface(UI::Window* backing, View& view)
    : UI::WindowDesignInterface(backing), view_(view)
{
}

Util::PropertyHolder* ViewDesignInterface::GetPropertyHolder() const
{
    // A cast across the object: View does not derive from HasPropertiesBase, so this succeeds only
    // when the concrete class inherits both.
    auto* const properties = dynamic_cast<HasPropertiesBase*>(&view_);
    return properties != nullptr ? &properties->GetPropertyHolder() : nullptr;
}

const std::type_info& ViewDesignInterface::GetTypeInfo() const
{
    // Through the reference, typeid yields the view's dynamic class, not View.
    return typeid(view_);
}

String ViewDesignInterface::GetName() const
{
    return String(std::string(view_.GetName()));
}

String ViewDesignInterface::GetDisplayName() const
{
    const std::string& name = view_.GetName();
    const std::string& description = view_.GetDescription();
    if (name.empty() && description.empty())
        return String(Quendle::ReadableTypeName(typeid(view_)));
    if (description.empty())
        return String(std::string(name));
    if (name.empty())
        return String(fmt::format("'{}'", description));
    // Name ok with description Confirm reads: ok 'Confirm'.
    return String(fmt::format("{} '{}'", name, description));
}

UI::Rect ViewDesignInterface::GetBounds() const
{
    return Geometry::ToClassicRect(view_.GetFrame());
}

UI::Point ViewDesignInterface::GetFramePosition() const
{
    // The root's own frame places the whole tree in its host and is no part of the origin.
    float x = 0.0f;
    float y = 0.0f;
    std::shared_ptr<View> parent = view_.GetParent().lock();
    const View* current = &view_;
    // A frame counts only while its view has a parent, so a lone root answers (0, 0). The sum is
    // rounded once at the end: x offsets 10.4 and 20.3 give 30.7, hence 31, where rounding each
    // first would give 30.
    while (parent != nullptr) {
        x += current->GetFrame().x;
        y += current->GetFrame().y;
        current = parent.get();
        parent = parent->GetParent().lock();
    }
    return UI::Point(RoundedCoordinate(x), RoundedCoordinate(y));
}

void ViewDesignInterface::SetBounds(const UI::Rect& bounds)
{
    // Tests for presence, not value: a parent that places freely answers 0 and must still pass.
    if (!ParentKind())
        return;
    // Widened first: the corners of a hostile rectangle may lie further apart than int32 holds.
    const auto width = static_cast<float>(int64_t{bounds.x2} - bounds.x1 + 1);
    // Corners are inclusive: y1 = 5 and y2 = 14 make a height of 10.
    const auto height = static_cast<float>(int64_t{bounds.y2} - bounds.y1 + 1);
    view_.ModifyFrame([&](View::Rect& frame) {
        frame = View::Rect{static_cast<float>(bounds.x1), static_cast<float>(bounds.y1), width, height};
    });
}

bool ViewDesignInterface::IsPositionFixed() const
{
    const std::optional<uint32_t> parent = ParentKind();
    return !parent || *parent == kLaysOutChildrenByFlex;
}

void ViewDesignInterface::Reparent(Quendle::DesignInterface* child)
{
    // This cast must come first: a view's interface is also a WindowDesignInterface, and the
    // branch below would move its backing window without inserting the view into the tree.
    if (auto* const childView = dynamic_cast<ViewDesignInterface*>(child)) {
        // The view refuses a child that would close a cycle (itself or one of its ancestors).
        view_.InsertChild(childView->view_.shared_from_this());
        return;
    }
    if (auto* const childWindow = dynamic_cast<UI::WindowDesignInterface*>(child))
        UI::Window::SetParent(childWindow->GetWindow(), designed_, nullptr);
}

void ViewDesignInterface::SetLayoutKey(const String& key)
{
    // A virtual call: this class ignores the mode, while the wrapping class passes it to the
    // window's interface.
    SetDesignerMode(key.IsEmpty() ? kSavedInTheParent : kSavedInItsOwnFile);
    if (designed_ != nullptr)
        designed_->SetLayoutKey(key.IsNull() ? String("") : key);
}

uint32_t ViewDesignInterface::GetDesignerMode() const
{
    if (view_.GetName().empty())
        return kNeverSaved;
    // Always true here for a named view, but the wrapping class asks its window instead; a false
    // answer there skips the key.
    if (GetSaveFlag()) {
        const std::optional<String> key = GetLayoutKey();
        if (key && !key->IsEmpty())
            return kSavedInItsOwnFile;
    }
    return ParentKind() ? kSavedInTheParent : kTopOfTree;
}

bool ViewDesignInterface::GetSaveFlag() const
{
    return !view_.GetName().empty();
}

uint32_t ViewDesignInterface::GetKind() const
{
    return view_.IsFlexEnabled() ? kLaysOutChildrenByFlex : kPlacesChildrenFreely;
}

void ViewDesignInterface::SetFlexEnabled(bool enabled)
{
    // A container keeps the switch in its property, whose handler switches the view: a layout
    // saved afterwards then says what the designer chose.
    if (auto* const container = dynamic_cast<LayoutContainer*>(&view_)) {
        if (container->SetProperty(LayoutContainerProperties::FlexEnabled::kName, enabled))
            return;
    }
    // Also reached by a container whose SetProperty answered false.
    view_.SetFlexEnabled(enabled);
}

void ViewDesignInterface::DeleteWindow()
{
    view_.RemoveFromParent();
}

// An empty result equals no kind, not even 0, so a root counts neither as freely placed nor as
// laid out by flex.
std::optional<uint32_t> ViewDesignInterface::ParentKind() const
{
    const Quendle::DesignInterface* const parent = GetParent();
    return parent != nullptr ? std::optional<uint32_t>(parent->GetKind()) : std::nullopt;
}

}  // namespace Brisvel

namespace Quendle::internal {

bool ViewDesignInterface::IsFixedWidth() const
{
    return IsPositionFixed() || (designed_ != nullptr && designed_->IsFixedWidth());
}

bool ViewDesignInterface::IsFixedHeight() const
{
    return IsPositionFixed() || (designed_ != nullptr && designed_->IsFixedHeight());
}

uint32_t ViewDesignInterface::GetDesignerMode() const
{
    if (GetView().GetName().empty())
        return designed_ != nullptr ? designed_->GetDesignerMode() : 0;
    // The qualified call avoids recursion, yet GetSaveFlag inside it still resolves to this class.
    return Brisvel::ViewDesignInterface::GetDesignerMode();
}

bool ViewDesignInterface::WindowSaves(const char* property) const
{
    // Only a flex parent rules saving out; unlike in the base class, a view without a parent still
    // gets the window's answer.
    if (ParentLaysOutByFlex())
        return false;
    return designed_ != nullptr && designed_->GetBoolProperty(property).value_or(false);
}

}  // namespace Quendle::internal
