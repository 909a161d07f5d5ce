#include "controller/PropertyHolder.h"

#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"

namespace Util {

namespace {

bool SameType(const boost::any& a, const boost::any& b)
{
    return a.type() == b.type();
}

}  // namespace

PropertyHolder::PropertyHolder()
{
    classEntry_ = AddClassListProperty(kClassPropertyName, kClassPropertyName, ClassList(std::vector<String>())).entry;
}

PropertyHolder::~PropertyHolder()
{
    // Entries first: their bindings end while the rest of the holder is still whole.
    table_.clear();
}

std::vector<String> PropertyHolder::ClassesOf(const ClassList& list)
{
    // An empty text names no class, rather than one class with the empty name.
    if (const String* text = boost::get<String>(&list))
        return SplitString(' ', *text);
    return boost::get<std::vector<String>>(list);
}

String PropertyHolder::ClassListText(const ClassList& list)
{
    if (const String* text = boost::get<String>(&list))
        return *text;
    String joined = String::Join(boost::get<std::vector<String>>(list), " ");
    // Join of no items is a null text; the text form of an empty list is the empty text.
    return joined.IsNull() ? String("") : joined;
}

PropertyHolder::PropertyHandle PropertyHolder::AddProperty(const String& name, const String& typeName,
                                                           boost::any defaultValue, boost::any defaultScratch)
{
    auto [position, inserted] = table_.try_emplace(name);
    if (!inserted)
        return {};
    boost::any initial = std::move(defaultValue);
    boost::any connection = std::move(defaultScratch);
    // The new entry takes no part in the look-up (the "Class" property is there from the start),
    // so it may already be in the table; it leaves again when the look-up fails.
    try {
        // A sheet value of another type would silently change the property's value type and leave
        // every typed getter of the declaring window empty; it is refused as a restyle would.
        if (std::optional<PropertyDeserializationResult> styled = GetStyleSheetProperty(name)) {
            if (initial.empty() || SameType(styled->value, initial)) {
                initial = std::move(styled->value);
                connection = std::move(styled->connection);
            }
        }
    } catch (...) {
        table_.erase(position);
        throw;
    }
    Entry& entry = position->second;
    entry.typeName = checked_value<String>(typeName);
    entry.value = initial;
    entry.baseValue = std::move(initial);
    entry.connection = std::move(connection);
    entry.order = static_cast<uint32_t>(table_.size());
    return {this, &entry};
}

PropertyHolder::PropertyHandle PropertyHolder::AddIntProperty(const String& name, const String& typeName, int value)
{
    return AddTypedProperty(name, typeName, value);
}

PropertyHolder::PropertyHandle PropertyHolder::AddUIntProperty(const String& name, const String& typeName,
                                                               unsigned int value)
{
    return AddTypedProperty(name, typeName, value);
}

PropertyHolder::PropertyHandle PropertyHolder::AddBoolProperty(const String& name, const String& typeName, bool value)
{
    return AddTypedProperty(name, typeName, value);
}

PropertyHolder::PropertyHandle PropertyHolder::AddFloatProperty(const String& name, const String& typeName, float value)
{
    return AddTypedProperty(name, typeName, value);
}

PropertyHolder::PropertyHandle PropertyHolder::AddStringProperty(const String& name, const String& typeName,
                                                                 String value)
{
    return AddTypedProperty(name, typeName, std::move(value));
}

PropertyHolder::PropertyHandle PropertyHolder::AddCheckedUIntProperty(const String& name, const String& typeName,
                                                                      checked_value<unsigned int> value)
{
    return AddTypedProperty(name, typeName, value);
}

PropertyHolder::PropertyHandle PropertyHolder::AddClassListProperty(const String& name, const String& typeName,
                                                                    ClassList value)
{
    return AddTypedProperty(name, typeName, std::move(value));
}

PropertyHolder::Property* PropertyHolder::FindProperty(const String& name)
{
    const auto found = table_.find(name);
    return found != table_.end() ? &*found : nullptr;
}

const PropertyHolder::Property* PropertyHolder::FindProperty(const String& name) const
{
    const auto found = table_.find(name);
    return found != table_.end() ? &*found : nullptr;
}

Signal<>& PropertyHolder::GetPropertyChangedSignal(const String& name)
{
    Property* property = FindProperty(name);
    return property != nullptr ? property->second.changedSignal : anyPropertyChangedSignal_;
}

checked_value<PropertyHolder::ClassList> PropertyHolder::GetClassListProperty(const String& name) const
{
    const std::optional<ClassList> list = GetTypedProperty<ClassList>(name);
    return list ? checked_value<ClassList>(*list) : checked_value<ClassList>();
}

std::vector<String> PropertyHolder::GetClassList() const
{
    std::vector<String> classes = styleClasses_;
    const checked_value<ClassList> named = GetClassListProperty(kClassPropertyName);
    if (named.IsValid()) {
        for (String& name : ClassesOf(named.value))
            classes.push_back(std::move(name));
    }
    return classes;
}

int PropertyHolder::AssignPropertyValue(Entry& entry, boost::any value, boost::any connection)
{
    if (!SameType(value, entry.baseValue))
        return 0;
    entry.baseValue = value;
    // The old record goes here, and with it a binding it held.
    entry.connection = std::move(connection);
    entry.sourceText.Invalidate();
    if (!entry.followsBaseValue)
        return 1;
    if (SameType(value, entry.value))
        entry.value = std::move(value);
    return 2;
}

bool PropertyHolder::SetPropertyValue(Entry& entry, boost::any value, boost::any connection)
{
    if (AssignPropertyValue(entry, std::move(value), std::move(connection)) != 2)
        return false;
    entry.changedSignal.Emit();
    return true;
}

bool PropertyHolder::SetPropertyValueByName(const String& name, boost::any value)
{
    Property* property = FindProperty(name);
    if (property == nullptr)
        return false;
    Entry& entry = property->second;
    entry.followsBaseValue = false;
    if (!SameType(value, entry.value))
        return false;
    entry.value = std::move(value);
    entry.changedSignal.Emit();
    return true;
}

template <typename T>
bool PropertyHolder::AssignTypedProperty(const String& name, T value)
{
    Property* property = FindProperty(name);
    if (property == nullptr)
        return false;
    Entry& entry = property->second;
    const T* held = boost::any_cast<T>(&entry.value);
    const bool changed = held == nullptr || !(*held == value);
    if (AssignPropertyValue(entry, boost::any(std::move(value)), boost::any()) != 2)
        return false;
    // Listeners hear of changes only: an equal value is assigned quietly.
    if (changed)
        entry.changedSignal.Emit();
    return true;
}

bool PropertyHolder::AssignBoolProperty(const String& name, bool value)
{
    return AssignTypedProperty(name, value);
}

bool PropertyHolder::AssignUIntProperty(const String& name, unsigned int value)
{
    return AssignTypedProperty(name, value);
}

bool PropertyHolder::AssignStringProperty(const String& name, String value)
{
    return AssignTypedProperty(name, std::move(value));
}

bool PropertyHolder::SetClassList(const String& name, ClassList list)
{
    const std::vector<String> classes = ClassesOf(list);
    if (!SetPropertyValueByName(name, boost::any(std::move(list))))
        return false;
    for (const String& className : classes)
        ApplyStyleClass(className);
    return true;
}

bool PropertyHolder::SetPropertyFlag(const String& name, bool isExplicit)
{
    Property* property = FindProperty(name);
    if (property == nullptr)
        return false;
    property->second.isExplicit = isExplicit;
    return true;
}

bool PropertyHolder::SetPropertySourceText(const String& name, const String& text)
{
    Property* property = FindProperty(name);
    if (property == nullptr)
        return false;
    property->second.sourceText = checked_value<String>(text);
    return true;
}

bool PropertyHolder::ClearPropertySourceText(const String& name)
{
    Property* property = FindProperty(name);
    if (property == nullptr)
        return false;
    property->second.sourceText = checked_value<String>(String(""), false);
    return true;
}

std::optional<PropertyDeserializationResult> PropertyHolder::GetStyleSheetProperty(const String& name) const
{
    // Every property a window adds asks here: a sheet without classes, or a holder without any,
    // answers at once, and the classes are read where they are held rather than gathered first.
    if (!styleSheet_ || styleSheet_->GetClassTable().empty())
        return std::nullopt;
    const auto lookUp = [&](const String& className) { return styleSheet_->GetProperty(className, name); };
    const ClassList* named = classEntry_ != nullptr ? boost::any_cast<ClassList>(&classEntry_->value) : nullptr;
    if (named != nullptr) {
        if (const auto* items = boost::get<std::vector<String>>(named)) {
            for (auto it = items->rbegin(); it != items->rend(); ++it) {
                if (std::optional<PropertyDeserializationResult> found = lookUp(*it))
                    return found;
            }
        } else {
            const std::vector<String> pieces = ClassesOf(*named);
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
                if (std::optional<PropertyDeserializationResult> found = lookUp(*it))
                    return found;
            }
        }
    }
    for (auto it = styleClasses_.rbegin(); it != styleClasses_.rend(); ++it) {
        if (std::optional<PropertyDeserializationResult> found = lookUp(*it))
            return found;
    }
    return std::nullopt;
}

void PropertyHolder::AddStyleClass(const String& className)
{
    if (!styleSheet_ || className.Contains(' '))
        return;
    for (const String& known : styleClasses_) {
        if (known.Bytes() == className.Bytes())
            return;
    }
    ApplyStyleClass(className);
    const checked_value<ClassList> named = GetClassListProperty(kClassPropertyName);
    if (named.IsValid()) {
        for (const String& listed : ClassesOf(named.value))
            ApplyStyleClass(listed);
    }
    styleClasses_.push_back(className);
}

std::vector<PropertyHolder::Property*> PropertyHolder::SnapshotProperties()
{
    std::vector<Property*> properties;
    properties.reserve(table_.size());
    for (Property& property : table_)
        properties.push_back(&property);
    return properties;
}

void PropertyHolder::ApplyStyleClass(const String& className)
{
    if (!styleSheet_)
        return;
    // Kept alive for the pass: a change handler may replace the holder's sheet.
    const std::shared_ptr<StyleSheet> sheet = styleSheet_;
    for (Property* property : SnapshotProperties()) {
        Entry& entry = property->second;
        if (entry.isExplicit)
            continue;
        std::optional<PropertyDeserializationResult> styled = sheet->GetProperty(className, property->first);
        if (!styled)
            continue;
        if (!SameType(styled->value, entry.value))
            return;
        SetPropertyValue(entry, std::move(styled->value), std::move(styled->connection));
    }
}

void PropertyHolder::UpdatePropertiesFromStyleSheet()
{
    if (!styleSheet_)
        return;
    for (Property* property : SnapshotProperties())
        ApplyStyleSheetToProperty(*property);
}

bool PropertyHolder::UpdatePropertyFromStyleSheet(const String& name)
{
    Property* property = FindProperty(name);
    return property != nullptr && ApplyStyleSheetToProperty(*property);
}

bool PropertyHolder::ApplyStyleSheetToProperty(Property& property)
{
    if (!styleSheet_)
        return false;
    const std::shared_ptr<StyleSheet> sheet = styleSheet_;
    Entry& entry = property.second;
    bool result = false;
    if (entry.sourceText.IsValid()) {
        const checked_value<String> resolved = sheet->ResolveValue(entry.sourceText.value);
        if (resolved.IsValid()) {
            PropertySerializer* serializer = sheet->GetSerializer();
            std::optional<PropertyDeserializationResult> converted =
                serializer != nullptr && entry.typeName.IsValid()
                    ? serializer->Deserialize(entry.typeName.value, resolved.value)
                    : std::nullopt;
            if (!converted)
                return false;
            entry.baseValue = converted->value;
            entry.connection = std::move(converted->connection);
            // The source text stays set, so that the next reload resolves the same reference.
            if (entry.followsBaseValue) {
                entry.value = std::move(converted->value);
                entry.changedSignal.Emit();
            }
            return true;
        }
        // The variable is gone: the value no longer comes from a reference.
        entry.sourceText.Invalidate();
        result = true;
    }
    if (!entry.isExplicit) {
        const std::vector<String> classes = GetClassList();
        for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
            std::optional<StyleSheet::PropertyAndType> styled = sheet->GetPropertyAndType(*it, property.first);
            if (!styled)
                continue;
            if (!entry.typeName.IsValid() || styled->propertyType.Bytes() != entry.typeName.value.Bytes())
                return false;
            SetPropertyValue(entry, std::move(styled->result.value), std::move(styled->result.connection));
            return true;
        }
    }
    return result;
}

}  // namespace Util
