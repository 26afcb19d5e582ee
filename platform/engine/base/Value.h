#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;

// A property-list value: nothing, a number, a flag, a text, a list or a dictionary. Readers are
// lenient, as layout files hold numbers as text and texts as numbers: asString of a number gives
// its shortest decimal form, asFloat of a text parses its leading number (0 when there is none),
// and a list or dictionary asked for as the wrong kind gives an empty one.
class Value {
  public:
    enum class Type { NONE, INTEGER, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    Value() = default;
    Value(int v) : type_(Type::INTEGER), int_(v) {}
    Value(unsigned int v) : type_(Type::INTEGER), int_(v) {}
    Value(long v) : type_(Type::INTEGER), int_(v) {}
    Value(long long v) : type_(Type::INTEGER), int_(static_cast<int64_t>(v)) {}
    // Above the int64 range the value is clamped to it.
    Value(unsigned long v)
        : type_(Type::INTEGER), int_(v > 0x7fffffffffffffffUL ? INT64_MAX : static_cast<int64_t>(v)) {}
    Value(float v) : type_(Type::DOUBLE), double_(v) {}
    Value(double v) : type_(Type::DOUBLE), double_(v) {}
    Value(bool v) : type_(Type::BOOLEAN), bool_(v) {}
    Value(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
    Value(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    bool isNumber() const { return type_ == Type::INTEGER || type_ == Type::DOUBLE; }

    // Numbers out of the int range are clamped to it.
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    // Texts: "true"/"yes" or a non-zero number.
    bool asBool() const;
    std::string asString() const;
    // The list or dictionary; an empty one for any other kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();  // turns this value into a list when it is none
    ValueMap& asValueMap();        // turns this value into a dictionary when it is none

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value Null;

  private:
    void clear();
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    int64_t int_ = 0;
    double double_ = 0;
    bool bool_ = false;
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

// A dictionary that keeps its keys in insertion order, so iterating a layout file follows the
// file. Assigning to an existing key keeps its place.
class ValueMap {
  public:
    using value_type = std::pair<std::string, Value>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ValueMap() = default;
    ValueMap(std::initializer_list<value_type> entries);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear();

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    iterator find(const std::string& key);
    const_iterator find(const std::string& key) const;
    size_t count(const std::string& key) const { return index_.count(key); }
    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    // Throws std::out_of_range when absent.
    Value& at(const std::string& key);
    const Value& at(const std::string& key) const;
    // Inserts an empty value at the end when absent.
    Value& operator[](const std::string& key);
    // The value, or Value::Null when absent.
    const Value& get(const std::string& key) const;

    // Inserts at the end unless the key exists (then nothing changes); true when inserted.
    bool insert(const std::string& key, Value value);
    // Sets the value, keeping the key's place when it exists.
    void set(const std::string& key, Value value);
    // Removes the key (later keys keep their order); the number removed.
    size_t erase(const std::string& key);

    bool operator==(const ValueMap& other) const { return entries_ == other.entries_; }

  private:
    std::vector<value_type> entries_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace engine
