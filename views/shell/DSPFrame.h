#pragma once

#include <cstdint>
#include <vector>

#include "controller/ParamTypes.h"
#include "ui/core/Frame.h"
#include "views/shell/EditorPlugin.h"

namespace UI {

class MainPluginWindow;

// The editor's root frame: a frame that knows the plug-in it shows and the main window that made
// it, and tells the host which controls stand under a point. Key paths resolve from the canvas, as
// for every frame. UI thread only.
class DSPFrame : public Frame {
public:
    // The corner that, clicked with Alt held, opens the developer's text entry.
    static constexpr int32_t kConsoleCorner = 20;
    static constexpr int32_t kConsoleEntryX = 100;
    static constexpr int32_t kConsoleEntryY = 10;
    static constexpr int32_t kConsoleEntryWidth = 150;
    static constexpr int32_t kConsoleEntryAlignment = 1;
    // Flag bits of the host's mouse events that the frame reads.
    static constexpr uint32_t kFlagBit1 = 1;
    static constexpr uint32_t kFlagBit4 = 4;
    static constexpr uint32_t kFlagBit8 = 8;
    static constexpr uint32_t kFlagBit16 = 16;

    // Collects the controllers of the windows under a point, topmost first.
    class GetControllersWindowVisitor : public WindowVisitor {
    public:
        explicit GetControllersWindowVisitor(const Point& framePoint) : point_(framePoint) {}
        WindowVisitorResult PostVisit(Window* window) override;
        const std::vector<ControllerRecord>& GetRecords() const { return records_; }

    private:
        Point point_;
        std::vector<ControllerRecord> records_;
    };

    // [ui-thread]
    DSPFrame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name, EditorPlugin* plugin,
             MainPluginWindow* mainWindow);
    ~DSPFrame() override;

    // [ui-thread] Every mouse event passes here before the frame routes it: the developer's corner
    // entry, else the parameter-group notice to the host for the controllers under the point. True
    // when either took the event.
    bool PreviewMouseEvent(uint32_t kind, Point& framePoint, uint32_t modifiers, float dx, float dy) override;
    // [ui-thread] The host's mouse event (kind, frame point, flags).
    virtual bool OnMouseEvent(uint32_t kind, const Point& framePoint, uint32_t flags);

    // [ui-thread] The element parameters by element name and parameter key, through the plug-in's
    // root controller; null when there is none of that kind.
    virtual Controller::FloatParam* FindFloatParam(const String& element, const String& key) const;
    virtual Controller::EnumParam* FindEnumParam(const String& element, const String& key) const;
    virtual Controller::BoolParam* FindBoolParam(const String& element, const String& key) const;

    // [ui-thread] The controllers that the windows under the frame point stand for, popups first;
    // only parameters that name an element parameter give a record.
    std::vector<ControllerRecord> CollectControllers(const Point& framePoint);

    EditorPlugin* GetPlugin() const { return plugin_; }
    MainPluginWindow* GetMainWindow() const { return mainWindow_; }

private:
    EditorPlugin* plugin_;
    MainPluginWindow* mainWindow_;
};

}  // namespace UI
