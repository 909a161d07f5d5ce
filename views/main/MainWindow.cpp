#include "views/main/MainWindow.h"

#include <optional>
#include <utility>

#include "QxBase/Util/Shell.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/Trackable.h"
#include "dsp/chain/DSPSetBase.h"
#include "flex/Button.h"
#include "flex/ButtonInteraction.h"
#include "flex/ButtonProperties.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/Image.h"
#include "flex/Pane.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Typeface.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/MessageBox.h"
#include "views/imager/ZyImagerModuleView.h"
#include "views/shell/EditorPlugin.h"
#include "views/shell/PluginShell.h"

namespace UI {
namespace {

using Brisvel::Color;
using Brisvel::FlexEdge;
using Brisvel::FlexPosition;
using ViewRect = Brisvel::View::Rect;

constexpr ViewRect kPlaceholder{0.0f, 0.0f, 100.0f, 100.0f};
constexpr Color kPluginBackground{0.0745098f, 0.0862745f, 0.1019608f, 1.0f};
constexpr Color kVersionColor{0.6470588f, 0.6745098f, 0.6980392f, 1.0f};
// The maker's site; only the page's path is the product's own.
constexpr const char* kMakerSite = "https://www.tavrion.com";
constexpr float kButtonRadius = 15.0f;
constexpr float kBadgeSize = 50.0f;

DSP::DSPSetBase* DSPSetOf(EditorPlugin* plugin)
{
    return plugin != nullptr ? dynamic_cast<DSP::DSPSetBase*>(plugin->GetRootController()) : nullptr;
}

// The "Global" element's own bypass controller, as the DSP set hands it out by key path.
Controller::BoolParam* GlobalBypassOf(EditorPlugin* plugin)
{
    return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        DSPSetOf(plugin), String(ComponentMainWindow::kGlobalElement) + "." + MainWindow::kBypassParam);
}

ComponentMainWindow::Options HeaderOptions()
{
    ComponentMainWindow::Options options;
    options.showIOWindows = false;
    options.showPresets = false;
    options.headerLayoutKey = MainWindow::kHeaderControlsLayout;
    options.headerHelpTopic = 0;
    return options;
}

void PlaceAt(Brisvel::View& view, std::initializer_list<std::pair<FlexEdge, float>> edges)
{
    Brisvel::Flex& flex = view.GetFlex();
    flex.SetPositionType(FlexPosition::Absolute);
    for (const auto& [edge, value] : edges)
        flex.SetPosition(edge, value);
}

void SetCorners(Brisvel::Button& button, float radius)
{
    button.SetProperty(Brisvel::ButtonProperties::CornerRadius::kName,
                       Brisvel::CornerRadii{Brisvel::CornerRadii::Four{radius, radius, radius, radius}});
}

void SetButtonText(Brisvel::Button& button, const char* text)
{
    button.SetProperty(Brisvel::ButtonProperties::Text::kName, std::optional<String>(String(text)));
}

}  // namespace

MainWindow::MainWindow(Canvas& canvas, Win::HWND parentWindow, int32_t x, int32_t y, EditorPlugin* plugin,
                       const std::shared_ptr<MainPluginWindowNativeState>& nativeState)
    : ComponentMainWindow(canvas.shared_from_this(), parentWindow, x, y, plugin, nativeState, GlobalBypassOf(plugin),
                          HeaderOptions())
{
    tracker_ = std::make_shared<qx_signal_detail::TrackableInternals>();

    imagerView_ = std::make_shared<ZyImagerModuleView>(kPlaceholder);
    imagerView_->Setup();
    imagerView_->CreateImpl();
    if (DSP::DSPSetBase* set = DSPSetOf(plugin))
        imagerView_->Build(GetEditorFrame(), *set);

    BuildHeader();
}

MainWindow::~MainWindow()
{
    tracker_.reset();
    versionLabel_.reset();
    // The toggle stays in the shell until the base lets it go: it must not keep the value's address.
    if (versionToggle_)
        versionToggle_->SetInteraction(std::nullopt);
    versionVisible_.reset();
    versionToggle_.reset();
    imagerView_.reset();
}

String MainWindow::ProductPageURL()
{
    return String(kMakerSite) + String(kProductPagePath);
}

void MainWindow::SetHeaderImage(Brisvel::PluginShell& shell, const char* property, const char* path)
{
    if (!SetShellImage(shell, property, path))
        shell.SetProperty(property, std::optional<Brisvel::Image>());
}

void MainWindow::BuildHeader()
{
    Brisvel::PluginShell& shell = *GetShell();
    SetHeaderImage(shell, Brisvel::PluginShellProperties::ProductNameImage::kName, kTitleImage);
    SetHeaderImage(shell, Brisvel::PluginShellProperties::CompanyLogoImage::kName, kMakerLogoImage);
    shell.SetProperty(Brisvel::PluginShellProperties::PluginBackgroundColor::kName, kPluginBackground);
    // The frame's own background is the page's: a window larger than the editor's limits shows it
    // beyond the frame.
    if (UI::FrameSurface* frame = UI::FrameSurface::Of(GetEditorFrame()))
        frame->SetBackground(kPluginBackground.ToARGB(), frame->GetFillBackground());

    BuildVersionToggle();
    BuildBypassButton();
    BuildExploreButton();
}

void MainWindow::BuildVersionToggle()
{
    Brisvel::PluginShell& shell = *GetShell();
    versionVisible_ = std::make_shared<Controller::BoolParamMemory>(false);

    versionToggle_ = Brisvel::Button::Create(kPlaceholder);
    Brisvel::Button::SetAllBackgroundColors(*versionToggle_, std::nullopt);
    versionToggle_->GetFlex().SetWidth(kBadgeSize);
    versionToggle_->GetFlex().SetHeight(kBadgeSize);
    PlaceAt(*versionToggle_, {{FlexEdge::Left, 0.0f}, {FlexEdge::Top, 0.0f}});
    versionToggle_->SetInteraction(std::optional<Brisvel::ButtonInteraction>(
        std::in_place, Brisvel::ButtonInteraction::Toggle{versionVisible_.get()}));

    versionLabel_ = Brisvel::Primitive::Label::Create(kPlaceholder);
    versionLabel_->SetText(GetPlugin() != nullptr ? GetPlugin()->GetPluginVersionText() : String(""));
    versionLabel_->SetTypeface(
        Brisvel::Typeface(Brisvel::FontResourceFile{std::string(kVersionFont)}, kVersionFontSize));
    versionLabel_->SetTextColor(kVersionColor);
    PlaceAt(*versionLabel_, {{FlexEdge::Left, 60.0f}, {FlexEdge::Top, 33.0f}});

    // Held weakly: the label may go before a late emission.
    const std::weak_ptr<Brisvel::Primitive::Label> label = versionLabel_;
    const auto follow = [label](bool shown) {
        const std::shared_ptr<Brisvel::Primitive::Label> held = label.lock();
        if (Window* window = held != nullptr ? held->GetBackingWindow() : nullptr)
            window->SetVisible(shown);
    };
    versionVisible_->GetSignal().ConnectOwned(tracker_, [follow](bool& shown) { follow(shown); });
    follow(versionVisible_->GetValue());

    shell.GetProductLogoPane()->InsertChild(versionToggle_);
    shell.GetHeaderContentView()->InsertChild(versionLabel_);
}

void MainWindow::BuildBypassButton()
{
    std::shared_ptr<Brisvel::Button> bypass = Brisvel::Button::Create(kPlaceholder);
    PlaceAt(*bypass, {{FlexEdge::Right, 10.0f}, {FlexEdge::Vertical, 10.0f}});
    bypass->GetFlex().SetWidth(80.0f);
    SetButtonText(*bypass, "Bypass");
    SetCorners(*bypass, kButtonRadius);
    GetShell()->GetHeaderContentView()->InsertChild(bypass);
    if (Controller::BoolParam* param = GetGlobalBypass())
        bypass->SetInteraction(
            std::optional<Brisvel::ButtonInteraction>(std::in_place, Brisvel::ButtonInteraction::Toggle{param}));
    bypass->SetToolTip(String(kBypassToolTip));
}

void MainWindow::OpenProductPage()
{
    const String url = ProductPageURL();
    if (Util::OpenURL(url))
        return;
    // Said as the help's failure is: a box the user answers, the thread's windows waiting.
    ShowMessageBox(nullptr, String(kPageFailureCaption), String(kPageFailureText) + url, kApplicationModal,
                   kIconWarning);
}

void MainWindow::BuildExploreButton()
{
    std::shared_ptr<Brisvel::Button> explore = Brisvel::Button::Create(kPlaceholder);
    PlaceAt(*explore, {{FlexEdge::Right, 100.0f}, {FlexEdge::Vertical, 10.0f}});
    explore->GetFlex().SetWidth(125.0f);
    explore->SetProperty(Brisvel::ButtonProperties::Justification::kName, Brisvel::JustifyContent::FlexStart);
    explore->SetProperty(Brisvel::ButtonProperties::TextPosition::kName, Brisvel::Primitive::ButtonTextPosition::Left);
    SetButtonText(*explore, "Explore Pellux");
    explore->SetProperty(Brisvel::ButtonProperties::Padding::kName, 14.0f);
    Brisvel::Button::SetImageForAllStates(*explore, String(kExploreIcon));
    SetCorners(*explore, kButtonRadius);
    explore->SetInteraction(
        Brisvel::ButtonInteraction(Brisvel::ButtonInteraction::PushButton([] { OpenProductPage(); })));
    explore->SetToolTip(String(kExploreToolTip));
    GetShell()->GetHeaderContentView()->InsertChild(explore);
}

std::shared_ptr<Brisvel::View> MainWindow::CreateModuleView()
{
    return imagerView_;
}

void MainWindow::ShowDefaultPanel(int32_t)
{
    ShowPanel(0);
}

String MainWindow::GetMainLayoutName()
{
    return kMainLayoutName;
}

PresetGroupBase* MainWindow::CreatePresetGroup()
{
    return nullptr;
}

Dialog::OptionConfig MainWindow::GetOptionsDialogSettings()
{
    Dialog::OptionConfig config;
    config.flags[Dialog::OptionConfig::kImager] = true;
    return config;
}

}  // namespace UI
