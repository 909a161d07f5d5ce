#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/PropertySerializer.h"
#include "platform/win/Cursor.h"
#include "ui/core/Geometry.h"

namespace UI {

// The native cursor of a custom shape, shared by every cursor of that shape. An owned handle was
// made here and is destroyed with the last reference; the shared arrow is never destroyed.
struct CustomCursorResource {
    CustomCursorResource(bool ownsHandle, Win::HCURSOR cursor) : owned(ownsHandle), handle(cursor) {}
    ~CustomCursorResource();
    CustomCursorResource(const CustomCursorResource&) = delete;
    CustomCursorResource& operator=(const CustomCursorResource&) = delete;

    bool owned = false;
    Win::HCURSOR handle = nullptr;
};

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

    // [ui-thread] The native cursor is made here: the system's for its shapes, the shared custom
    // one for the editor's own (made on first use), the arrow when none can be had.
    Cursor() : Cursor(Arrow) {}
    explicit Cursor(CursorShape shape, String name = String(), uint32_t value = 0);

    // The shape the window core asked for (layouts and the window's property read it).
    CursorShape GetShape() const { return shape_; }
    // The shape the native cursor shows: Arrow for Custom and values outside the list.
    CursorShape GetShownShape() const { return shownShape_; }
    // Never null.
    Win::HCURSOR GetHandle() const { return handle_; }
    const std::shared_ptr<CustomCursorResource>& GetCustomResource() const { return resource_; }

    // [any-thread] The shape's shared custom cursor, made on first use and kept until the library
    // unloads (Hand Grab Open and Closed share one); empty for the system shapes, Custom and
    // values outside the list. One that cannot be made holds the arrow, not owned.
    static std::shared_ptr<CustomCursorResource> CreateCustomCursor(CursorShape shape);

    // A custom shape's picture: 32 rows of 4 bytes from the top, most significant bit leftmost.
    struct Picture {
        int32_t hotX = 0;
        int32_t hotY = 0;
        std::array<uint8_t, 128> andPlane{};
        std::array<uint8_t, 128> xorPlane{};
    };
    // The pictures of Blank, H-Beam, Zoom In and Out, the custom beams and cross and the grabbing
    // hand; none for any other shape.
    static std::optional<Picture> PictureOf(CursorShape shape);
    // The custom cursor's name (shape Custom only).
    const String& GetName() const { return name_; }
    uint32_t GetValue() const { return value_; }
    bool GetFlag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }

    // [ui-thread] The cursor the system shows: the native cursor is set, and the shape is kept for
    // whoever asks which one the window core chose.
    static void SetSystemCursor(const Cursor& cursor);
    static const Cursor& GetSystemCursor();

private:
    CursorShape shape_ = Arrow;
    CursorShape shownShape_ = Arrow;
    std::shared_ptr<CustomCursorResource> resource_;
    Win::HCURSOR handle_ = nullptr;
    bool flag_ = false;
    String name_;
    uint32_t value_ = 0;
};

// [any-thread] The mouse's screen position; (0, 0) when it cannot be read.
Point GetCursorPosition();

// [ui-thread] Registers the property type "Cursor" (the shape names; a key path binds to a
// reporter of shapes) unless the registry has a type of that name.
void RegisterCursorPropertyType(Util::PropertySerializer& registry);

inline constexpr const char* kCursorTypeName = "Cursor";

}  // namespace UI
