#pragma once

#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "views/options/OptionTabBase.h"

namespace UI {
namespace Dialog {
namespace OptionTab {

// An options page of six buttons, each opening one of the maker's community pages in the browser:
// the base address followed by the button's path word. Its buttons are made by its layout and bound
// to no parameter, so Cancel and Reset leave the page alone. UI thread only.
class CommunityTab : public Base {
public:
    static constexpr const char* kLayoutKey = "Layout_CommunityOptions";
    static constexpr int kHelpTopic = 0;

    // A button of the layout and the word its page's address ends in.
    struct Link {
        const char* buttonName;
        const char* pathWord;
    };
    // In the order the buttons are connected.
    static constexpr Link kLinks[] = {
        {"FacebookButton", "facebook"}, {"InstagramButton", "instagram"}, {"TwitterButton", "twitter"},
        {"YoutubeButton", "youtube"},   {"TutorialsButton", "tutorials"}, {"VideosButton", "videos"},
    };
    // In keyboard-focus order.
    static constexpr const char* kFocusOrder[] = {"FacebookButton", "TwitterButton", "InstagramButton",
                                                  "YoutubeButton",  "VideosButton",  "TutorialsButton"};

    // [ui-thread] The window is named by the tab name itself ("Social" in the options dialog).
    CommunityTab(Frame* frame, Window* dialog, const String& tabName, const String& baseAddress);
    ~CommunityTab() override;

    // [ui-thread] Connects each button the layout made; a missing one is skipped.
    void OnLayoutLoaded() override;
    // The buttons present, in focus order.
    void AppendFocusControls(std::vector<Window*>& windows) override;
    // [ui-thread] Opens the base address followed by the word; nothing without a base address.
    void OpenPage(const char* pathWord) const;

    const String& GetBaseAddress() const { return baseAddress_; }

private:
    String baseAddress_;
    // A layout loaded again connects its buttons anew, never twice.
    std::vector<qx_signal_detail::ScopedConnection> links_;
};

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
