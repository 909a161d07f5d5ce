#include "views/options/CommunityTab.h"

#include "QxBase/Util/Shell.h"
#include "ui/controls/Button.h"

namespace UI {
namespace Dialog {
namespace OptionTab {

CommunityTab::CommunityTab(Frame* frame, Window* dialog, const String& tabName, const String& baseAddress)
    : Base(frame, dialog, tabName, kHelpTopic, NamedAsGiven{}), baseAddress_(baseAddress)
{
    SetDesignerMode(0);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

CommunityTab::~CommunityTab() = default;

void CommunityTab::OnLayoutLoaded()
{
    links_.clear();
    for (const Link& link : kLinks) {
        auto* button = dynamic_cast<Button*>(FindChild(String(link.buttonName)));
        if (button == nullptr)
            continue;
        const char* word = link.pathWord;
        links_.emplace_back(button->GetClickedSignal().Connect(*this, [this, word] { OpenPage(word); }));
    }
}

void CommunityTab::AppendFocusControls(std::vector<Window*>& windows)
{
    for (const char* name : kFocusOrder)
        CollectChildren(String(name), windows);
}

void CommunityTab::OpenPage(const char* pathWord) const
{
    // An unconfigured product links nowhere rather than to a bare path word.
    if (baseAddress_.IsEmpty())
        return;
    Util::OpenURL(String("%1%2").Arg(baseAddress_).Arg(String(pathWord)));
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
