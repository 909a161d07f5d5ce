#include "ui/canvas/CanvasLayout.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "QxBase/Util/File.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/LayoutPropertyReader.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

using DesignWindow = Quendle::DesignInterface;

constexpr const char* kDocumentName = "QxCanvasLayout";
constexpr int32_t kFormatVersion = 1;
constexpr const char* kChild = "Child";
constexpr const char* kNewChild = "NewChild";
constexpr const char* kProperty = "Property";

// Far deeper than any layout of ours. Both bounds keep a hostile file, or files that include each
// other, from exhausting the reader's stack: deeper elements and includes are skipped like a
// failed entry. The writer walks window trees, which are finite and acyclic, and needs none.
constexpr std::size_t kMaximumElementDepth = 128;
constexpr std::size_t kMaximumIncludeDepth = 16;

// What the loads of one editor opening (its layouts, the files they include, the options pages
// opened in it) may make and apply, and what one file may be: far beyond any layout of ours, and
// 100,000 boxes in one file fit, yet files that include each other many times over (a few
// kilobytes that would make or visit millions of windows), many loads that each stay below the
// count, or a file of gigabytes from the override folder stop there. Past either count the rest of
// that load is skipped, and the opening's later loads read the archive's own members alone, which
// the count never stops; a larger file is refused as though it were missing, so that the archive's
// own member is read instead.
constexpr std::size_t kMaximumLoadWindows = 100000;
constexpr std::size_t kMaximumLoadElements = 1000000;
constexpr std::uintmax_t kMaximumLayoutBytes = std::uintmax_t{64} << 20;

// TinyXML parses nested elements recursively, so a file nested deeper than this (a layout never
// is) is refused before it reaches the parser, whose stack it would otherwise exhaust.
constexpr std::size_t kMaximumParsedDepth = 1000;

// Save modes of a window, as its design interface keeps them.
constexpr uint32_t kSaveModeIncluded = 2;
constexpr uint32_t kSaveModeByCode = 3;
constexpr uint32_t kSaveModeNever = 4;

const char* AttributeOrNull(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

String AttributeText(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return String(value != nullptr ? value : "");
}

bool Named(const TiXmlElement& element, const char* name)
{
    return element.ValueStr() == name;
}

// Layout coordinates stay within +-2^30: the window core keeps a width in 32 bits and adds it to
// the left edge, which neither overflows for any two corners in this range.
constexpr int64_t kCoordinateLimit = int64_t{1} << 30;

int32_t ClampCoordinate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit - 2));
}

// A number attribute of the geometry: a text that is no number counts as 0.
int64_t GeometryNumber(const char* text)
{
    return String(text).ToInt().value_or(0);
}

// Whether no element of the text nests deeper than the limit. Tags are counted as the parser sees
// them: declarations, comments and character data hold none, quoted attribute values may hold '>'.
bool NestingWithin(const std::string& text, std::size_t limit)
{
    std::size_t depth = 0;
    const auto skipPast = [&text](std::size_t from, const char* end) {
        const std::size_t found = text.find(end, from);
        return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
    };
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = skipPast(at + 4, "-->");
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            at = skipPast(at + 9, "]]>");
        } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            at = skipPast(at + 2, ">");
        } else if (text.compare(at, 2, "</") == 0) {
            depth = depth > 0 ? depth - 1 : 0;
            at = skipPast(at + 2, ">");
        } else {
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < text.size() && (quote != 0 || text[end] != '>'); ++end) {
                if (quote == 0 && (text[end] == '"' || text[end] == '\''))
                    quote = text[end];
                else if (quote != 0 && text[end] == quote)
                    quote = 0;
            }
            if (end >= text.size() || text[end - 1] != '/') {
                if (++depth > limit)
                    return false;
            }
            at = end;
        }
    }
    return true;
}

String LayoutPathFor(const Canvas& canvas, const String& key)
{
    return canvas.GetLayoutFolder() + "/" + key + ".layout";
}

// The folder as a directory text with exactly one trailing '/', followed by the relative path.
String PathUnder(const FilePath& folder, const String& relativePath)
{
    return FilePath::AsDirectory(folder.Text()) + relativePath;
}

// One load: the canvas and frame it works for and the files being applied, outermost first.
class LayoutReader {
public:
    LayoutReader(Canvas& canvas, Frame* frame) : canvas_(canvas), frame_(frame) {}

    bool LoadLayoutFromFile(const String& fullPath, DesignWindow* target);
    bool LoadLayoutFromArchive(const FilePath& overrideFolder, const String& path, DesignWindow* target);

private:
    bool ApplyText(const FilePath& overrideFolder, const std::string& source, const std::string& text,
                   DesignWindow* target);
    bool ApplyLayoutDocument(const FilePath& overrideFolder, const TiXmlDocument& document, DesignWindow* target);
    void ApplyLayoutElement(const FilePath& overrideFolder, DesignWindow* parent, const TiXmlElement& element,
                            std::size_t depth);
    DesignWindow* ResolveLayoutChild(const FilePath& overrideFolder, DesignWindow* parent, const TiXmlElement& element);
    void ApplyLayoutInclude(const FilePath& overrideFolder, DesignWindow* window, const TiXmlElement& element,
                            int mode);
    DeferredSignalEmit ApplyLayoutProperty(DesignWindow* window, const TiXmlElement& element);

    // Whether the load may apply one more element, or make one more window; says once why it
    // stopped when it may not.
    bool TakeElement();
    bool MayMakeWindow();
    // Whether the counts stopped what is being applied: the archive's own members go on.
    bool Exhausted() const { return budget_.spent && !ApplyingEmbedded(); }
    bool ApplyingEmbedded() const { return !applying_.empty() && applying_.back().rfind(kEmbeddedSource, 0) == 0; }
    void Stop(const char* what, std::size_t bound);
    // Whether the file, if it is there, is small enough to read; says why when it is not.
    static bool WithinSizeLimit(const FilePath& file);

    static constexpr const char* kEmbeddedSource = "embedded:";

    Canvas& canvas_;
    Frame* frame_;
    std::vector<std::string> applying_;
    Canvas::LayoutBudget& budget_ = canvas_.GetLayoutBudget();
};

void LayoutReader::Stop(const char* what, std::size_t bound)
{
    budget_.spent = true;
    std::fprintf(stderr, "Canvas layout: \"%s\" %s more than %zu windows; the rest of it is skipped\n",
                 applying_.empty() ? "" : applying_.front().c_str(), what, bound);
}

bool LayoutReader::TakeElement()
{
    if (ApplyingEmbedded())
        return true;
    if (budget_.spent)
        return false;
    if (budget_.elements == kMaximumLoadElements) {
        Stop("names", kMaximumLoadElements);
        return false;
    }
    ++budget_.elements;
    return true;
}

bool LayoutReader::MayMakeWindow()
{
    if (ApplyingEmbedded())
        return true;
    if (budget_.spent)
        return false;
    if (budget_.windows == kMaximumLoadWindows) {
        Stop("makes", kMaximumLoadWindows);
        return false;
    }
    return true;
}

bool LayoutReader::WithinSizeLimit(const FilePath& file)
{
    // Only asked of the file system: what is not a regular file is the reader's to refuse.
    std::error_code error;
    const std::filesystem::path native(file.NativeText().Bytes());
    if (!std::filesystem::is_regular_file(native, error))
        return true;
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error || size <= kMaximumLayoutBytes)
        return true;
    std::fprintf(stderr, "Canvas layout: \"%s\" is %ju bytes, more than a layout may be (%ju); it is not read\n",
                 native.c_str(), size, kMaximumLayoutBytes);
    return false;
}

void ApplyLayoutGeometry(DesignWindow* window, const TiXmlElement& element)
{
    const Rect current = window->GetBounds();
    int64_t left = current.x1, right = current.x2, top = current.y1, bottom = current.y2;
    if (const char* x = AttributeOrNull(element, "X")) {
        right += GeometryNumber(x) - left;
        left = GeometryNumber(x);
    }
    if (const char* y = AttributeOrNull(element, "Y")) {
        bottom += GeometryNumber(y) - top;
        top = GeometryNumber(y);
    }
    if (const char* width = AttributeOrNull(element, "Width"))
        right = left + GeometryNumber(width) - 1;
    if (const char* height = AttributeOrNull(element, "Height"))
        bottom = top + GeometryNumber(height) - 1;
    const Rect bounds(ClampCoordinate(left), ClampCoordinate(right), ClampCoordinate(top), ClampCoordinate(bottom));
    window->SetBounds(bounds);
    window->SetLayoutRect(Rect(0, bounds.x2 - bounds.x1, 0, bounds.y2 - bounds.y1));
}

bool LayoutReader::LoadLayoutFromFile(const String& fullPath, DesignWindow* target)
{
    const FilePath file(fullPath);
    if (file.IsEmpty() || budget_.spent || !Util::File(file).Exists() || !WithinSizeLimit(file))
        return false;
    std::optional<Util::File::Contents> contents = Util::File::ReadWholeFile(file);
    if (!contents || contents->bytes.empty())
        return false;
    const std::string text(contents->bytes.begin(), contents->bytes.end());
    // Files included from a file on disk come from the archive alone.
    return ApplyText(FilePath(), "file:" + fullPath.Bytes(), text, target);
}

bool LayoutReader::LoadLayoutFromArchive(const FilePath& overrideFolder, const String& path, DesignWindow* target)
{
    if (!overrideFolder.IsEmpty() && LoadLayoutFromFile(PathUnder(overrideFolder, path), target))
        return true;
    Util::ResourceArchive& archive = canvas_.GetResourceArchive();
    Util::ResourceArchive::Member member;
    if (budget_.spent) {
        // Past the opening's bound only the archive's own member is read, which no override
        // folder replaces.
        if (!archive.FindEmbedded(path, member.data, member.size) || member.data == nullptr || member.size == 0)
            return false;
        const std::string text(reinterpret_cast<const char*>(member.data), member.size);
        return ApplyText(overrideFolder, kEmbeddedSource + path.Bytes(), text, target);
    }
    // The archive's own override folder is read whole when asked: a file too large there leaves
    // the linked member.
    if (archive.OverrideEnabled() && !archive.OverrideFolder().IsEmpty() &&
        !WithinSizeLimit(FilePath(archive.OverrideFolder().Text() + path)))
        archive.FindEmbedded(path, member.data, member.size);
    else
        member = archive.Find(path);
    if (member.data == nullptr || member.size == 0 || member.size > kMaximumLayoutBytes)
        return false;
    // A copy: the parser needs the terminating NUL that the archive's bytes lack.
    const std::string text(reinterpret_cast<const char*>(member.data), member.size);
    return ApplyText(overrideFolder, "archive:" + path.Bytes(), text, target);
}

bool LayoutReader::ApplyText(const FilePath& overrideFolder, const std::string& source, const std::string& text,
                             DesignWindow* target)
{
    if (applying_.size() >= kMaximumIncludeDepth ||
        std::find(applying_.begin(), applying_.end(), source) != applying_.end())
        return false;
    if (!NestingWithin(text, kMaximumParsedDepth))
        return false;
    TiXmlDocument document;
    // Up to the first NUL, as the parser reads it.
    document.Parse(text.c_str());
    if (document.Error())
        return false;
    applying_.push_back(source);
    const bool applied = ApplyLayoutDocument(overrideFolder, document, target);
    applying_.pop_back();
    return applied;
}

bool LayoutReader::ApplyLayoutDocument(const FilePath& overrideFolder, const TiXmlDocument& document,
                                       DesignWindow* target)
{
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr || root->ValueStr() != MakeLayoutDocumentType().Bytes())
        return false;
    if (target != nullptr && (AttributeOrNull(*root, "X") != nullptr || AttributeOrNull(*root, "Width") != nullptr))
        ApplyLayoutGeometry(target, *root);
    ApplyLayoutInclude(overrideFolder, target, *root, 0);
    for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        if (Exhausted())
            break;
        if (Named(*element, kChild) || Named(*element, kNewChild)) {
            ApplyLayoutElement(overrideFolder, target, *element, 1);
        } else if (Named(*element, kProperty) && target != nullptr) {
            ApplyLayoutProperty(target, *element).Emit();
        }
        // Any other element is unknown and skipped.
    }
    return true;
}

void LayoutReader::ApplyLayoutElement(const FilePath& overrideFolder, DesignWindow* parent, const TiXmlElement& element,
                                      std::size_t depth)
{
    if (depth > kMaximumElementDepth || !TakeElement())
        return;
    DesignWindow* const window = ResolveLayoutChild(overrideFolder, parent, element);
    if (window == nullptr)
        return;
    std::vector<const TiXmlElement*> properties;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr && !Exhausted();
         child = child->NextSiblingElement()) {
        if (Named(*child, kChild) || Named(*child, kNewChild))
            ApplyLayoutElement(overrideFolder, window, *child, depth + 1);
        else if (Named(*child, kProperty))
            properties.push_back(child);
    }
    std::vector<DeferredSignalEmit> emits;
    emits.reserve(properties.size());
    for (const TiXmlElement* property : properties)
        emits.push_back(ApplyLayoutProperty(window, *property));
    EmitInDeclarationOrder(emits);
    window->OnLayoutLoaded();
}

DesignWindow* LayoutReader::ResolveLayoutChild(const FilePath& overrideFolder, DesignWindow* parent,
                                               const TiXmlElement& element)
{
    String name = AttributeText(element, "Name");
    if (name.IsEmpty()) {
        const TiXmlNode* first = element.FirstChild();
        if (first == nullptr || first->ToText() == nullptr)
            return nullptr;
        name = String(first->Value());
    }

    DesignWindow* window = nullptr;
    if (Named(element, kChild)) {
        if (parent != nullptr) {
            for (DesignWindow* child : parent->GetChildren()) {
                if (child != nullptr && child->GetName().Bytes() == name.Bytes()) {
                    window = child;
                    break;
                }
            }
        } else if (frame_ != nullptr) {
            for (Window* top : frame_->GetTopLevelWindows()) {
                if (top->GetName().Bytes() == name.Bytes()) {
                    window = top->GetDesignInterface();
                    break;
                }
            }
        }
    } else if (Named(element, kNewChild)) {
        const String type = AttributeText(element, "Type");
        if (type.IsEmpty() || !MayMakeWindow())
            return nullptr;
        window = canvas_.GetWindowFactory().CreateWindow(type, frame_, parent, name);
        if (window != nullptr) {
            if (!ApplyingEmbedded())
                ++budget_.windows;
            window->SetCreatedByLayout(true);
            window->SetDesignerMode(0);
        }
    }
    if (window == nullptr)
        return nullptr;

    const char* hidden = AttributeOrNull(element, "Hidden");
    if (hidden != nullptr) {
        if (std::string(hidden) == "true") {
            window->SetVisible(false);
            window->SetDesignerFlag(true);
        }
    } else if (window->GetDesignerFlag()) {
        window->SetVisible(true);
        window->SetDesignerFlag(false);
    }
    if (AttributeOrNull(element, "X") != nullptr || AttributeOrNull(element, "Y") != nullptr ||
        AttributeOrNull(element, "Width") != nullptr || AttributeOrNull(element, "Height") != nullptr)
        ApplyLayoutGeometry(window, element);
    // Showing may happen inside the geometry step (a window that lays itself out): hidden again.
    if (hidden != nullptr && std::string(hidden) == "true")
        window->SetVisible(false);
    ApplyLayoutInclude(overrideFolder, window, element, 1);
    return window;
}

void LayoutReader::ApplyLayoutInclude(const FilePath& overrideFolder, DesignWindow* window, const TiXmlElement& element,
                                      int mode)
{
    String key;
    bool fromAttribute = false;
    if (const char* layout = AttributeOrNull(element, "Layout")) {
        key = String(layout);
        fromAttribute = true;
    } else if (window != nullptr && !window->GetSaveFlag() && mode == 1) {
        key = window->GetLayoutKey().value_or(String(""));
    }
    if (window == nullptr || key.IsEmpty())
        return;
    LoadLayoutFromArchive(overrideFolder, LayoutPathFor(canvas_, key), window);
    if (fromAttribute) {
        window->SetDesignerMode(kSaveModeIncluded);
        window->SetLayoutKey(key);
    }
}

DeferredSignalEmit LayoutReader::ApplyLayoutProperty(DesignWindow* window, const TiXmlElement& element)
{
    Util::PropertyHolder* const holder = window->GetPropertyHolder();
    const String type = AttributeText(element, "Type");
    const String name = AttributeText(element, "Name");
    if (holder == nullptr || type.IsEmpty() || name.IsEmpty())
        return {};
    return ReadLayoutProperty(*holder, canvas_.GetPropertyTypeRegistry(), canvas_.GetStyleSheet().get(), name, type,
                              AttributeText(element, "Value"));
}

// The writer of one save: the canvas, the frame and the base folder of every file it writes.
class LayoutWriter {
public:
    LayoutWriter(Canvas& canvas, Frame* frame, const FilePath& baseFolder)
        : canvas_(canvas), frame_(frame), baseFolder_(baseFolder)
    {
    }

    bool SaveCanvasLayout(const String& path, DesignWindow* root, const LayoutSaveOptions& options);

private:
    void WriteLayoutElement(DesignWindow* window, TiXmlElement& parent);
    TiXmlElement* WriteLayoutWindow(DesignWindow* window, TiXmlElement& parent);
    void WriteLayoutProperties(DesignWindow* window, TiXmlElement& element);

    Canvas& canvas_;
    Frame* frame_;
    FilePath baseFolder_;
    bool failed_ = false;
};

void WriteLayoutGeometry(DesignWindow* window, TiXmlElement& element, const LayoutSaveOptions& mask)
{
    const Rect bounds = window->GetBounds();
    if (mask.xPosition)
        element.SetAttribute("X", String::Number(bounds.x1).CString());
    if (mask.yPosition)
        element.SetAttribute("Y", String::Number(bounds.y1).CString());
    if (mask.width)
        element.SetAttribute("Width", String::Number(bounds.Width()).CString());
    if (mask.height)
        element.SetAttribute("Height", String::Number(bounds.Height()).CString());
}

// Written to a sibling first and moved over the file once complete, so that a failed write never
// leaves a half-written layout behind.
bool WriteFileWhole(const String& path, const std::string& text)
{
    const FilePath file(path);
    if (file.IsEmpty())
        return false;
    // In directory form: a recursive create makes only the levels that end at a separator.
    const FilePath folder = FilePath::FromDirectoryText(file.Parent().Text());
    if (!folder.IsEmpty() && !folder.DirectoryExists())
        (void)folder.Create(true);
    const std::string target = file.NativeText().Bytes();
    const std::string scratch = target + ".saving";
    std::FILE* stream = std::fopen(scratch.c_str(), "wb");
    if (stream == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed || std::rename(scratch.c_str(), target.c_str()) != 0) {
        ::unlink(scratch.c_str());
        return false;
    }
    return true;
}

bool LayoutWriter::SaveCanvasLayout(const String& path, DesignWindow* root, const LayoutSaveOptions& options)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", "yes"));
    auto* const rootElement = new TiXmlElement(MakeLayoutDocumentType().Bytes());
    document.LinkEndChild(rootElement);
    if (root != nullptr && root->GetDesignerMode() != kSaveModeIncluded) {
        WriteLayoutGeometry(root, *rootElement, options);
        if (options.properties)
            WriteLayoutProperties(root, *rootElement);
    }
    std::vector<DesignWindow*> windows;
    if (root != nullptr) {
        windows = root->GetChildren();
    } else if (frame_ != nullptr) {
        for (Window* top : frame_->GetTopLevelWindows())
            windows.push_back(top->GetDesignInterface());
    }
    for (DesignWindow* window : windows) {
        if (window != nullptr && !window->IsDialog())
            WriteLayoutElement(window, *rootElement);
    }

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\r\n");
    document.Accept(&printer);
    if (!WriteFileWhole(PathUnder(baseFolder_, path), printer.Str()))
        failed_ = true;
    return !failed_;
}

void LayoutWriter::WriteLayoutElement(DesignWindow* window, TiXmlElement& parent)
{
    const uint32_t mode = window->GetDesignerMode();
    TiXmlElement* element = nullptr;
    if (mode < kSaveModeByCode || window->IsCreatedByLayout()) {
        element = WriteLayoutWindow(window, parent);
    } else {
        element = static_cast<TiXmlElement*>(parent.LinkEndChild(new TiXmlElement(kChild)));
        element->SetAttribute("Name", window->GetName().Bytes());
    }
    if (element == nullptr)
        return;

    bool nestedFile = false;
    const std::optional<String> key = window->GetLayoutKey();
    if (key && !key->IsEmpty()) {
        SaveCanvasLayout(LayoutPathFor(canvas_, *key), window, LayoutSaveOptions{false, false, false, false, false});
        nestedFile = true;
        if (window->GetSaveFlag())
            element->SetAttribute("Layout", key->Bytes());
    } else if (mode != kSaveModeIncluded && mode != kSaveModeNever) {
        for (DesignWindow* child : window->GetChildren()) {
            if (child != nullptr && !child->IsDialog())
                WriteLayoutElement(child, *element);
        }
    }

    // A bare entry that says nothing is left out.
    if (element->Attribute("X") == nullptr && element->Attribute("Width") == nullptr && !nestedFile &&
        !Named(*element, kNewChild) && element->FirstChildElement() == nullptr)
        parent.RemoveChild(element);
}

TiXmlElement* LayoutWriter::WriteLayoutWindow(DesignWindow* window, TiXmlElement& parent)
{
    const bool created = window->IsCreatedByLayout();
    String type;
    if (created) {
        type = canvas_.GetWindowFactory().GetRegisteredTypeName(window);
        // A window whose type has no registered name could not be created again: left out.
        if (type.IsEmpty())
            return nullptr;
    }
    auto* const element =
        static_cast<TiXmlElement*>(parent.LinkEndChild(new TiXmlElement(created ? kNewChild : kChild)));
    element->SetAttribute("Name", window->GetName().Bytes());
    if (created)
        element->SetAttribute("Type", type.Bytes());
    if (window->GetDesignerMode() != kSaveModeNever)
        WriteLayoutGeometry(window, *element,
                            LayoutSaveOptions{window->GetSaveXPosition(), window->GetSaveYPosition(),
                                              window->GetSaveWidth(), window->GetSaveHeight(), false});
    if (window->GetDesignerFlag())
        element->SetAttribute("Hidden", "true");
    if (window->GetSaveProperties())
        WriteLayoutProperties(window, *element);
    return element;
}

void LayoutWriter::WriteLayoutProperties(DesignWindow* window, TiXmlElement& element)
{
    const Util::PropertyHolder* const holder = window->GetPropertyHolder();
    if (holder == nullptr)
        return;
    std::vector<Util::PropertySerializer::SerializedProperty> records;
    canvas_.GetPropertyTypeRegistry().SerializeProperties(*holder, records);
    for (const auto& record : records) {
        if (record.name.IsEmpty() || record.typeName.IsEmpty())
            continue;
        auto* const property = static_cast<TiXmlElement*>(element.LinkEndChild(new TiXmlElement(kProperty)));
        property->SetAttribute("Name", record.name.Bytes());
        property->SetAttribute("Type", record.typeName.Bytes());
        property->SetAttribute("Value", record.value.IsNull() ? std::string() : record.value.Bytes());
    }
}

Frame* FrameOf(Frame* frame, DesignWindow* window)
{
    return frame != nullptr ? frame : (window != nullptr ? window->GetFrame() : nullptr);
}

}  // namespace

String MakeLayoutDocumentType()
{
    return String("%1-%2").Arg(kDocumentName).Arg(kFormatVersion);
}

bool LoadCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame, DesignWindow* target)
{
    frame = FrameOf(frame, target);
    Canvas* const canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    if (canvas == nullptr || relativePath.IsEmpty())
        return false;
    LayoutReader reader(*canvas, frame);
    bool loaded = !baseFolder.IsEmpty() && reader.LoadLayoutFromFile(PathUnder(baseFolder, relativePath), target);
    if (!loaded)
        loaded = reader.LoadLayoutFromArchive(FilePath(), relativePath, target);
    if (loaded && target != nullptr)
        target->OnLayoutLoaded();
    return loaded;
}

bool SaveCanvasLayout(const FilePath& baseFolder, const String& relativePath, Frame* frame, DesignWindow* root,
                      const LayoutSaveOptions& options)
{
    frame = FrameOf(frame, root);
    Canvas* const canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    // Without a folder the file would land wherever the process happens to run.
    if (canvas == nullptr || relativePath.IsEmpty() || baseFolder.IsEmpty())
        return false;
    return LayoutWriter(*canvas, frame, baseFolder).SaveCanvasLayout(relativePath, root, options);
}

LayoutFileAccess::~LayoutFileAccess() = default;

bool LayoutFileAccess::Load(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                            Quendle::DesignInterface* design)
{
    return LoadCanvasLayout(baseFolder, relativePath, frame, design);
}

bool LayoutFileAccess::Save(const FilePath& baseFolder, const String& relativePath, Frame* frame,
                            Quendle::DesignInterface* design, const LayoutSaveOptions& options)
{
    return SaveCanvasLayout(baseFolder, relativePath, frame, design, options);
}

}  // namespace UI
