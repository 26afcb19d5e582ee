/*
 * Keeps one atomic count of work under way, raised by begin and lowered by end.
 */
#include "engine/base/OutsideWork.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> underWay{0};
}  // namespace

void OutsideWork::begin() {
    ++underWay;
}

void OutsideWork::end() {
    --underWay;
}

int OutsideWork::count() {
    return underWay.load();
}

}  // namespace engine
