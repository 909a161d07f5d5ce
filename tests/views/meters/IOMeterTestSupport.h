#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/meter/LevelResults.h"
#include "tests/support/IOPanelParams.h"
#include "tests/support/MemoryArchive.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOReadoutPanel.h"

namespace IOMeterTest {

// The glyph strips come from the process's archive, which the library embeds.
inline bool OpenProcessArchive()
{
    return Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
}

using TestSupport::LevelParams;

inline std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

inline std::string Placeholder(const char* name, int x, int width, int height)
{
    return std::string("<NewChild Name=\"") + name + "\" Type=\"Window\" X=\"" + std::to_string(x) +
           "\" Y=\"0\" Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\" />";
}

// Every controller key path of the meter into dsp.Level Meter Input, as the I/O panel's layout
// binds them.
inline std::string ControllerProperties()
{
    const char* const bound[][2] = {
        {"Enable Controller", "Enable"},
        {"Show Peak Hold Controller", "Show Peak Hold"},
        {"Enable LUFS Controller", "Enable LUFS"},
        {"Readout Type Controller", "Readout Type"},
        {"Peak/RMS Scale Type Controller", "Peak/RMS Scale Type"},
        {"K-System Scale Type Controller", "K-System Scale Type"},
        {"LUFS Scale Type Controller", "LUFS Scale Type"},
        {"Meter Source Controller", "Meter Source"},
        {"LUFS Target Type Controller", "LUFS Target Type"},
        {"Peak Target Controller", "Peak Target"},
        {"Loudness Target Controller", "Loudness Target"},
        {"Loudness Tolerance Controller", "Loudness Tolerance"},
        {"LRA Target Low Controller", "LRA Target Low"},
        {"LRA Target High Controller", "LRA Target High"},
        {"Display Type", "Display Type"},
    };
    std::string properties;
    for (const auto& [property, parameter] : bound)
        properties += Property(property, "KeyPath", std::string("dsp.Level Meter Input.") + parameter);
    return properties;
}

// A hand-written stand-in of the I/O panel's layout: the meter at (0, 0), 25 x 112, bound to the
// input element, with the placeholders of its bars, and the readout panel with its readouts.
inline std::string MeterLayout(const std::string& extra = std::string())
{
    std::string meter = "<Child Name=\"Input IOLevelMeter\" X=\"0\" Y=\"0\" Width=\"25\" Height=\"112\">";
    meter += ControllerProperties();
    meter += Property("LevelMeter Stream Level Result Delegate", "KeyPath",
                      "meter.Level Meter Input.LevelMeter Stream Level 0");
    meter += Property("Peak Indicator Height", "UInt", "4") + Property("Peak Bar Alpha", "UInt", "100");
    meter += extra;
    meter += Placeholder("Stereo Left 0", 0, 11, 112) + Placeholder("Stereo Right 0", 14, 11, 112);
    meter += Placeholder("Mid 0", 8, 9, 112) + Placeholder("Side 0", 0, 6, 112) + Placeholder("Side 1", 19, 6, 112);
    meter += Placeholder("LUFS 0", 5, 15, 112);
    meter += "</Child>";
    std::string panel = "<Child Name=\"I/O Readout Panel\" X=\"40\" Y=\"0\" Width=\"190\" Height=\"45\">";
    const struct {
        int index, x, y;
    } placed[] = {{0, 4, 6},     {1, 34, 6},    {6, 123, 6},  {7, 150, 6},   {12, 4, 27}, {13, 34, 27},
                  {18, 123, 27}, {19, 150, 27}, {24, 17, 27}, {25, 133, 27}, {26, 64, 6}, {27, 93, 6}};
    for (const auto& p : placed)
        panel += "<Child Name=\"I/O Readout " + std::to_string(p.index) + "\" X=\"" + std::to_string(p.x) + "\" Y=\"" +
                 std::to_string(p.y) + "\" Width=\"29\" Height=\"13\" />";
    panel +=
        Property("IOReadout Text Blue", "Color", "313A42.FF") + Property("IOReadout Text Yellow", "Color", "EBEBEB.FF");
    panel +=
        Property("IOReadout Text Red", "Color", "FF5766.FF") + Property("IOReadout Text Gray", "Color", "A5ACB2.FF");
    panel += "</Child>";
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + meter + panel +
           "</QxCanvasLayout-1>\n";
}

// The I/O panel's readout flags: every kind but the four across-channel ones.
inline UI::IOReadoutPanel::Flags PanelFlags()
{
    return {true, true, true, true, true, true, true, true, false, false, false, false};
}

// A canvas with the layout in an archive of its own, font 0 and the element's settings under
// "dsp", and a frame on it; Build makes the panel's root, the readout panel and the meter there,
// and loads the layout.
struct MeterRig {
    explicit MeterRig(const std::string& layout = MeterLayout()) : archive{{{"UI/Layouts/IOMeterTest.layout", layout}}}
    {
        OpenProcessArchive();
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        canvas.SetResourceArchive(archive.archive);
        canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
        canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&params.dsp)));
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
    }
    // A paint pass empties the dirty list, so that a test sees only its own invalidations.
    void ClearDirty() { frame.Paint(true); }

    UI::IOLevelMeter* Build(DSP::ChannelConfig config = 1, bool load = true) { return BuildIn(frame, config, load); }
    // The same in another frame of this canvas (a host window's).
    UI::IOLevelMeter* BuildIn(UI::Frame& into, DSP::ChannelConfig config = 1, bool load = true)
    {
        root = new UI::Window(&into, nullptr, "IO Panel");
        root->SetBounds(0, 0, 240, 120);
        into.SetRootWindow(root);
        panel = new UI::IOReadoutPanel(&into, root, "I/O Readout Panel", 0, PanelFlags());
        panel->SetBounds(40, 0, 190, 45);
        meter =
            new UI::IOLevelMeter(&into, root, "Input IOLevelMeter", config, nullptr, nullptr, panel, {-96.0f, 0.0f}, 0);
        meter->SetBounds(0, 0, 25, 112);
        if (load)
            loaded = root->LoadLayout("IOMeterTest");
        return meter;
    }

    // One result whose first records are the given ones.
    static std::unique_ptr<DSP::Meter::Level::LevelResult> Result(
        const std::vector<DSP::Meter::Level::ChannelLevels>& records)
    {
        auto result = std::make_unique<DSP::Meter::Level::LevelResult>();
        for (size_t i = 0; i < records.size() && i < result->records.size(); ++i)
            result->records[i] = records[i];
        result->channelCount = static_cast<uint32_t>(records.size());
        return result;
    }
    void Deliver(const std::vector<DSP::Meter::Level::ChannelLevels>& records)
    {
        std::unique_ptr<DSP::Meter::Level::LevelResult> result = Result(records);
        UI::IOLevelMeter::Batch batch{result.get()};
        meter->OnNewResults(batch, UI::MeterResultTag{});
        meter->UpdateLevels();
    }

    TestSupport::MemoryArchive archive;
    LevelParams params;
    UI::Canvas canvas{"UI/Layouts"};
    UI::DrawContext dc;
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    UI::Window* root = nullptr;
    UI::IOReadoutPanel* panel = nullptr;
    UI::IOLevelMeter* meter = nullptr;
    bool loaded = false;
};

// The meter's own pixels: it paints into a context of its size, on opaque black.
inline std::shared_ptr<UI::DIBits> PaintAlone(UI::Window& window)
{
    UI::OffscreenMemoryDrawContext dc("Test");
    dc.Resize(UI::Size(window.GetWidth(), window.GetHeight()), 1.0f);
    window.Paint(dc);
    return dc.Snapshot();
}

inline uint32_t PixelAt(const UI::DIBits& bits, int x, int y)
{
    return bits.pixels[static_cast<size_t>(y) * static_cast<size_t>(bits.stride) + static_cast<size_t>(x)];
}

}  // namespace IOMeterTest
