#pragma once

#include <string>

namespace pool {

// Small helpers over UTF-8 texts held in byte strings. Decoding goes through utfcpp's checking
// utf8::next, so invalid input throws utf8::invalid_utf8, utf8::invalid_code_point or
// utf8::not_enough_room. Any thread.

// True when every code point is one byte long (the empty text is ASCII).
bool isAscii(const std::string& text);
// True when a code point of three bytes lies in an East Asian block (U+2E80-U+2EFF,
// U+2FF0-U+A63F, U+A800-U+FFFF).
bool isCjk(const std::string& text);
// True for a, e, i, o, u in either case.
bool isVowel(char letter);
// ASCII a-z upper-cased; every other byte, and so every multi-byte character, unchanged.
std::string toUpperCase(const std::string& text);

}  // namespace pool
