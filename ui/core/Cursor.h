#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/PropertySerializer.h"

namespace UI {

// A mouse cursor: a shape, and for the custom shape the name of the cursor it stands for.
class Cursor {
public:
    // The values are the positions of the names in ShapeNames(), which layouts and the style
    // sheet write.
    enum CursorShape : uint32_t {
        Arrow = 0,
        Hourglass,
        Hand,
        ArrowAll,
        ArrowNESW,
        ArrowNS,
        ArrowNWSE,
        ArrowWE,
        Blank,
        IBeam,
        HBeam,
        Cross,
        ZoomIn,
        ZoomOut,
        CustomIBeam,
        CustomHBeam,
        CustomCross,
        HandGrabOpen,
        HandGrabClosed,
        Lasso,
        MagicWand,
        Custom,
    };
    static constexpr uint32_t kShapeCount = 22;

    // "Arrow", "Hourglass", "Hand", "Arrow All", ... "Custom", in value order.
    static const std::vector<String>& ShapeNames();
    // Exact, case-sensitive; nothing for any other text.
    static std::optional<CursorShape> ShapeFromName(const String& name);

    // The cursor over a resize handle: 0 is the move handle, 1 to 8 the corners and edges
    // clockwise from the top left (opposite handles share a shape); any other index is the arrow.
    static Cursor ForResizeHandle(int32_t index);

    Cursor() = default;
    explicit Cursor(CursorShape shape, String name = String(), uint32_t value = 0)
        : shape_(shape), name_(std::move(name)), value_(value)
    {
    }

    CursorShape GetShape() const { return shape_; }
    // The custom cursor's name (shape Custom only).
    const String& GetName() const { return name_; }
    uint32_t GetValue() const { return value_; }
    bool GetFlag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }

    // [ui-thread] The cursor the system shows. The native cursors are not drawn here yet: the
    // shape shown is what the window core decided, and what tests read.
    static void SetSystemCursor(const Cursor& cursor);
    static const Cursor& GetSystemCursor();

private:
    CursorShape shape_ = Arrow;
    bool flag_ = false;
    String name_;
    uint32_t value_ = 0;
};

// [ui-thread] Registers the property type "Cursor" (the shape names; a key path binds to a
// reporter of shapes) unless the registry has a type of that name.
void RegisterCursorPropertyType(Util::PropertySerializer& registry);

inline constexpr const char* kCursorTypeName = "Cursor";

}  // namespace UI
