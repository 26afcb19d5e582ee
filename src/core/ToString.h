#pragma once

#include <sstream>
#include <string>

namespace pool {

// Any streamable value as text, written with precision 15 in fixed notation; integers come out
// as their plain decimal digits. Any thread.
template <typename T>
std::string toString(const T& value) {
    std::ostringstream stream;
    stream.precision(15);
    stream << std::fixed << value;
    return stream.str();
}

// Instantiated once, with the formatting helpers of the localiser.
extern template std::string toString<unsigned int>(const unsigned int& value);
extern template std::string toString<unsigned long>(const unsigned long& value);

}  // namespace pool
