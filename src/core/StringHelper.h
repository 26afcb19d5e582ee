#pragma once

#include <string>
#include <vector>

namespace pool {

// Stateless text and server-status helpers shared by every subsystem. Any thread.

// Pieces in order, each ending at the next separator or at the end of the text: two adjacent
// separators give an empty piece, a trailing separator gives no empty last piece, and the empty
// text gives no piece.
std::vector<std::string> splitString(const std::string& text, char separator);
// Byte-wise and case-sensitive; an empty prefix or suffix matches every text.
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);

// False for the statuses that the server client's central handling deals with itself (-255, -1,
// 401, 500, 502, 503, 504); a caller shows its own failure only when this is true.
bool shouldHandle(int status);
// The fixed text for a status, or the empty text when it has none.
std::string getErrorMessage(int status);

}  // namespace pool
