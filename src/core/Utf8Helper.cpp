#include "core/Utf8Helper.h"

#include <utf8.h>

#include <cstdint>

namespace pool {

namespace {

// Ranges of the UTF-8 bytes of a three-byte code point read as one big-endian number.
struct ByteRange {
    uint32_t first, last;
};

constexpr ByteRange CJK_RANGES[] = {
    {0xE2BA80, 0xE2BBBF},  // CJK radicals supplement
    {0xE2BFB0, 0xE2BFBF},  // ideographic description characters
    {0xE38080, 0xE380BF},  // CJK symbols and punctuation
    {0xE38180, 0xE383BF},  // Hiragana, Katakana
    {0xE38480, 0xE386BF},  // Bopomofo, Hangul compatibility Jamo, Kanbun
    {0xE38780, 0xE387BF},  // CJK strokes, Katakana phonetic extensions
    {0xE38880, 0xE38FBF},  // enclosed CJK letters and months, CJK compatibility
    {0xE39080, 0xE4B6BF},  // CJK unified ideographs extension A
    {0xE4B780, 0xE4B7BF},  // Yijing hexagram symbols
    {0xE4B880, 0xE9BFBF},  // CJK unified ideographs
    {0xEA8080, 0xEA98BF},  // Yi syllables and radicals, Lisu, Vai
    {0xEAA080, 0xEAAEBF},
    {0xEAAF80, 0xEFBFBF},  // Hangul syllables, compatibility ideographs, half- and full-width forms
};

}  // namespace

bool isAscii(const std::string& text) {
    size_t codePoints = 0;
    for (auto it = text.begin(); it != text.end(); ++codePoints) utf8::next(it, text.end());
    return codePoints == text.size();
}

bool isCjk(const std::string& text) {
    for (auto it = text.begin(); it != text.end();) {
        auto start = it;
        utf8::next(it, text.end());
        if (it - start != 3)
            continue;
        uint32_t bytes = 0;
        for (auto b = start; b != it; ++b) bytes = (bytes << 8) | static_cast<unsigned char>(*b);
        for (const ByteRange& range : CJK_RANGES)
            if (bytes >= range.first && bytes <= range.last)
                return true;
    }
    return false;
}

bool isVowel(char letter) {
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    return letter == 'a' || letter == 'e' || letter == 'i' || letter == 'o' || letter == 'u';
}

std::string toUpperCase(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace pool
