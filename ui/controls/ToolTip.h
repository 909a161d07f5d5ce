#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
class Font;

// The window that shows a tool-tip text: it keeps the text, breaks it into lines (wrapping it to a
// maximum width when asked) and leaves painting and sizing to its subclasses.
class ToolTip : public Window {
public:
    // Wrapping gives up after this many breaks; the rest stays on the last line.
    static constexpr uint32_t kMaxBreaks = 1000;

    // [ui-thread] Named "ToolTip", without a parent.
    explicit ToolTip(Frame* frame);

    void Paint(DrawContext& dc) override = 0;
    // After the lines changed: a subclass resizes itself to them.
    virtual void FitToText() = 0;

    // [ui-thread] Nothing for the text shown already; otherwise wraps (when on), splits into lines
    // at "\n", fits the window to them and repaints it.
    void SetText(const String& text);
    // Breaks the text into lines and fits itself to them.
    void ShowToolTipText(const String& text) override { SetText(text); }
    const String& GetText() const { return text_; }
    const std::vector<String>& GetLines() const { return lines_; }

    void SetWrap(bool wrap, int32_t maxWidth)
    {
        wrap_ = wrap;
        maxWidth_ = maxWidth;
    }
    bool GetWrap() const { return wrap_; }
    int32_t GetMaxWidth() const { return maxWidth_; }
    // Unset: the canvas's default font.
    void SetFontId(std::optional<int32_t> id) { fontId_ = id; }
    const std::optional<int32_t>& GetFontId() const { return fontId_; }

    // How often the lines were made anew.
    uint32_t GetLayoutCount() const { return layoutCount_; }

protected:
    // The canvas's font of the tip; null without a canvas or fonts.
    Font* GetTipFont() const;
    // The display scale of the frame's host window; 1 without one.
    float GetTipScale() const;

private:
    // The byte positions after which the text breaks.
    std::vector<uint32_t> FindBreaks(Font& font, float scale) const;

    String givenText_;
    String text_;
    std::vector<String> lines_;
    int32_t maxWidth_ = 0;
    bool wrap_ = false;
    std::optional<int32_t> fontId_;
    uint32_t layoutCount_ = 0;
};

// The tool tip drawn in code: a black frame round a light-yellow panel with the lines in dark grey.
class SimpleToolTip : public ToolTip {
public:
    static constexpr int32_t kHorizontalPadding = 8;
    static constexpr uint32_t kFrameColor = 0xFF000000u;
    static constexpr uint32_t kFillColor = 0xFFFFFFE0u;
    static constexpr uint32_t kTextColor = 0xFF202020u;

    // [ui-thread] The parent is not used: a tip is a top-level window of its frame.
    SimpleToolTip(Frame* frame, Window* parent = nullptr);

    void Paint(DrawContext& dc) override;
    // The widest line + 8 wide, (font height + 2) × line count + 2 high.
    void FitToText() override;

    // [ui-thread] The line, or an empty (non-null) text past the last one.
    String GetLine(uint32_t index) const;
    // [ui-thread] The widest line's width with the tip's font at the display scale.
    int32_t GetTextWidth() const;
};

}  // namespace UI
