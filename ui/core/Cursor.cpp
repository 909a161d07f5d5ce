/*
 * Translates between cursor shapes and their names, picks shapes for resize handles, and sets the
 * system cursor while remembering which one was set. The remembered cursor is a single static that
 * the setter and the getter share. The scoped cursor goes through that setter at both ends of its
 * life, so the remembered cursor follows it too.
 */
#include "ui/core/Cursor.h"
#include "ui/core/ScopedCursor.h"

#include <iterator>

namespace UI {

namespace {

Cursor& SystemCursor()
{
    static Cursor cursor;
    return cursor;
}

}  // namespace

const std::vector<String>& Cursor::ShapeNames()
{
    // The order must match CursorShape, since a position is cast straight to a shape: "Hand" at
    // index 2 is Hand = 2. A name inserted midway would shift every later shape.
    static const std::vector<String> names = {
        "Arrow",
        "Hourglass",
        "Hand",
        "Arrow All",
        "Arrow NE-SW",
        "Arrow N-S",
        "Arrow NW-SE",
        "Arrow W-E",
        "Blank",
        "I-Beam",
        "H-Beam",
        "Cross",
        "Zoom In",
        "Zoom Out",
        "Custom I-Beam",
        "Custom H-Beam",
        "Custom Cross",
        "Hand Grab Open",
        "Hand Grab Closed",
        "Lasso",
        "Magic Wand",
        "Custom",
    };
    return names;
}

std::optional<Cursor::CursorShape> Cursor::ShapeFromName(const String& name)
{
    const std::vector<String>& names = ShapeNames();
    for (uint32_t index = 0; index < names.size(); ++index) {
        if (names[index].Bytes() == name.Bytes())
            return static_cast<CursorShape>(index);
    }
    return std::nullopt;
}

Cursor Cursor::ForResizeHandle(int32_t index)
{
    static constexpr CursorShape kHandleShapes[] = {ArrowAll,  ArrowNWSE, ArrowWE,   ArrowNESW, ArrowNS,
                                                    ArrowNWSE, ArrowWE,   ArrowNESW, ArrowNS};
    if (index < 0 || index >= static_cast<int32_t>(std::size(kHandleShapes)))
        return Cursor(Arrow);
    return Cursor(kHandleShapes[index]);
}

void Cursor::SetSystemCursor(const Cursor& cursor)
{
    // The stored copy also holds a reference to the cursor's shared custom resource, so the handle
    // is not destroyed while it is on show.
    SystemCursor() = cursor;
    Win::SetCursor(cursor.GetHandle());
}

const Cursor& Cursor::GetSystemCursor()
{
    return SystemCursor();
}

ScopedCursor::ScopedCursor() : active_(true), restore_(Cursor::Arrow)
{
    Cursor::SetSystemCursor(Cursor(Cursor::Hourglass));
}

ScopedCursor::~ScopedCursor()
{
    if (!active_)
        return;
    Cursor::SetSystemCursor(restore_);
    restore_ = Cursor();
    active_ = false;
}

void RegisterCursorPropertyType(Util::PropertySerializer& registry)
{
    registry.RegisterEnumType<Cursor::CursorShape>(kCursorTypeName, Cursor::ShapeNames());
}

}  // namespace UI
