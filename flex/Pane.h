#pragma once

#include <optional>

#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/EventListeners.h"
#include "flex/LayoutContainer.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"

namespace Brisvel {

// The change handler of properties that only alter how a view looks: the whole backing window is
// repainted at the next paint; nothing about the layout changes.
class RepaintViewHandler {
public:
    explicit RepaintViewHandler(View& view) : view_(view) {}
    // [ui-thread]
    void operator()() const;

private:
    View& view_;
};

namespace PaneProperties {

struct BorderWidth : PropertyDefinition<BorderWidth, FloatPropertyType> {
    static constexpr const char* kName = "BorderWidth";
    static float Default() { return 1.0f; }
};

struct CornerRadius : PropertyDefinition<CornerRadius, Float4DimPropertyType> {
    static constexpr const char* kName = "CornerRadius";
    static CornerRadii Default() { return CornerRadii{1.0f}; }
};

// None: no border is drawn.
struct BorderColor : PropertyDefinition<BorderColor, OptionalProperty<ColorPropertyType>> {
    static constexpr const char* kName = "BorderColor";
    static std::optional<Color> Default() { return std::nullopt; }
};

// None: the pane is not filled.
struct BackgroundColor : PropertyDefinition<BackgroundColor, OptionalProperty<ColorPropertyType>> {
    static constexpr const char* kName = "BackgroundColor";
    static std::optional<Color> Default() { return std::nullopt; }
};

// In declared order; they enter the holder from "BackgroundColor" to "BorderWidth".
using List = PropertyList<BorderWidth, CornerRadius, BorderColor, BackgroundColor>;

}  // namespace PaneProperties

// A layout container that paints a rounded background and a border inside its bounds, takes
// presses anywhere inside them, hands wheel movements to the nearest scrollable ancestor, and
// keeps the tool tips of the windows behind it from showing (its child views keep theirs).
class Pane : public LayoutContainer,
             public MouseListener,
             public ScrollListener,
             public HasProperties<Pane, PaneProperties::List> {
public:
    // [ui-thread] The flex-item, container, "FlexEnabled" and pane properties, in that order; the
    // backing window becomes a tool-tip barrier.
    explicit Pane(const Rect& frame);
    ~Pane() override;

    // [ui-thread] The fill in "BackgroundColor" with the corner radii held to half the shorter
    // side, then the border in "BorderColor", "BorderWidth" wide, stroked inside the bounds.
    void Draw(const Rect& bounds, DrawContext& context) override;
    // [ui-thread] Inside the bounds, edges included.
    bool HitTest(Point point) override;
    // [ui-thread] To the first ancestor that hears scrolling; dropped without one.
    void OnScroll(ScrollCompositeEvent& event) override;

    // [ui-thread] "CornerRadius"; radius 0 for a missing or mistyped entry.
    CornerRadii GetCornerRadius() const;

    // [any-thread] Each radius limited to the cap, one radius or four alike.
    static CornerRadii ClampCornerRadius(const CornerRadii& radii, float cap);
    // [any-thread] Each radius as min(cap, radius - width / 2), for a border stroked inside the
    // bounds; no lower bound, since a negative radius draws square.
    static CornerRadii InsetForBorder(const CornerRadii& radii, float cap, float width);

    // [ui-thread] The handlers of the four pane properties: a repaint.
    template <typename Tag>
    requires std::is_same_v<Tag, PaneProperties::BorderWidth> || std::is_same_v<Tag, PaneProperties::CornerRadius> ||
        std::is_same_v<Tag, PaneProperties::BorderColor> || std::is_same_v<Tag, PaneProperties::BackgroundColor>
    void ApplyProperty(const Tag&) { RepaintViewHandler (*this)(); }
};

namespace Private {

// The panes that make up the shell's areas. They stop input: every mouse event and every wheel
// movement over an empty part of one is taken there, so nothing behind or above it hears of it.
class ShellPane : public Pane {
public:
    explicit ShellPane(const Rect& frame);
    ~ShellPane() override;

    void OnMouseDown(MouseCompositeEvent& event) override { Consume(event); }
    void OnMouseUp(MouseCompositeEvent& event) override { Consume(event); }
    void OnMouseMove(MouseCompositeEvent& event) override { Consume(event); }
    void OnMouseEnter(MouseCompositeEvent& event) override { Consume(event); }
    void OnMouseExit(MouseCompositeEvent& event) override { Consume(event); }
    void OnRightMouseDown(MouseCompositeEvent& event) override { Consume(event); }
    void OnRightMouseUp(MouseCompositeEvent& event) override { Consume(event); }
    // Not handed on to a scrollable ancestor, as a plain pane does.
    void OnScroll(ScrollCompositeEvent& event) override { Consume(event); }

private:
    static void Consume(Event& event) { event.ignored = false; }
};

}  // namespace Private

}  // namespace Brisvel
