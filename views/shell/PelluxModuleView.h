#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "controller/Trackable.h"
#include "flex/View.h"
#include "flex/ViewListeners.h"
#include "ui/core/WindowRef.h"

namespace Controller {
class KeyValueCoding;
}

namespace Brisvel {
class Pane;
}

namespace UI {

class Canvas;
class FreqScale;
class HistoryWindow;

// A spectrum view's frequency axis, for the spectrum settings binding.
class HasFrequencyAxis {
public:
    virtual ~HasFrequencyAxis() = default;
    virtual FreqScale* GetFrequencyAxis() = 0;
};

// The base of every module's editor page: a header strip 30 points high, the content below it and,
// over the whole page, a translucent overlay while the module's "Bypass" or the "Global Bypass" is
// on and the user's dimming setting is. The overlay takes the page's pointer and hides its tips, so
// without it a bypassed page is used as a live one is. It can route every finished control interaction under it to a history recorder and bind
// the spectrum settings to a spectrum view of the page. Made shared, then set up (Setup inserts
// the panes; a derived page's Setup calls it first). UI thread only.
class PelluxModuleView : public Brisvel::View, public Brisvel::ViewHierarchyListener {
public:
    static constexpr float kHeaderHeight = 30.0f;
    static constexpr float kOverlayOrder = 90.0f;
    // The overlay's packed colour: 80 % of 13161A.
    static constexpr uint32_t kOverlayColor = 0xCC13161Au;
    // The peak-hold times the "Spectrum Peak Hold Time" choices stand for, in milliseconds.
    static constexpr int32_t kPeakHoldTimes[] = {5, 250, 500, 1000, 5000};

    // [ui-thread]
    explicit PelluxModuleView(const Rect& frame);
    ~PelluxModuleView() override;

    void Setup() override;
    // Header at the top, content below it, the overlay pane over everything.
    void ApplyChildLayouts() override;
    void OnViewAttached() override;

    // [ui-thread] Periodic work of a derived page, at most every 33 ms; nothing here.
    virtual void Update() {}
    // The page's module identifier.
    virtual int32_t GetModuleType() const = 0;

    // The global bool that lets the overlay show ("Dim controls when bypassed" in the options).
    static constexpr const char* kDimmingSetting = "Global Show Panel Inactive Overlay";

    // [ui-thread] The overlay follows ("Bypass" OR "Global Bypass") AND the global's dimming
    // setting, when it has one; without either bypass, nothing is bound.
    void BindBypassOverlay(Controller::KeyValueCoding* module, Controller::KeyValueCoding* global);

    // [ui-thread] Before the page's first attach, which connects its controls to the recorder. The
    // page holds the recorder weakly: once the recorder is destroyed, finished changes go nowhere.
    void SetHistoryRecorder(HistoryWindow* recorder);
    // The recorder while it lives; null when none was given or it has been destroyed.
    HistoryWindow* GetHistoryRecorder() const;
    void SetSpectrumView(std::weak_ptr<Brisvel::View> view) { spectrumView_ = std::move(view); }
    void SetPreSpectrum(bool pre) { preSpectrum_ = pre; }

    // [ui-thread] Binds the eight spectrum settings found through the canvas to the view; nothing
    // when one is missing. Throws std::runtime_error for an enum value outside its enum.
    static void BindSpectrumSettings(const std::shared_ptr<Brisvel::View>& view, Canvas* canvas, bool pre,
                                     const std::shared_ptr<Trackable>& tracker);

    const std::shared_ptr<Brisvel::Pane>& GetHeaderPane() const { return headerPane_; }
    const std::shared_ptr<Brisvel::Pane>& GetContentPane() const { return contentPane_; }
    const std::shared_ptr<Brisvel::Pane>& GetOverlayPane() const { return overlayPane_; }
    Canvas* GetCanvas() const { return canvas_; }
    bool AreHistoryHooksDone() const { return historyHooksDone_; }
    // Whether the classic windows under the page were connected to a recorder (at its first attach).
    bool AreWindowHooksConnected() const { return windowHooksConnected_; }

private:
    void ShowOverlay(bool shown);
    void CreateBypassOverlay();
    void ConnectHistoryHooks();

    WindowRef historyRecorder_;
    bool historyHooksDone_ = false;
    bool windowHooksConnected_ = false;
    std::shared_ptr<Trackable> tracker_;
    std::shared_ptr<Brisvel::Pane> headerPane_;
    std::shared_ptr<Brisvel::Pane> contentPane_;
    std::shared_ptr<Brisvel::View> spareView1_;
    std::shared_ptr<Brisvel::View> spareView2_;
    std::shared_ptr<Brisvel::Pane> overlayPane_;
    std::weak_ptr<Brisvel::View> spectrumView_;
    Canvas* canvas_ = nullptr;
    bool preSpectrum_ = true;
};

}  // namespace UI
