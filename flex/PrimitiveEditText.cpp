#include "flex/PrimitiveEditText.h"

#include <cmath>
#include <vector>

#include "flex/FlexWindow.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/InlineEdit.h"

namespace Brisvel::Primitive {

std::shared_ptr<EditText> EditText::Create(const Rect& frame)
{
    auto view = std::make_shared<EditText>(frame);
    view->Setup();
    return view;
}

EditText::EditText(const Rect& frame) : Label(frame), config_(std::make_unique<EditConfig>())
{
}

EditText::~EditText() = default;

bool EditText::HitTest(Point point)
{
    return Geometry::ContainsWithEdges(GetBounds(), point.x, point.y);
}

void EditText::OnMouseDown(MouseCompositeEvent& event)
{
    EditConfig& config = *config_;
    config.pendingEdit = false;
    const int required = config.trigger == 1 ? 2 : 1;
    if (event.clickCount == required)
        config.pendingEdit = true;
}

void EditText::OnMouseUp(MouseCompositeEvent&)
{
    if (!config_->pendingEdit)
        return;
    config_->pendingEdit = false;
    BeginEdit();
}

void EditText::BeginEdit()
{
    // The entry dispatches every other message of the thread while it is open: a layout reload or
    // the editor closing may drop the last owner of this view meanwhile.
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    if (keepAlive == nullptr)
        return;

    std::optional<String> text;
    if (config_->functions && config_->functions->textForEditing)
        text = config_->functions->textForEditing();
    std::shared_ptr<Window> window = GetRoot();
    UI::Frame* const frame = window != nullptr ? window->GetFrame() : nullptr;
    if (frame == nullptr)
        return;
    String edited = text ? *text : GetText();

    Point origin;
    for (std::shared_ptr<const View> at = keepAlive; at != nullptr; at = at->GetParent().lock()) {
        origin.x += at->GetFrame().x;
        origin.y += at->GetFrame().y;
    }
    const Rect& bounds = GetBounds();
    const UI::Point anchor(static_cast<int32_t>(std::lround(origin.x + bounds.width / 2.0f)),
                           static_cast<int32_t>(std::lround(origin.y + bounds.height / 2.0f)));
    const auto width = static_cast<int32_t>(bounds.width * kEntryWidthFactor);
    const int alignment = GetTextRecord().alignment;
    const int32_t entryAlignment = alignment == 1 || alignment == 2 ? alignment : 0;

    // Only a weak hold on the window across the entry: a window that closes meanwhile must go.
    const std::weak_ptr<Window> openedIn = window;
    window.reset();
    config_->open = true;
    bool accepted = false;
    try {
        accepted = UI::Native::PlatformSupportFactoryImpl::Get().EditTextInline(frame, anchor, edited, width,
                                                                                std::vector<char>{}, entryAlignment);
    } catch (...) {
        config_->open = false;
        throw;
    }
    config_->open = false;
    if (!accepted)
        return;
    const std::shared_ptr<Window> stillIn = openedIn.lock();
    if (stillIn == nullptr || GetRoot() != stillIn)
        return;
    if (config_->functions) {
        // A copy: the commit may replace the functions.
        const std::function<void(const String&)> commit = config_->functions->onCommit;
        if (commit)
            commit(edited);
        return;
    }
    SetText(edited);
}

bool EditText::ReplaceOpenText(const String& text)
{
    return config_->open && UI::Native::ReplaceOpenInlineText(text);
}

}  // namespace Brisvel::Primitive
