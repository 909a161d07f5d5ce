/*
 * Ties seven named properties to the panes and image views of the editor's root view. Each
 * property struct pairs a lookup name with a default, and List hands the set to HasProperties.
 * PluginShell has one ApplyProperty overload per struct, which reads the current value by name and
 * passes it to the tree. Setup has to run before the getters return anything but null pointers.
 */
#pragma once

#include <memory>
#include <optional>

#include "flex/Color.h"
#include "flex/HasPropertiesBase.h"
#include "flex/Image.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"
#include "flex/View.h"

namespace Brisvel {

namespace Primitive {
// This type and ShellPane are used here only through pointers, so declarations are enough and
// users of the header do not pull in their definitions.
class ImageView;
}
namespace Private {
class ShellPane;
}

namespace PluginShellProperties {

// [ui-thread] The archive's image of the path; none when it is missing or does not decode.
std::optional<Image> LoadShellImage(const char* path);

// kName is the key under which the value is stored and read back, so code that sets the colour by
// name depends on this exact text. The default 19, 22, 26 is 13161A in hexadecimal, the same
// colour the module pages use for their bypass overlay.
struct PluginBackgroundColor : PropertyDefinition<PluginBackgroundColor, ColorPropertyType> {
    static constexpr const char* kName = "Plugin Background Color";
    static Color Default() { return Color::FromRgb(19, 22, 26); }
};

struct HeaderBackgroundColor : PropertyDefinition<HeaderBackgroundColor, ColorPropertyType> {
    static constexpr const char* kName = "Header Background Color";
    static Color Default() { return Color::FromRgb(49, 58, 66); }
};

// Applies to the I/O pane beside the main pane. Its default is lighter than the header's in each
// channel, 67 against 49 in red for example.
struct IOBackgroundColor : PropertyDefinition<IOBackgroundColor, ColorPropertyType> {
    static constexpr const char* kName = "IO Background Color";
    static Color Default() { return Color::FromRgb(67, 76, 84); }
};

// Wrapped as optional because having no image is a valid state. Default() goes through
// LoadShellImage on each call and keeps no copy here, so a failed load yields an empty value and
// not an exception for Image::Exception.
struct ProductLogoImage : PropertyDefinition<ProductLogoImage, OptionalProperty<ImagePropertyType>> {
    static constexpr const char* kName = "Product Logo Image";
    static constexpr const char* kDefaultPath = "UI/png/qxo-badge.png";
    static std::optional<Image> Default() { return LoadShellImage(kDefaultPath); }
};

struct ProductNameImage : PropertyDefinition<ProductNameImage, OptionalProperty<ImagePropertyType>> {
    static constexpr const char* kName = "Product Name Image";
    static constexpr const char* kDefaultPath = "UI/png/qxo-title.png";
    static std::optional<Image> Default() { return LoadShellImage(kDefaultPath); }
};

// The key text does not follow the type's name, so code that looks the property up by name should
// use kName.
struct CompanyLogoImage : PropertyDefinition<CompanyLogoImage, OptionalProperty<ImagePropertyType>> {
    static constexpr const char* kName = "Tavrion Logo Image";
    static constexpr const char* kDefaultPath = "UI/png/Qxo-logo.png";
    static std::optional<Image> Default() { return LoadShellImage(kDefaultPath); }
};

// A single number sets two gaps, one at each end of the header: left of the product name and right
// of the company logo.
struct HeaderMargin : PropertyDefinition<HeaderMargin, FloatPropertyType> {
    static constexpr const char* kName = "Header Margin";
    static float Default() { return 10.0f; }
};

using List = PropertyList<PluginBackgroundColor, HeaderBackgroundColor, IOBackgroundColor, ProductLogoImage,
                          ProductNameImage, CompanyLogoImage, HeaderMargin>;

}  // namespace PluginShellProperties

// The editor's root view: a header strip (product logo, product name, a growing slot for the
// header toolbar, company logo) above a body of the main pane and the I/O pane. Colours, images
// and the header margin are properties; each change applies at once. Made shared, then set up
// (Setup builds the tree). UI thread only.
class PluginShell : public View,
                    public HasPropertiesBase,
                    public HasProperties<PluginShell, PluginShellProperties::List> {
public:
    // [ui-thread] Registers the seven properties; the views stay empty until Setup.
    explicit PluginShell(const Rect& frame);
    ~PluginShell() override;

    // [ui-thread] Builds the tree and applies every property once.
    void Setup() override { BuildLayout(); }
    // Run it once per shell: each call makes new panes and inserts them without removing earlier
    // ones.
    void BuildLayout();

    // The argument of these overloads carries no value. It only selects the overload, which then
    // fetches the current value from the property holder, so passing a default-constructed struct
    // is enough to refresh.
    void ApplyProperty(const PluginShellProperties::PluginBackgroundColor&);
    void ApplyProperty(const PluginShellProperties::HeaderBackgroundColor&);
    void ApplyProperty(const PluginShellProperties::IOBackgroundColor&);
    void ApplyProperty(const PluginShellProperties::ProductLogoImage&);
    void ApplyProperty(const PluginShellProperties::ProductNameImage&);
    void ApplyProperty(const PluginShellProperties::CompanyLogoImage&);
    // Has an effect only when both the company logo view and the product name view exist.
    void ApplyProperty(const PluginShellProperties::HeaderMargin&);

    // The getters return references to the members: null before Setup, and valid only as long as
    // the shell. Copy the shared_ptr to keep a pane longer.
    const std::shared_ptr<Private::ShellPane>& GetHeaderPane() const { return headerPane_; }
    // The empty slot that grows between the product name and the company logo; header content is
    // inserted here.
    const std::shared_ptr<View>& GetHeaderContentView() const { return headerContentView_; }
    const std::shared_ptr<Private::ShellPane>& GetBodyPane() const { return bodyPane_; }
    const std::shared_ptr<Private::ShellPane>& GetMainPane() const { return mainPane_; }
    const std::shared_ptr<Private::ShellPane>& GetIOPane() const { return ioPane_; }
    const std::shared_ptr<Private::ShellPane>& GetProductNamePane() const { return productNamePane_; }
    const std::shared_ptr<Private::ShellPane>& GetCompanyLogoPane() const { return companyLogoPane_; }
    const std::shared_ptr<Private::ShellPane>& GetProductLogoPane() const { return productLogoPane_; }
    const std::shared_ptr<Primitive::ImageView>& GetProductLogoView() const { return productLogoView_; }
    const std::shared_ptr<Primitive::ImageView>& GetProductNameView() const { return productNameView_; }
    const std::shared_ptr<Primitive::ImageView>& GetCompanyLogoView() const { return companyLogoView_; }

private:
    // Both helpers ignore a null target and substitute an empty value when the property has none:
    // a transparent colour or no image.
    void ApplyBackground(Private::ShellPane* pane, const char* property);
    void ApplyImage(Primitive::ImageView* view, const char* property);

    // Kept next to the tree itself so that ApplyProperty can reach its target without searching
    // the children. The image views sit one level below their logo and name panes.
    std::shared_ptr<Private::ShellPane> headerPane_;
    std::shared_ptr<View> headerContentView_;
    std::shared_ptr<Private::ShellPane> bodyPane_;
    std::shared_ptr<Private::ShellPane> mainPane_;
    std::shared_ptr<Private::ShellPane> ioPane_;
    std::shared_ptr<Private::ShellPane> productNamePane_;
    std::shared_ptr<Private::ShellPane> companyLogoPane_;
    std::shared_ptr<Private::ShellPane> productLogoPane_;
    std::shared_ptr<Primitive::ImageView> productLogoView_;
    std::shared_ptr<Primitive::ImageView> productNameView_;
    std::shared_ptr<Primitive::ImageView> companyLogoView_;
};

}  // namespace Brisvel
