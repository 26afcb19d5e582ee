#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

// Picks one name out of a list of ad-network names; each strategy keeps its own copy of the
// list. The ad bridge owns its strategies. GUI thread.
class SelectionStrategy : public engine::Ref {
  public:
    // "" for an empty list.
    virtual std::string select() = 0;

  protected:
    explicit SelectionStrategy(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> names_;
};

// Uniformly at random over the entries, so a name that stands in the list n times is n times as
// likely.
class RandomStrategy : public SelectionStrategy {
  public:
    // With one reference, which the caller holds.
    explicit RandomStrategy(std::vector<std::string> names) : SelectionStrategy(std::move(names)) {}
    std::string select() override;
};

// The entries in turn, from the first, wrapping after the last.
class RoundRobinStrategy : public SelectionStrategy {
  public:
    explicit RoundRobinStrategy(std::vector<std::string> names) : SelectionStrategy(std::move(names)) {}
    std::string select() override;

  private:
    int32_t index_ = 0;
};

// Makes strategies of one kind; each build starts from its own copy of the list.
class SelectionStrategyBuilder {
  public:
    virtual ~SelectionStrategyBuilder() = default;
    // A new strategy with one reference, which the caller holds.
    virtual SelectionStrategy* build(const std::vector<std::string>& names) const = 0;
};

class RandomStrategyBuilder : public SelectionStrategyBuilder {
  public:
    SelectionStrategy* build(const std::vector<std::string>& names) const override;
};

class RoundRobinStrategyBuilder : public SelectionStrategyBuilder {
  public:
    SelectionStrategy* build(const std::vector<std::string>& names) const override;
};

}  // namespace pool
