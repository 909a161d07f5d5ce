#include "QxBase/Util/Value.h"

#include <json/json.h>

#include <cfloat>
#include <cmath>

#include "QxBase/Util/Base64.h"

namespace Util {

Value::Value() : content_(std::in_place_index<0>, 0u)
{
}
Value::Value(uint32_t value) : content_(std::in_place_index<0>, value)
{
}
Value::Value(int32_t value) : content_(std::in_place_index<1>, value)
{
}
Value::Value(float value) : content_(std::in_place_index<2>, value)
{
}
Value::Value(bool value) : content_(std::in_place_index<3>, value)
{
}
Value::Value(::String text) : content_(std::in_place_index<4>, std::move(text))
{
}
Value::Value(const char* text) : content_(std::in_place_index<4>, ::String(text))
{
}
Value::Value(Util::Bytes bytes) : content_(std::in_place_index<5>, std::move(bytes))
{
}
Value::Value(Util::Array items) : content_(std::in_place_index<6>, Boxed<Util::Array>(std::move(items)))
{
}
Value::Value(Util::Dictionary entries) : content_(std::in_place_index<7>, Boxed<Util::Dictionary>(std::move(entries)))
{
}
Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

std::optional<uint32_t> Value::GetUInt() const
{
    if (const auto* value = std::get_if<0>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<int32_t> Value::GetInt() const
{
    if (const auto* value = std::get_if<1>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<float> Value::GetFloat() const
{
    if (const auto* value = std::get_if<2>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<bool> Value::GetBool() const
{
    if (const auto* value = std::get_if<3>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<::String> Value::GetString() const
{
    if (const auto* value = std::get_if<4>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<Util::Bytes> Value::GetBytes() const
{
    if (const auto* value = std::get_if<5>(&content_))
        return *value;
    return std::nullopt;
}

std::optional<Util::Array> Value::GetArray() const
{
    if (const auto* items = AsArray())
        return *items;
    return std::nullopt;
}

std::optional<Util::Dictionary> Value::GetDictionary() const
{
    if (const auto* entries = AsDictionary())
        return *entries;
    return std::nullopt;
}

const Util::Array* Value::AsArray() const
{
    const auto* box = std::get_if<6>(&content_);
    return box ? &box->Get() : nullptr;
}

Util::Array* Value::AsArray()
{
    auto* box = std::get_if<6>(&content_);
    return box ? &box->Get() : nullptr;
}

const Util::Dictionary* Value::AsDictionary() const
{
    const auto* box = std::get_if<7>(&content_);
    return box ? &box->Get() : nullptr;
}

Util::Dictionary* Value::AsDictionary()
{
    auto* box = std::get_if<7>(&content_);
    return box ? &box->Get() : nullptr;
}

void Value::SetBytes(Util::Bytes bytes)
{
    if (auto* held = std::get_if<5>(&content_)) {
        *held = std::move(bytes);
    } else {
        content_.emplace<5>(std::move(bytes));
    }
}

bool Value::operator==(const Value& other) const
{
    if (content_.index() != other.content_.index())
        return false;
    switch (GetKind()) {
    case Kind::UInt:
        return *GetUInt() == *other.GetUInt();
    case Kind::Int:
        return *GetInt() == *other.GetInt();
    case Kind::Float:
        return *GetFloat() == *other.GetFloat();
    case Kind::Bool:
        return *GetBool() == *other.GetBool();
    // A null text equals an empty one, as Strings do.
    case Kind::String:
        return std::get<4>(content_) == std::get<4>(other.content_);
    case Kind::Bytes:
        return std::get<5>(content_) == std::get<5>(other.content_);
    case Kind::Array:
        return *AsArray() == *other.AsArray();
    case Kind::Dictionary: {
        const auto& mine = *AsDictionary();
        const auto& theirs = *other.AsDictionary();
        return static_cast<const std::map<::String, Value>&>(mine) ==
               static_cast<const std::map<::String, Value>&>(theirs);
    }
    }
    return false;
}

template <typename T, typename Getter>
static std::optional<T> Lookup(const Dictionary& entries, const String& key, Getter getter)
{
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return (found->second.*getter)();
}

std::optional<uint32_t> Dictionary::GetUInt(const String& key) const
{
    return Lookup<uint32_t>(*this, key, &Value::GetUInt);
}
std::optional<int32_t> Dictionary::GetInt(const String& key) const
{
    return Lookup<int32_t>(*this, key, &Value::GetInt);
}
std::optional<float> Dictionary::GetFloat(const String& key) const
{
    return Lookup<float>(*this, key, &Value::GetFloat);
}
std::optional<bool> Dictionary::GetBool(const String& key) const
{
    return Lookup<bool>(*this, key, &Value::GetBool);
}
std::optional<String> Dictionary::GetString(const String& key) const
{
    return Lookup<String>(*this, key, &Value::GetString);
}
std::optional<Bytes> Dictionary::GetBytes(const String& key) const
{
    return Lookup<Bytes>(*this, key, &Value::GetBytes);
}
std::optional<Array> Dictionary::GetArray(const String& key) const
{
    return Lookup<Array>(*this, key, &Value::GetArray);
}
std::optional<Dictionary> Dictionary::GetDictionary(const String& key) const
{
    return Lookup<Dictionary>(*this, key, &Value::GetDictionary);
}

namespace {

constexpr const char* kTags[] = {"UInt", "Int", "Float", "Bool", "String", "Base64", "Array", "Dictionary"};

Json::Value Typed(Value::Kind kind, Json::Value content)
{
    Json::Value typed(Json::objectValue);
    typed["Type"] = kTags[static_cast<int>(kind)];
    typed["Value"] = std::move(content);
    return typed;
}

double FloatContent(float value)
{
    if (std::isinf(value))
        return std::copysign(DBL_MAX, static_cast<double>(value));
    return static_cast<double>(value);
}

// The reading steps throw the library's conversion errors; the public readers catch them.
std::optional<Dictionary> ReadDictionary(const Json::Value& json);

std::optional<Value> ReadTyped(const std::string& tag, const Json::Value& content);

// Both members present, and the item an object: the shape every typed object must have.
std::optional<Value> ReadTypedObject(const Json::Value& item)
{
    if (!item.isObject() || !item.isMember("Type") || !item.isMember("Value"))
        return std::nullopt;
    return ReadTyped(item["Type"].asString(), item["Value"]);
}

std::optional<Array> ReadArray(const Json::Value& json)
{
    if (!json.isArray())
        return std::nullopt;
    Array items(json.size());
    for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
        auto item = ReadTypedObject(json[i]);
        if (!item)
            return std::nullopt;
        items[i] = std::move(*item);
    }
    return items;
}

std::optional<Dictionary> ReadDictionary(const Json::Value& json)
{
    if (!json.isObject())
        return std::nullopt;
    Dictionary entries;
    for (auto member = json.begin(); member != json.end(); ++member) {
        auto value = ReadTypedObject(*member);
        if (!value)
            return std::nullopt;
        entries[String(member.name())] = std::move(*value);
    }
    return entries;
}

std::optional<Value> ReadTyped(const std::string& tag, const Json::Value& content)
{
    // Made in place: moving a freshly made Value into the optional trips a false alarm of the
    // compiler's uninitialised-use check in sanitizer builds.
    if (tag == "Float")
        return std::optional<Value>(std::in_place, content.asFloat());
    if (tag == "UInt")
        return std::optional<Value>(std::in_place, static_cast<uint32_t>(content.asUInt()));
    if (tag == "Int")
        return std::optional<Value>(std::in_place, static_cast<int32_t>(content.asInt()));
    if (tag == "Bool")
        return std::optional<Value>(std::in_place, content.asBool());
    if (tag == "String")
        return std::optional<Value>(std::in_place, String(content.asString()));
    if (tag == "Base64")
        return std::optional<Value>(std::in_place, Base64DecodeToBytes(String(content.asString())));
    if (tag == "Dictionary") {
        auto entries = ReadDictionary(content);
        return entries ? std::optional<Value>(Value(std::move(*entries))) : std::nullopt;
    }
    if (tag == "Array") {
        auto items = ReadArray(content);
        return items ? std::optional<Value>(Value(std::move(*items))) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Json::Value ValueToJson(Value value)
{
    const Value::Kind kind = value.GetKind();
    switch (kind) {
    case Value::Kind::UInt:
        return Typed(kind, Json::Value(Json::UInt(*value.GetUInt())));
    case Value::Kind::Int:
        return Typed(kind, Json::Value(Json::Int(*value.GetInt())));
    case Value::Kind::Float:
        return Typed(kind, Json::Value(FloatContent(*value.GetFloat())));
    case Value::Kind::Bool:
        return Typed(kind, Json::Value(*value.GetBool()));
    case Value::Kind::String:
        return Typed(kind, Json::Value(value.GetString()->Bytes()));
    case Value::Kind::Bytes: {
        const auto bytes = value.GetBytes();
        const String text = Base64Encode(static_cast<uint32_t>(bytes->size()), bytes->data());
        return Typed(kind, Json::Value(text.Bytes()));
    }
    case Value::Kind::Array:
        return Typed(kind, ArrayToJson(*value.AsArray()));
    case Value::Kind::Dictionary:
        return Typed(kind, DictionaryToJson(*value.AsDictionary()));
    }
    return Json::Value();
}

Json::Value ArrayToJson(const Array& items)
{
    Json::Value json(Json::arrayValue);
    for (const Value& item : items)
        json.append(ValueToJson(item));
    return json;
}

Json::Value DictionaryToJson(const Dictionary& entries)
{
    Json::Value json(Json::objectValue);
    for (const auto& [key, value] : entries)
        json[key.Bytes()] = ValueToJson(value);
    return json;
}

std::string ValueToJsonText(const Dictionary& entries)
{
    Json::StyledWriter writer;
    std::string text = writer.write(DictionaryToJson(entries));
    text.push_back('\0');
    return text;
}

std::optional<Value> ValueFromTypedJson(const std::string& typeTag, const Json::Value& content)
{
    try {
        return ReadTyped(typeTag, content);
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
}

std::optional<Array> ArrayFromJson(const Json::Value& json)
{
    try {
        return ReadArray(json);
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
}

std::optional<Dictionary> DictionaryFromJson(const Json::Value& json)
{
    try {
        return ReadDictionary(json);
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
}

std::optional<Dictionary> ValueFromJsonText(const void* data, std::size_t size)
{
    if (size == 0)
        return Dictionary();
    const char* text = static_cast<const char*>(data);
    try {
        Json::Reader reader;
        Json::Value root;
        if (!reader.parse(text, text + size - 1, root, true))
            return std::nullopt;
        return ReadDictionary(root);
    } catch (const Json::Exception&) {
        // Mistyped contents, and documents nested deeper than the reader's limit.
        return std::nullopt;
    }
}

}  // namespace Util
