/*
 * Picks names from a strategy's own list, either by a random draw or in rotation. Only the
 * rotation keeps a position between calls, so each strategy a builder makes starts again at the
 * first name.
 */
#include "net/platform/SelectionStrategy.h"

#include <stdlib.h>

namespace pool {

std::string RandomStrategy::select() {
    if (names_.empty())
        return "";
    // lrand48 is never negative, so the division is an unsigned one.
    return names_[static_cast<unsigned long>(lrand48()) % names_.size()];
}

std::string RoundRobinStrategy::select() {
    if (names_.empty())
        return "";
    if (index_ < 0 || static_cast<size_t>(index_) >= names_.size())
        index_ = 0;
    std::string name = names_[static_cast<size_t>(index_)];
    // Wraps ahead of the next call: with three names the index runs 0, 1, 2, 0.
    index_ = static_cast<size_t>(index_) + 1 >= names_.size() ? 0 : index_ + 1;
    return name;
}

SelectionStrategy* RandomStrategyBuilder::build(const std::vector<std::string>& names) const {
    return new RandomStrategy(names);
}

SelectionStrategy* RoundRobinStrategyBuilder::build(const std::vector<std::string>& names) const {
    return new RoundRobinStrategy(names);
}

}  // namespace pool
