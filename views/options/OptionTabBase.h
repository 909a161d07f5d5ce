#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Controller {
class BoolParam;
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace DSP {
class Element;
}

namespace Util {
class ByteStream;
}

namespace UI {

class PelluxComboBox;
namespace Dialog {
namespace OptionTab {

// One parameter a page's controls are bound to; the index says the kind (float, bool, enum) and
// fixes how its value is written into a snapshot.
using BoundParam = std::variant<Controller::FloatParam*, Controller::BoolParam*, Controller::EnumParam*>;

// A page of the options dialog: the controls of one group of options and the parameters they are
// bound to. The dialog takes a snapshot of those parameters when it shows, writes it back on
// Cancel and sets the defaults on Reset; it asks the page for its focus order. The page stores its
// controls in the four lists, sized by its constructor; the controls themselves are child windows
// and go with the page. UI thread only.
class Base : public Window {
public:
    static constexpr uint32_t kDesignEditLevel = 2;

    // [ui-thread] Named "Option Tab %1" after the tab name; each list has as many empty entries as
    // asked for.
    Base(Frame* frame, Window* parent, const String& tabName, int helpTopic, uint32_t buttonCount, uint32_t sliderCount,
         uint32_t checkBoxCount, uint32_t comboBoxCount);
    ~Base() override;

    // [ui-thread] The page's controls in keyboard-focus order, appended.
    virtual void AppendFocusControls(std::vector<Window*>& windows) = 0;
    // [ui-thread] By default every bound parameter view of the page's window tree, depth first; a
    // view that gives one is not looked into.
    virtual std::vector<BoundParam> GetBoundParams();
    // [ui-thread] Windows that the dialog's fade leaves alone, appended.
    virtual void AddFadeExclusions(std::vector<Window*>&) {}
    // [ui-thread] The stream stands after the bound values.
    virtual void SaveExtraState(Util::ByteStream&) {}
    virtual void RestoreExtraState(Util::ByteStream&) {}
    virtual void OnResetToDefaults() {}
    // [ui-thread] The dialog's animation hooks, with the dialog's arguments as they are.
    virtual void OnDialogShowAnimation(int, uint32_t, uint32_t) {}
    virtual void OnDialogCloseAnimation(int, uint32_t, uint32_t) {}
    virtual void OnDialogAnimationEnd(int, uint32_t, uint32_t) {}

    // [ui-thread] Replaces the snapshot by the bound parameters' present values.
    void SnapshotValues();
    // [ui-thread] Sets the bound parameters to the snapshot's values, in list order, through their
    // setters; nothing before the first snapshot. The snapshot stays for another Cancel.
    void RestoreSnapshot();
    // [ui-thread] Sets every bound parameter to its default, even one already there.
    void ResetToDefaults();

    const String& GetTabName() const { return tabName_; }
    // The page's tab button's name: "%1 Tab".
    String GetTabButtonName() const;
    int GetHelpTopic() const { return helpTopic_; }
    bool HasSnapshot() const { return snapshot_ != nullptr; }

    std::vector<Window*>& GetButtons() { return buttons_; }
    const std::vector<Window*>& GetButtons() const { return buttons_; }
    std::vector<Window*>& GetSliders() { return sliders_; }
    const std::vector<Window*>& GetSliders() const { return sliders_; }
    std::vector<Window*>& GetCheckBoxes() { return checkBoxes_; }
    const std::vector<Window*>& GetCheckBoxes() const { return checkBoxes_; }
    std::vector<Window*>& GetComboBoxes() { return comboBoxes_; }
    const std::vector<Window*>& GetComboBoxes() const { return comboBoxes_; }
    std::vector<Window*>& GetExtras() { return extras_; }

    // A page asks for help on a topic.
    Signal<unsigned int&> helpRequested;

protected:
    // Marks the constructor of a page whose window takes the tab name as it stands.
    struct NamedAsGiven {};
    // [ui-thread] A page without controls, named by the tab name itself.
    Base(Frame* frame, Window* parent, const String& tabName, int helpTopic, NamedAsGiven);

private:
    String tabName_;
    int helpTopic_ = 0;
    std::vector<Window*> buttons_;
    std::vector<Window*> sliders_;
    std::vector<Window*> checkBoxes_;
    std::vector<Window*> comboBoxes_;
    std::vector<Window*> extras_;
    std::unique_ptr<Util::ByteStream> snapshot_;
};

// [ui-thread] The element's parameter of the name through its controller set; null without the
// element or the parameter.
Controller::FloatParam* FindFloatParam(DSP::Element* element, const char* name);
Controller::BoolParam* FindBoolParam(DSP::Element* element, const char* name);
Controller::EnumParam* FindEnumParam(DSP::Element* element, const char* name);

// Appends the parameter to a bound list unless it is missing: a parameter an element lacks is
// never snapshot, restored or reset.
template <typename P>
void AppendBound(std::vector<BoundParam>& params, P* param)
{
    if (param != nullptr)
        params.emplace_back(param);
}

// [ui-thread] Appends the page's direct children of the names, in the names' order; a name
// without a child is skipped.
void AppendNamedChildren(const Window& page, std::initializer_list<const char*> names, std::vector<Window*>& windows);

// The crossover type whose buffer size and Q apply: the digital one.
constexpr unsigned int kDigitalCrossover = 1;
// [ui-thread] The digital crossover's own controls are usable exactly while the type is digital.
void ApplyCrossoverEnableRule(unsigned int type, std::initializer_list<Window*> digitalOnly);

// [ui-thread] A product combo box with the name and caption over the enumeration (a null one binds
// a private parameter), owned by the parent page; the box gives itself the product's look.
PelluxComboBox* MakeComboBox(Frame* frame, Window* parent, const String& name, const String& caption,
                             Controller::EnumParam* param);

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
