/*
 * Holds one dynamically typed value, tagged by type_ and converted on reading, and a dictionary
 * that pairs an ordered entry list with a hash index. Numeric reads of text go through
 * parseNumber, and integer reads then clamp through toInt64 and asInt. A value owns its list or
 * dictionary on the heap, so a copy duplicates the whole tree while a move hands it over. ValueMap
 * lookups go from key to position in index_ to the pair in entries_, so a change to one must be
 * matched in the other.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {

// The const readers return references, so a read of the wrong kind needs an empty object that
// outlives the call.
const ValueVector EMPTY_VECTOR;
const ValueMap EMPTY_MAP;

// The leading number of a text ("12.5px" → 12.5); 0 when there is none.
double parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // strtod leaves end at begin when it finds no number. It also accepts the text "nan", which
    // becomes 0 here.
    if (end == begin || std::isnan(v))
        return 0;
    return v;
}

int64_t toInt64(double v) {
    if (std::isnan(v))
        return 0;
    // Casting a double outside the int64 range is undefined, so the limits sit just inside 2^63
    // (about 9.223e18); 9.21e18 already gives the maximum.
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The shortest decimal text that reads back as the same double.
std::string formatDouble(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buffer[400];
    // Plain digits in the range texts use; exponents only for the extremes.
    double magnitude = std::fabs(v);
    // For example, 3.0 gives "3" and 0.5 gives "0.5", while 1e20 falls outside the range and gives
    // "1e+20".
    bool plain = v == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v,
                                plain ? std::chars_format::fixed : std::chars_format::general);
    // to_chars writes no terminating zero, so the text ends at result.ptr.
    return std::string(buffer, result.ptr);
}

}  // namespace

const Value Value::Null;

Value::Value(const ValueVector& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(v)) {}
Value::Value(ValueVector&& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(const ValueMap& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(v)) {}
Value::Value(ValueMap&& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) {
    copyFrom(other);
}

// Being noexcept lets std::vector move values rather than copy whole trees when it grows. The
// source becomes null through its type_ alone; its old number fields stay but are no longer read.
Value::Value(Value&& other) noexcept
    : type_(other.type_),
      int_(other.int_),
      double_(other.double_),
      bool_(other.bool_),
      string_(std::move(other.string_)),
      vector_(std::move(other.vector_)),
      map_(std::move(other.map_)) {
    other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is finished before the old contents are freed, because other may sit inside
        // this value's own list, as in v = v.asValueVector()[0].
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        int_ = other.int_;
        double_ = other.double_;
        bool_ = other.bool_;
        string_ = std::move(other.string_);
        vector_ = std::move(other.vector_);
        map_ = std::move(other.map_);
        other.type_ = Type::NONE;
    }
    return *this;
}

// Defaulted here, where ValueMap is a complete type, as map_ needs in order to delete it.
Value::~Value() = default;

void Value::clear() {
    type_ = Type::NONE;
    int_ = 0;
    double_ = 0;
    bool_ = false;
    string_.clear();
    vector_.reset();
    map_.reset();
}

void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    int_ = other.int_;
    double_ = other.double_;
    bool_ = other.bool_;
    string_ = other.string_;
    // Copying the list copies its elements through this same method, so nested lists and
    // dictionaries are duplicated and nothing is shared.
    vector_ = other.vector_ ? std::make_unique<ValueVector>(*other.vector_) : nullptr;
    map_ = other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr;
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::INTEGER:
            return int_;
        case Type::DOUBLE:
            return toInt64(double_);
        case Type::BOOLEAN:
            return bool_ ? 1 : 0;
        case Type::STRING:
            // The fraction is cut toward zero: "12.9px" parses to 12.9 and gives 12.
            return toInt64(parseNumber(string_));
        default:
            return 0;
    }
}

int Value::asInt() const {
    int64_t v = asInt64();
    // Clamps instead of wrapping: 3000000000 gives 2147483647 with a 32-bit int.
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::INTEGER:
            return static_cast<double>(int_);
        case Type::DOUBLE:
            return double_;
        case Type::BOOLEAN:
            return bool_ ? 1 : 0;
        case Type::STRING:
            return parseNumber(string_);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (type_) {
        case Type::INTEGER:
            return int_ != 0;
        case Type::DOUBLE:
            return double_ != 0;
        case Type::BOOLEAN:
            return bool_;
        case Type::STRING:
            // The words match exactly, so "True" has no leading number and is false, while "0.5"
            // is true.
            return string_ == "true" || string_ == "yes" || parseNumber(string_) != 0;
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::INTEGER:
            return std::to_string(int_);
        case Type::DOUBLE:
            return formatDouble(double_);
        case Type::BOOLEAN:
            return bool_ ? "true" : "false";
        case Type::STRING:
            return string_;
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::VECTOR && vector_ ? *vector_ : EMPTY_VECTOR;
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::MAP && map_ ? *map_ : EMPTY_MAP;
}

// Unlike the const reader, this discards a value of another kind: a text becomes an empty list.
// Use the const overload to look without changing anything.
ValueVector& Value::asValueVector() {
    if (type_ != Type::VECTOR) {
        clear();
        type_ = Type::VECTOR;
        vector_ = std::make_unique<ValueVector>();
    }
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        clear();
        type_ = Type::MAP;
        map_ = std::make_unique<ValueMap>();
    }
    return *map_;
}

// Kinds are not converted, so integer 1 differs from double 1.0. Dictionaries compare as ordered
// entry lists, so the same pairs in another order are unequal.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_)
        return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::INTEGER:
            return int_ == other.int_;
        case Type::DOUBLE:
            return double_ == other.double_;
        case Type::BOOLEAN:
            return bool_ == other.bool_;
        case Type::STRING:
            return string_ == other.string_;
        case Type::VECTOR:
            return asValueVector() == other.asValueVector();
        case Type::MAP:
            return asValueMap() == other.asValueMap();
    }
    return false;
}

// ---- ValueMap ----

ValueMap::ValueMap(std::initializer_list<value_type> entries) {
    // With a repeated key the last value wins but the first place is kept: a=1, b=2, a=3 gives
    // a=3, b=2.
    for (const auto& [key, value] : entries) set(key, value);
}

void ValueMap::clear() {
    entries_.clear();
    index_.clear();
}

// index_ stores positions rather than pointers, so it stays valid when entries_ reallocates;
// returned iterators do not. Callers may change the value but not the key, since index_ holds its
// own copy of the key.
ValueMap::iterator ValueMap::find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(it->second);
}

ValueMap::const_iterator ValueMap::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(it->second);
}

Value& ValueMap::at(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        throw std::out_of_range("ValueMap has no key " + key);
    return entries_[it->second].second;
}

const Value& ValueMap::at(const std::string& key) const {
    auto it = index_.find(key);
    if (it == index_.end())
        throw std::out_of_range("ValueMap has no key " + key);
    return entries_[it->second].second;
}

Value& ValueMap::operator[](const std::string& key) {
    auto it = index_.find(key);
    if (it != index_.end())
        return entries_[it->second].second;
    // The size before the append is the position the new entry will take. The returned reference
    // lasts only until entries_ next reallocates or an erase shifts it.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, Value());
    return entries_.back().second;
}

const Value& ValueMap::get(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? Value::Null : entries_[it->second].second;
}

bool ValueMap::insert(const std::string& key, Value value) {
    if (index_.count(key))
        return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
}

// The value is taken by value, so one read from this same map is already copied before operator[]
// can reallocate entries_.
void ValueMap::set(const std::string& key, Value value) {
    (*this)[key] = std::move(value);
}

size_t ValueMap::erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        return 0;
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the gap moved down one place. Erasing b from a=0, b=1, c=2 leaves c at 1, so
    // its index must follow; the cost grows with the size of the map.
    for (auto& [name, position] : index_)
        if (position > at)
            --position;
    return 1;
}

}  // namespace engine
