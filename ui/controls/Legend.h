#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Text;

// A row of coloured swatches, each beside its text label, that sizes itself to fit them; it
// explains the colours of another control. Created disabled: only an owner that enables it gets
// its hand cursor and clicks. UI thread only.
class Legend : public Window {
public:
    static constexpr const char* kPlaceTextOnLeft = "Place Text on Left";
    static constexpr const char* kTextLabelsYOffset = "Text Labels Y Offset";
    static constexpr uint32_t kDefaultLabelColor = 0xFFAAAAAAu;

    struct LegendItem {
        Controller::BoolParam* state = nullptr;
        std::vector<uint32_t> colors;
        Text* labelWindow = nullptr;
        Rect swatch{0, -1, 0, -1};
        float fraction = 0.0f;
        bool hasFraction = false;
    };

    Legend(Frame* frame, Window* parent, const String& name);
    ~Legend() override;

    Signal<uint32_t&> itemClicked;

    // [ui-thread] A label without a colour of its own is drawn in the default grey.
    void AddItem(uint32_t color, const String& text, std::optional<uint32_t> labelColor = std::nullopt);
    // [ui-thread] Places labels and swatches and fixes the legend's size to what they need.
    void Relayout();

    const std::vector<LegendItem>& GetItems() const { return items_; }
    int32_t GetRequiredWidth() const { return requiredWidth_; }

    String GetTypeName() const override { return "Legend"; }
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;

private:
    void PlaceLabel(LegendItem& item, int32_t& x, int32_t y);
    bool TextOnLeft() const;
    int32_t FontHeight() const;

    int32_t swatchWidth_ = 15;
    int32_t swatchHeight_ = 4;
    int32_t swatchGap_ = 8;
    bool alignRight_ = true;
    uint32_t backgroundColor_ = 0;
    std::vector<std::shared_ptr<Controller::BoolParamMemory>> itemStates_;
    std::vector<LegendItem> items_;
    int32_t requiredWidth_ = 0;
};

}  // namespace UI
