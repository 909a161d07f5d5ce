/*
 * Builds the editor's root view tree and carries property values into it. The constructor
 * registers the property definitions; BuildLayout, reached through Setup, makes the panes and
 * image views, nests them and then pushes each property once. From then on an ApplyProperty
 * overload reads its value from the property holder by name and hands it to the pane or view it
 * concerns, for colours and images through ApplyBackground and ApplyImage. Null targets are
 * skipped, so an overload that runs before the tree exists does nothing.
 */
#include "views/shell/PluginShell.h"

#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/Pane.h"
#include "flex/PrimitiveImageView.h"

namespace Brisvel {

namespace PluginShellProperties {

// Turns an Image::Exception into an empty optional, so a picture that fails to load does not stop
// the shell from being built. Other exception types still reach the caller.
std::optional<Image> LoadShellImage(const char* path)
{
    try {
        return LoadImage(path);
    } catch (const Image::Exception&) {
        // The image view then stays empty, as it does for an empty property.
        return std::nullopt;
    }
}

}  // namespace PluginShellProperties

namespace {

// Every view starts at the origin, 100 x 100, until layout gives it its place.
constexpr View::Rect kPlaceholder{0.0f, 0.0f, 100.0f, 100.0f};

// The pane is already owned by a shared_ptr when Setup runs, the same order the shell asks of its
// own callers.
std::shared_ptr<Private::ShellPane> MakePane()
{
    auto pane = std::make_shared<Private::ShellPane>(kPlaceholder);
    pane->Setup();
    return pane;
}

}  // namespace

PluginShell::PluginShell(const Rect& frame) : View(frame)
{
    // The panes are still null here, so an ApplyProperty call at this point returns without
    // effect.
    RegisterDefinitions<HasProperties<PluginShell, PluginShellProperties::List>>(*this);
}

PluginShell::~PluginShell() = default;

void PluginShell::BuildLayout()
{
    // A column places children in insertion order, so the header has to be inserted before the
    // body to end up on top.
    GetFlex().SetFlexDirection(FlexDirection::Column);

    headerPane_ = MakePane();
    Flex& header = headerPane_->GetFlex();
    // Product logo, product name, the header slot and the company logo stand side by side.
    header.SetFlexDirection(FlexDirection::Row);
    // The shell is a column, so shrink acts on height: a short window takes space from the body
    // and leaves the header strip whole.
    header.SetFlexShrink(0.0f);
    header.SetAlignItems(FlexAlignment::Stretch);
    header.SetAlignContent(FlexAlignment::Center);

    productLogoPane_ = MakePane();
    productLogoView_ = Primitive::ImageView::CreateAndSetup(kPlaceholder);
    Flex& productLogo = productLogoView_->GetFlex();
    productLogo.SetPositionType(FlexPosition::Relative);
    productLogo.SetAlignSelf(FlexAlignment::FlexStart);
    productLogo.SetPosition(FlexEdge::All, 0.0f);
    productLogoPane_->InsertChild(productLogoView_);
    headerPane_->InsertChild(productLogoPane_);

    productNamePane_ = MakePane();
    productNamePane_->GetFlex().SetPositionType(FlexPosition::Relative);
    productNameView_ = Primitive::ImageView::CreateAndSetup(kPlaceholder);
    productNameView_->GetFlex().SetPositionType(FlexPosition::Relative);
    productNameView_->GetFlex().SetAlignSelf(FlexAlignment::Center);
    productNamePane_->InsertChild(productNameView_);
    headerPane_->InsertChild(productNamePane_);

    headerContentView_ = std::make_shared<View>(kPlaceholder);
    headerContentView_->Setup();
    headerContentView_->GetFlex().SetPositionType(FlexPosition::Relative);
    // No other header child gets a grow factor here, so this slot takes the spare width and keeps
    // the company logo at the right end.
    headerContentView_->GetFlex().SetFlexGrow(1.0f);
    headerPane_->InsertChild(headerContentView_);

    companyLogoPane_ = MakePane();
    companyLogoPane_->GetFlex().SetPositionType(FlexPosition::Relative);
    companyLogoView_ = Primitive::ImageView::CreateAndSetup(kPlaceholder);
    companyLogoView_->GetFlex().SetPositionType(FlexPosition::Relative);
    companyLogoView_->GetFlex().SetAlignSelf(FlexAlignment::Center);
    companyLogoPane_->InsertChild(companyLogoView_);
    headerPane_->InsertChild(companyLogoPane_);

    InsertChild(headerPane_);

    bodyPane_ = MakePane();
    Flex& body = bodyPane_->GetFlex();
    body.SetPositionType(FlexPosition::Relative);
    // Takes the height that the header leaves free.
    body.SetFlexGrow(1.0f);
    body.SetFlexDirection(FlexDirection::Row);
    body.SetAlignItems(FlexAlignment::Stretch);
    InsertChild(bodyPane_);

    mainPane_ = MakePane();
    mainPane_->GetFlex().SetFlexGrow(5.0f);
    bodyPane_->InsertChild(mainPane_);

    ioPane_ = MakePane();
    ioPane_->GetFlex().SetFlexDirection(FlexDirection::Row);
    // The body is a row, so this holds the I/O pane's width when the window is narrow, and the
    // main pane has to give way.
    ioPane_->GetFlex().SetFlexShrink(0.0f);
    bodyPane_->InsertChild(ioPane_);

    // These calls come last because the overloads use the members made above. Run earlier, they
    // would stop at their null checks and leave the views without colours, images and margins.
    ApplyProperty(PluginShellProperties::PluginBackgroundColor{});
    ApplyProperty(PluginShellProperties::HeaderBackgroundColor{});
    ApplyProperty(PluginShellProperties::IOBackgroundColor{});
    ApplyProperty(PluginShellProperties::ProductLogoImage{});
    ApplyProperty(PluginShellProperties::ProductNameImage{});
    ApplyProperty(PluginShellProperties::CompanyLogoImage{});
    ApplyProperty(PluginShellProperties::HeaderMargin{});
}

void PluginShell::ApplyBackground(Private::ShellPane* pane, const char* property)
{
    if (pane == nullptr)
        return;
    // A property without a Color value gives four zero components, which is fully transparent.
    const Color color = GetPropertyHolder().GetTypedProperty<Color>(property).value_or(Color{0.0f, 0.0f, 0.0f, 0.0f});
    // SetProperty is handed a std::optional<Color>, not a bare Color; keep the wrapping, as it
    // decides the type that is passed.
    pane->SetProperty(PaneProperties::BackgroundColor::kName, std::optional<Color>(color));
}

void PluginShell::ApplyImage(Primitive::ImageView* view, const char* property)
{
    if (view == nullptr)
        return;
    // The lookup yields an optional inside an optional: the outer one is empty when there is no
    // typed value, the inner one when the property holds no image. value_or folds both cases into
    // an empty image.
    view->SetImage(GetPropertyHolder().GetTypedProperty<std::optional<Image>>(property).value_or(std::nullopt));
}

// Colours the main pane only; the header and I/O panes have properties of their own.
void PluginShell::ApplyProperty(const PluginShellProperties::PluginBackgroundColor&)
{
    ApplyBackground(mainPane_.get(), PluginShellProperties::PluginBackgroundColor::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::HeaderBackgroundColor&)
{
    ApplyBackground(headerPane_.get(), PluginShellProperties::HeaderBackgroundColor::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::IOBackgroundColor&)
{
    ApplyBackground(ioPane_.get(), PluginShellProperties::IOBackgroundColor::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::ProductLogoImage&)
{
    ApplyImage(productLogoView_.get(), PluginShellProperties::ProductLogoImage::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::ProductNameImage&)
{
    ApplyImage(productNameView_.get(), PluginShellProperties::ProductNameImage::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::CompanyLogoImage&)
{
    ApplyImage(companyLogoView_.get(), PluginShellProperties::CompanyLogoImage::kName);
}

void PluginShell::ApplyProperty(const PluginShellProperties::HeaderMargin&)
{
    // One value serves two views, so neither is touched until both exist.
    if (companyLogoView_ == nullptr || productNameView_ == nullptr)
        return;
    const float margin =
        GetPropertyHolder().GetTypedProperty<float>(PluginShellProperties::HeaderMargin::kName).value_or(0.0f);
    // A margin of 10 leaves 10 to the right of the company logo and 10 to the left of the product
    // name.
    companyLogoView_->GetFlex().SetMargin(FlexEdge::Right, margin);
    productNameView_->GetFlex().SetMargin(FlexEdge::Left, margin);
}

}  // namespace Brisvel
