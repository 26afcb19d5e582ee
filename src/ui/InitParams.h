#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pool {

// What a view passes along with a layout when it builds its objects.
struct InitParams {
    // Full object name → arguments of its text ("lbl" and "loc" objects).
    std::map<std::string, std::vector<std::string>> formatArguments;
    // Full object names that are not created.
    std::set<std::string> skip;
};

}  // namespace pool
