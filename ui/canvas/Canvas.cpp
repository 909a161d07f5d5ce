#include "ui/canvas/Canvas.h"

#include <algorithm>

#include "QxBase/Util/ConfigFile.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"
#include "ui/graphics/StringWidthCache.h"
#include "ui/palette/Palette.h"

namespace UI {

Canvas::Canvas(const String& layoutFolder, const LayoutCacheSettings& cacheSettings)
    : styleSheet_(std::make_shared<Util::StyleSheet>()), layoutFolder_(layoutFolder)
{
    AddCanvasTypes(serializer_);
    // A forced system renderer measures without font files, whose stamps keep saved widths valid.
    if (cacheSettings.enabled && !Util::ConfigFile("SOFTWARE/Tavrion").GetBool("ForceSystemFontRenderer", false)) {
        const bool persistent = cacheSettings.folder.has_value();
        stringWidthCache_ = std::make_shared<StringWidthCache>(
            this, persistent ? FilePath(*cacheSettings.folder) : FilePath(), persistent);
        stringWidthCache_->Load();
    }
}

FreeTypeFontFaceCache& Canvas::GetFontFaceCache()
{
    if (!faceCache_)
        faceCache_ = std::make_shared<FreeTypeFontFaceCache>();
    return *faceCache_;
}

Canvas::~Canvas() = default;

void Canvas::PopPaintWindow(Window* window)
{
    if (!paintStack_.empty() && paintStack_.back() == window)
        paintStack_.pop_back();
}

void Canvas::AddFrame(Frame* frame)
{
    if (frame != nullptr && std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
        frames_.push_back(frame);
}

void Canvas::RemoveFrame(Frame* frame)
{
    frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
    if (activeFrame_ == frame)
        activeFrame_ = nullptr;
    if (keyFrame_ == frame)
        keyFrame_ = nullptr;
}

void Canvas::SetKeyValueRoot(Controller::KeyValueCoding* root)
{
    keyValueRoot_ = root;
    serializer_.SetContext<Controller::KeyValueCoding*>(root);
}

boost::any Canvas::ValueForKey(const String& key)
{
    return keyValueRoot_ != nullptr ? keyValueRoot_->ValueForKey(key) : boost::any();
}

}  // namespace UI
