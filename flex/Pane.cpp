#include "flex/Pane.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "flex/SkiaDrawContext.h"
#include "ui/core/Window.h"

namespace Brisvel {
namespace {

std::optional<Color> ReadColor(const Util::PropertyHolder& holder, const char* name)
{
    return holder.GetTypedProperty<std::optional<Color>>(String(name)).value_or(std::nullopt);
}

// Each radius mapped through the function, one radius or four alike.
template <typename F>
CornerRadii MapRadii(const CornerRadii& radii, F f)
{
    if (const float* one = std::get_if<float>(&radii.radii))
        return CornerRadii{f(*one)};
    const auto& four = std::get<CornerRadii::Four>(radii.radii);
    return CornerRadii{CornerRadii::Four{f(four.upperLeft), f(four.upperRight), f(four.lowerRight), f(four.lowerLeft)}};
}

}  // namespace

void RepaintViewHandler::operator()() const
{
    if (UI::Window* window = view_.GetBackingWindow())
        window->InvalidateWhole();
}

Pane::Pane(const Rect& frame) : LayoutContainer(frame)
{
    RegisterDefinitions<HasProperties<Pane, PaneProperties::List>>(*this);
    // Child windows are searched before their parent, so the pane's child views still show their
    // tips; the search stops here for everything behind the pane, and the pane shows none itself.
    GetBackingWindow()->SetBlocksMouseClicks(true);
}

Pane::~Pane() = default;

CornerRadii Pane::ClampCornerRadius(const CornerRadii& radii, float cap)
{
    return MapRadii(radii, [cap](float r) { return std::min(r, cap); });
}

CornerRadii Pane::InsetForBorder(const CornerRadii& radii, float cap, float width)
{
    return MapRadii(radii, [cap, width](float r) { return std::min(cap, r - width / 2.0f); });
}

CornerRadii Pane::GetCornerRadius() const
{
    return GetPropertyHolder()
        .GetTypedProperty<CornerRadii>(String(PaneProperties::CornerRadius::kName))
        .value_or(CornerRadii{});
}

void Pane::Draw(const Rect& bounds, DrawContext& context)
{
    // The drawing state belongs to the one implementation; another context draws with its own.
    auto* const state = dynamic_cast<Quendle::DrawContext*>(&context);
    if (state != nullptr)
        state->antiAlias = true;
    const Util::PropertyHolder& holder = GetPropertyHolder();
    const float w = bounds.width;
    const float h = bounds.height;

    if (const std::optional<Color> background = ReadColor(holder, PaneProperties::BackgroundColor::kName)) {
        const float limit = std::min(w, h) / 2.0f;
        const CornerRadii radii = ClampCornerRadius(GetCornerRadius(), limit);
        if (state != nullptr)
            state->fillColor = *background;
        context.FillRoundedRect(bounds, radii);
    }

    const std::optional<Color> border = ReadColor(holder, PaneProperties::BorderColor::kName);
    if (!border)
        return;
    const float b = holder.GetFloatProperty(PaneProperties::BorderWidth::kName).value_or(0.0f);
    // Stroked on the inside of the bounds: the stroke's centre line lies half its width in.
    const Rect stroke{bounds.x + b / 2.0f, bounds.y + b / 2.0f, w - b, h - b};
    const float limit = std::min(w - b, h - b) / 2.0f;
    const CornerRadii radii = InsetForBorder(GetCornerRadius(), limit, b);
    if (state != nullptr) {
        state->strokeColor = *border;
        state->strokeWidth = b;
    }
    context.StrokeRoundedRect(stroke, radii);
}

bool Pane::HitTest(Point point)
{
    return Geometry::ContainsWithEdges(GetBounds(), point.x, point.y);
}

void Pane::OnScroll(ScrollCompositeEvent& event)
{
    for (std::shared_ptr<View> at = GetParent().lock(); at != nullptr; at = at->GetParent().lock()) {
        if (auto* const listener = dynamic_cast<ScrollListener*>(at.get())) {
            // `at` keeps the ancestor alive while it handles the event.
            listener->OnScroll(event);
            return;
        }
    }
}

namespace Private {

ShellPane::ShellPane(const Rect& frame) : Pane(frame)
{
}

ShellPane::~ShellPane() = default;

}  // namespace Private

}  // namespace Brisvel
