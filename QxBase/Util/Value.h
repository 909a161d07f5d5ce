#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"

namespace Json {
class Value;
}

namespace Util {

class Value;
class Dictionary;
using Array = std::vector<Value>;
using Bytes = std::vector<uint8_t>;

// Owns one T on the heap and copies it deeply: what lets a Value hold the arrays and dictionaries
// that hold Values. A moved-from box reads as an empty T.
template <typename T>
class Boxed {
public:
    Boxed() = default;
    explicit Boxed(T item) : item_(std::make_unique<T>(std::move(item))) {}
    Boxed(const Boxed& other) : item_(other.item_ ? std::make_unique<T>(*other.item_) : nullptr) {}
    Boxed(Boxed&& other) noexcept = default;
    Boxed& operator=(const Boxed& other)
    {
        if (this != &other)
            item_ = other.item_ ? std::make_unique<T>(*other.item_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&& other) noexcept = default;
    ~Boxed() = default;

    const T& Get() const
    {
        static const T empty;
        return item_ ? *item_ : empty;
    }
    T& Get()
    {
        if (!item_)
            item_ = std::make_unique<T>();
        return *item_;
    }

private:
    std::unique_ptr<T> item_;
};

// One node of a value tree: a number, flag, text, byte block, list or keyed dictionary. The
// alternatives' order is fixed (Kind); default-made, a value holds the unsigned 0. Copying copies
// the whole subtree.
class Value {
public:
    // Scoped enumerators cannot be taken for the namespace's Bytes and Array, which the compiler's
    // shadow warning does not know.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum class Kind : uint8_t { UInt = 0, Int, Float, Bool, String, Bytes, Array, Dictionary };
#pragma GCC diagnostic pop

    Value();
    Value(uint32_t value);
    Value(int32_t value);
    Value(float value);
    Value(bool value);
    Value(::String text);
    Value(const char* text);
    Value(Util::Bytes bytes);
    Value(Util::Array items);
    Value(Util::Dictionary entries);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Kind GetKind() const
    {
        return static_cast<Kind>(content_.index());
    }

    // Each answers the content only when the value holds that alternative: an unsigned value is
    // no Int, and a float no number of any other kind.
    std::optional<uint32_t> GetUInt() const;
    std::optional<int32_t> GetInt() const;
    std::optional<float> GetFloat() const;
    std::optional<bool> GetBool() const;
    std::optional<::String> GetString() const;
    std::optional<Util::Bytes> GetBytes() const;
    std::optional<Util::Array> GetArray() const;
    std::optional<Util::Dictionary> GetDictionary() const;

    // Null when the value holds another alternative; for walking and editing a tree in place.
    const Util::Array* AsArray() const;
    Util::Array* AsArray();
    const Util::Dictionary* AsDictionary() const;
    Util::Dictionary* AsDictionary();

    // Makes the value hold these bytes, taking the vector over.
    void SetBytes(Util::Bytes bytes);

    bool operator==(const Value& other) const;

private:
    using Content = std::variant<uint32_t, int32_t, float, bool, ::String, Util::Bytes, Boxed<Util::Array>,
                                 Boxed<Util::Dictionary>>;
    Content content_;
};

// Keys in String order; operator[] makes an entry (an unsigned 0) for a missing key. The typed
// readers answer only when the key is there and holds that alternative.
class Dictionary : public std::map<String, Value> {
public:
    using std::map<String, Value>::map;

    std::optional<uint32_t> GetUInt(const String& key) const;
    std::optional<int32_t> GetInt(const String& key) const;
    std::optional<float> GetFloat(const String& key) const;
    std::optional<bool> GetBool(const String& key) const;
    std::optional<String> GetString(const String& key) const;
    std::optional<Bytes> GetBytes(const String& key) const;
    std::optional<Array> GetArray(const String& key) const;
    std::optional<Dictionary> GetDictionary(const String& key) const;
};

// Typed JSON: every value is written as an object {"Type": tag, "Value": content}, so that each
// comes back as exactly the kind it was. Tags, by Kind: "UInt", "Int", "Float", "Bool", "String",
// "Base64" (the bytes as base64 text), "Array", "Dictionary". The text of a dictionary is a plain
// object of its keys; nested dictionaries are typed objects. Include <json/value.h> to use the
// functions that take or give JSON values.

// [any-thread] The typed object of a value. An infinite float is written as the largest double of
// its sign, which reads back as that infinity: JSON has no infinity, and the library's own
// spelling of one cannot be read back. A NaN is written as null and reads back as 0.
Json::Value ValueToJson(Value value);
// [any-thread]
Json::Value ArrayToJson(const Array& items);
// [any-thread]
Json::Value DictionaryToJson(const Dictionary& entries);
// [any-thread] The styled text (three-space indents, right margin 74) followed by one NUL byte,
// which is stored with the text.
std::string ValueToJsonText(const Dictionary& entries);

// The readers answer none for anything that is not typed JSON of the expected shape: an unknown
// or wrongly cased tag, a member that is no typed object, or a content of a kind its tag cannot
// take (such as a text under "Float" or a negative number under "UInt"). Nothing throws.

// [any-thread]
std::optional<Value> ValueFromTypedJson(const std::string& typeTag, const Json::Value& content);
// [any-thread]
std::optional<Array> ArrayFromJson(const Json::Value& json);
// [any-thread]
std::optional<Dictionary> DictionaryFromJson(const Json::Value& json);
// [any-thread] A block of size 0 is an empty dictionary; otherwise the block's last byte (the
// stored NUL) is dropped and the rest parsed, comments allowed.
std::optional<Dictionary> ValueFromJsonText(const void* data, std::size_t size);

}  // namespace Util
