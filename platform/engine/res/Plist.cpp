/*
 * Turns the bytes of an XML property list into a tree of Values. parse lets pugixml build a
 * document, picks the first element that can be a value and hands it to a Reader, whose read
 * descends through dictionaries and arrays by calling itself one level deeper for each child.
 * Trouble inside the tree is logged and worked around; parse itself fails only when there is no
 * XML or no value to start from. parseDictionary adds the demand that the root be a map.
 */
#include "engine/res/Plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Containers test their children with this before calling read, because read takes any name it
// does not know for text.
bool isValueElement(const pugi::xml_node& node) {
    if (node.type() != pugi::node_element)
        return false;
    const char* n = node.name();
    return !std::strcmp(n, "dict") || !std::strcmp(n, "array") || !std::strcmp(n, "string") ||
           !std::strcmp(n, "integer") || !std::strcmp(n, "real") || !std::strcmp(n, "true") ||
           !std::strcmp(n, "false") || !std::strcmp(n, "date") || !std::strcmp(n, "data");
}

class Reader {
  public:
    Value read(const pugi::xml_node& node, int depth) {
        const char* name = node.name();
        // The root has depth 0, so containers at depths 0 to 63 are read and one at depth 64 is
        // cut, while a plain value at depth 64 is still read. This bounds the recursion.
        if (!std::strcmp(name, "dict"))
            return depth >= Plist::MAX_DEPTH ? cut() : readDict(node, depth);
        if (!std::strcmp(name, "array"))
            return depth >= Plist::MAX_DEPTH ? cut() : readArray(node, depth);
        if (!std::strcmp(name, "true"))
            return Value(true);
        if (!std::strcmp(name, "false"))
            return Value(false);
        std::string text = node.child_value();
        if (!std::strcmp(name, "integer"))
            return readInteger(text);
        if (!std::strcmp(name, "real"))
            return readReal(text);
        return Value(std::move(text));  // string, date, data
    }

  private:
    // The caller still stores the default Value returned here, so a cut array element keeps its
    // place and later indexes do not shift. The flag limits the log to one line per Reader, and so
    // per parse.
    Value cut() {
        if (!warnedDepth_)
            log("Plist: values nested deeper than %d are dropped", Plist::MAX_DEPTH);
        warnedDepth_ = true;
        return Value();
    }

    Value readDict(const pugi::xml_node& node, int depth) {
        ValueMap map;
        std::string key;
        bool haveKey = false;
        // A key waits in key until a value element follows. Key a, an unknown element, then
        // integer 1 still gives a = 1; key a, key b, then integer 1 gives only b = 1.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (!std::strcmp(child.name(), "key")) {
                if (haveKey)
                    log("Plist: key \"%s\" has no value", key.c_str());
                key = child.child_value();
                haveKey = true;
            } else if (isValueElement(child)) {
                if (!haveKey) {
                    log("Plist: a <%s> in a dictionary has no key", child.name());
                    continue;
                }
                map.set(key, read(child, depth + 1));
                haveKey = false;
            } else {
                log("Plist: unknown element <%s> skipped", child.name());
            }
        }
        if (haveKey)
            log("Plist: key \"%s\" has no value", key.c_str());
        return Value(std::move(map));
    }

    Value readArray(const pugi::xml_node& node, int depth) {
        ValueVector list;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (isValueElement(child))
                list.push_back(read(child, depth + 1));
            else if (child.type() == pugi::node_element)
                log("Plist: unknown element <%s> skipped", child.name());
        }
        return Value(std::move(list));
    }

    // strtoll and strtod skip white space before a number but not after it, so the rest is checked
    // here. An empty rest passes too, which is why callers also check that end has moved.
    static bool blank(const char* p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        return *p == '\0';
    }

    Value readInteger(const std::string& text) {
        // strtoll reports overflow through errno and does not clear it, so an error left by an
        // earlier call would look like an overflow here.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(text.c_str(), &end, 10);
        if (end != text.c_str() && blank(end) && errno == 0)
            return Value(static_cast<int64_t>(v));
        // A number too large for an integer, or "3.5": keep what it says as a real when it is one.
        double d = std::strtod(text.c_str(), &end);
        // For "3.5" strtoll stops at ".5" and strtod gives 3.5; 99999999999999999999 overflows and
        // becomes the real 1e20; "1e999" is infinite as a double and stays text.
        if (end != text.c_str() && blank(end) && std::isfinite(d))
            return Value(d);
        log("Plist: <integer>%s</integer> is no number; kept as text", text.c_str());
        return Value(text);
    }

    Value readReal(const std::string& text) {
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && blank(end))
            return Value(d);
        log("Plist: <real>%s</real> is no number; kept as text", text.c_str());
        return Value(text);
    }

    bool warnedDepth_ = false;
};

}  // namespace

bool Plist::parse(const char* data, size_t size, Value& out, std::string& error) {
    // Reset first, so that a failed parse leaves no earlier value in out. error is written only on
    // failure.
    out = Value();
    if (!data || size == 0) {
        error = "empty document";
        return false;
    }
    pugi::xml_document document;
    // No entity or doctype expansion beyond XML's own five: property lists need none.
    pugi::xml_parse_result result =
        document.load_buffer(data, size, pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_auto);
    if (!result) {
        error =
            std::string("not XML: ") + result.description() + " at offset " + std::to_string(result.offset);
        return false;
    }
    pugi::xml_node root = document.document_element();
    pugi::xml_node valueNode;
    // Without the plist wrapper a bare value element is accepted as the root. Inside the wrapper
    // the first value wins and later ones are ignored.
    if (!std::strcmp(root.name(), "plist")) {
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
            if (isValueElement(child)) {
                valueNode = child;
                break;
            }
    } else if (isValueElement(root)) {
        valueNode = root;
    }
    if (!valueNode) {
        error = "no property-list value in the document";
        return false;
    }
    Reader reader;
    out = reader.read(valueNode, 0);
    return true;
}

ValueMap Plist::parseDictionary(const char* data, size_t size, std::string& error) {
    Value root;
    if (!parse(data, size, root, error))
        return ValueMap();
    if (root.getType() != Value::Type::MAP) {
        error = "the root is no dictionary";
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

}  // namespace engine
