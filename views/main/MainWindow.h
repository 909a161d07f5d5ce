#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "views/main/ComponentMainWindow.h"

namespace Controller {
class BoolParamMemory;
}

namespace qx_signal_detail {
struct TrackableInternals;
}

namespace Brisvel {
class Button;
namespace Primitive {
class Label;
}
}  // namespace Brisvel

namespace UI {

class ZyImagerModuleView;

// The imager's own editor window: the imager page as content, the header's title, maker logo and
// colour, a version label that a click on the product badge shows and hides, a Bypass toggle on
// "Global Bypass" and "Explore Pellux", which opens the product page. Everything else (shell,
// tools, host life) is the component main window's. UI thread only.
class MainWindow : public ComponentMainWindow {
public:
    static constexpr const char* kMainLayoutName = "Layout_ZyImager_MainWindow";
    static constexpr const char* kHeaderControlsLayout = "ShellControls_PelluxFree";
    static constexpr const char* kTitleImage = "UI/png/free/title-imager.png";
    static constexpr const char* kMakerLogoImage = "UI/png/free/qxo-logo-full.png";
    static constexpr const char* kExploreIcon = "UI/png/free/link-external.png";
    static constexpr const char* kVersionFont = "UI/fonts/Roboto-Regular.ttf";
    static constexpr float kVersionFontSize = 12.0f;
    static constexpr const char* kBypassParam = "Global Bypass";
    static constexpr const char* kProductPagePath = "/inapp/pellux-imager.html";
    static constexpr const char* kBypassToolTip = "Bypasses all processing.";
    static constexpr const char* kExploreToolTip = "Learn more about the Pellux product family on the Tavrion website.";
    // What the user is told when no program opens the product page (the address follows the text).
    static constexpr const char* kPageFailureCaption = "Unable to Open Page";
    static constexpr const char* kPageFailureText = "The page could not be opened: ";

    // canvas.shared_from_this() (or the canvas's weak self-reference) is taken first: an expiring
    // canvas throws std::bad_weak_ptr before anything is built.
    MainWindow(Canvas& canvas, Win::HWND parentWindow, int32_t x, int32_t y, EditorPlugin* plugin,
               const std::shared_ptr<MainPluginWindowNativeState>& nativeState);
    // [ui-thread] The window's connections go first, so no handler of it runs during teardown.
    ~MainWindow() override;

    std::shared_ptr<Brisvel::View> CreateModuleView() override;
    // [ui-thread] The argument is ignored: the panel under id 0, or none when the stack has none.
    void ShowDefaultPanel(int32_t ignored);
    String GetMainLayoutName() override;
    PresetGroupBase* CreatePresetGroup() override;
    Dialog::OptionConfig GetOptionsDialogSettings() override;

    // The full address of the product page "Explore Pellux" opens.
    static String ProductPageURL();
    // [ui-thread] Opens it, or tells the user in a warning box that it could not.
    static void OpenProductPage();
    // [ui-thread] The archive's image as the shell's header property; an image that does not load
    // empties the property, so the header shows nothing there rather than the family's default.
    static void SetHeaderImage(Brisvel::PluginShell& shell, const char* property, const char* path);

    const std::shared_ptr<ZyImagerModuleView>& GetImagerView() const { return imagerView_; }
    const std::shared_ptr<Brisvel::Button>& GetVersionToggle() const { return versionToggle_; }
    Controller::BoolParamMemory* GetVersionVisibility() const { return versionVisible_.get(); }
    const std::shared_ptr<Brisvel::Primitive::Label>& GetVersionLabel() const { return versionLabel_; }

private:
    void BuildHeader();
    void BuildVersionToggle();
    void BuildBypassButton();
    void BuildExploreButton();

    std::shared_ptr<ZyImagerModuleView> imagerView_;
    std::shared_ptr<Brisvel::Button> versionToggle_;
    std::shared_ptr<Controller::BoolParamMemory> versionVisible_;
    std::shared_ptr<Brisvel::Primitive::Label> versionLabel_;
    std::shared_ptr<qx_signal_detail::TrackableInternals> tracker_;
};

}  // namespace UI
