#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
class Text;

// How a multi-line text places its lines; the property type "MultiTextJustification".
enum class Justification : int { Left = 0, Center = 1, Right = 2 };

// A text of several lines: split at line feeds and, unless it fits itself to its lines, wrapped to
// its width, each line one UI::Text child. A tab marks a hanging indent: wrapped continuation
// lines start where the text after the tab starts. Created disabled. UI thread only.
class MultiText : public Window {
public:
    static constexpr const char* kJustificationTypeName = "MultiTextJustification";

    // [ui-thread]
    MultiText(Frame* frame, Window* parent, const String& name, const String& text,
              std::optional<unsigned int> fontId = std::nullopt, bool fitToLines = false,
              Justification justification = Justification::Left, std::optional<uint32_t> color = std::nullopt);
    ~MultiText() override;
    // [ui-thread] An empty text of that name, owned by its parent; the layouts make theirs so.
    static MultiText* Create(Frame* frame, Window* parent, const String& name);

    // [ui-thread] Replaces every line window by new ones for the current text, width and font.
    void LayoutLines();
    // [ui-thread] The pieces of the text for the width, measured with the label, and the indent of
    // each piece. With fitToLines only line feeds split.
    static void SplitLines(const String& text, int32_t width, const Text& measure, bool fitToLines,
                           std::vector<String>& lines, std::vector<int32_t>& indents);
    void SplitLines(const String& text, int32_t width, const Text& measure, std::vector<String>& lines,
                    std::vector<int32_t>& indents) const
    {
        SplitLines(text, width, measure, fitToLines_, lines, indents);
    }

    // [ui-thread] The width of that line, or of the widest without an index; nothing without lines
    // or for an index beyond them.
    void FitWidthToLines(std::optional<unsigned int> line = std::nullopt);
    // [ui-thread] The height of n lines (all without a count) with the line spacing.
    void FitHeightToLines(std::optional<int32_t> count = std::nullopt);
    // [ui-thread] Extra pixels between lines, may be negative.
    void SetLineSpacing(int32_t spacing);
    int32_t GetLineSpacing() const { return lineSpacing_; }
    // [ui-thread] What every new line takes: the font id.
    void ApplyLineStyle(Text& line);

    // [ui-thread] Sets "Text"; an equal text lays out nothing.
    void SetText(String text);
    const String& GetText() const { return text_; }
    std::optional<unsigned int> GetFontId() const { return fontId_; }
    Justification GetJustification() const { return justification_; }
    bool IsFitToLines() const { return fitToLines_; }
    const std::vector<std::shared_ptr<Text>>& GetLines() const { return lines_; }
    // How many times the lines were laid out.
    uint32_t GetLayoutCount() const { return layoutCount_; }

    Signal<>& GetMouseDownSignal() { return mouseDownSignal_; }
    Signal<>& GetDoubleClickSignal() { return doubleClickSignal_; }

    void Layout() override;
    void OnColorChanged() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    void OnDisplayScaleChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;

private:
    void RegisterJustificationProperty();
    void OnJustificationPropertyChanged();
    std::shared_ptr<Text> CreateLine();
    int32_t LineHeight() const;
    void DropLines();

    String text_;
    std::optional<unsigned int> fontId_;
    int32_t lineSpacing_ = 0;
    bool fitToLines_;
    Justification justification_;
    std::vector<std::shared_ptr<Text>> lines_;
    Size laidOutSize_{-1, -1};
    bool layoutValid_ = false;
    uint32_t layoutCount_ = 0;
    Signal<> mouseDownSignal_;
    Signal<> doubleClickSignal_;
};

}  // namespace UI
