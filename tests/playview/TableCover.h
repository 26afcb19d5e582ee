#pragma once

// What of a table screen lies over the table's rails or pockets: every shown control (a button,
// a panel, a text) of the scene outside the table's own drawing, by its box on screen, against
// the rails (the table's extent without its bed of cloth) and the pockets (the circles of their
// pictures). The table's own pieces (its picture, pockets, floor, balls, cue, ball-in-hand marks
// and the spin selector over the bed) and the tutorial's pointers at it are not controls.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "physics/ReferenceTable.h"
#include "table/PoolLayer.h"
#include "ui/BasicScreen.h"

namespace pool::testing {

struct TableGeometry {
    engine::Rect extent;  // rails and bed
    engine::Rect bed;     // the cloth inside the cushions
    struct Circle {
        engine::Vec2 centre;
        float radius = 0;
    };
    std::vector<Circle> pockets;
};

inline engine::Rect worldBox(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[] = {node->convertToWorldSpace(engine::Vec2(0, 0)),
                                    node->convertToWorldSpace(engine::Vec2(size.width, 0)),
                                    node->convertToWorldSpace(engine::Vec2(0, size.height)),
                                    node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// The table of a view, from the reference table's numbers through the view's own mapping.
inline TableGeometry tableGeometry(PoolLayer* table) {
    std::map<std::string, double> v(referenceTableConfig().begin(), referenceTableConfig().end());
    auto at = [table](double x, double y) { return table->convertToWorldSpace(table->toDisplayPos(cpv(x, y))); };
    TableGeometry g;
    const engine::Vec2 lo = at(0, 0), hi = at(v["table_size_0"], v["table_size_1"]);
    g.extent = engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    const engine::Vec2 bedLo = at(v["playing_area_0"], v["playing_area_1"]),
                       bedHi = at(v["playing_area_2"], v["playing_area_3"]);
    g.bed = engine::Rect(bedLo.x, bedLo.y, bedHi.x - bedLo.x, bedHi.y - bedLo.y);
    for (int i = 0; v.count("pockets_" + std::to_string(i) + "_0"); ++i) {
        const std::string p = "pockets_" + std::to_string(i) + "_";
        const engine::Vec2 centre = at(v[p + "0"], v[p + "1"]);
        const engine::Vec2 rim = at(v[p + "3"], v[p + "4"]);
        g.pockets.push_back({centre, std::hypot(rim.x - centre.x, rim.y - centre.y)});
    }
    return g;
}

inline bool shownOnScreen(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible() || n->getOpacity() == 0)
            return false;
    return true;
}

inline bool rectTouchesCircle(const engine::Rect& r, const TableGeometry::Circle& c) {
    const float x = std::clamp(c.centre.x, r.getMinX(), r.getMaxX());
    const float y = std::clamp(c.centre.y, r.getMinY(), r.getMaxY());
    return std::hypot(x - c.centre.x, y - c.centre.y) < c.radius;
}

// The table's own pieces, by the prefixes of their names, and the tutorial's marks that point at
// places on it (the target, the aiming line, the arrows that circle the cue ball).
inline bool isTablePiece(const std::string& name) {
    static const char* const PREFIXES[] = {"cmp_table",         "cmp_floor",          "cmp_white_area",
                                           "cmp_ball_highlight", "cmp_cueball_arrow",  "cmp_ball_move",
                                           "cmp_cueball_move",   "cmp_cueball_large",  "cmp_hand_icon",
                                           "cmp_cueball_target", "loc_cueball_spin",   "cmp_cue_stick",
                                           "cmp_tutorial_target", "cmp_tutorial_arrow", "cmp_cue_aim",
                                           "ball",               "cue",                "guideline",
                                           "bg_"};
    for (const char* prefix : PREFIXES)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// "name: covers the left rail" lines for the shown controls under root.
inline std::vector<std::string> controlsOverTheTable(engine::Node* root, const TableGeometry& g) {
    std::vector<std::string> faults;
    const engine::Rect screen(0, 0, 1280, 720);
    // Views name their objects in their own maps (a label built from a layout has no node name).
    std::map<const engine::Node*, std::string> names;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (!node->isVisible())
            continue;
        if (auto* view = dynamic_cast<BasicScreen*>(node))
            for (const std::string& object : view->getObjectNames())
                if (engine::Node* named = view->getObject(object))
                    names.emplace(named, object);
        std::string name = node->getName();
        if (auto known = names.find(node); name.empty() && known != names.end())
            name = known->second;
        if (dynamic_cast<PoolLayer*>(node) == nullptr && !name.empty() && isTablePiece(name))
            continue;
        for (engine::Node* child : node->getChildren()) stack.push_back(child);
        const bool control = dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<engine::Label*>(node) ||
                             dynamic_cast<engine::Sprite*>(node) || dynamic_cast<engine::LayerColor*>(node);
        if (!control || name.empty() || !shownOnScreen(node))
            continue;
        const engine::Rect box = worldBox(node);
        if (box.size.width <= 0 || box.size.height <= 0 || !box.intersectsRect(screen))
            continue;
        std::string what;
        for (const TableGeometry::Circle& pocket : g.pockets)
            if (rectTouchesCircle(box, pocket)) {
                what = "a pocket at (" + std::to_string(static_cast<int>(pocket.centre.x)) + "," +
                       std::to_string(static_cast<int>(pocket.centre.y)) + ")";
                break;
            }
        const bool insideBed = box.getMinX() >= g.bed.getMinX() && box.getMaxX() <= g.bed.getMaxX() &&
                               box.getMinY() >= g.bed.getMinY() && box.getMaxY() <= g.bed.getMaxY();
        const bool onExtent = box.getMaxX() > g.extent.getMinX() && box.getMinX() < g.extent.getMaxX() &&
                              box.getMaxY() > g.extent.getMinY() && box.getMinY() < g.extent.getMaxY();
        if (what.empty() && onExtent && !insideBed)
            what = "a rail";
        if (!what.empty())
            faults.push_back(name + " {" + std::to_string(static_cast<int>(box.getMinX())) + "," +
                             std::to_string(static_cast<int>(box.getMinY())) + " " +
                             std::to_string(static_cast<int>(box.size.width)) + "x" +
                             std::to_string(static_cast<int>(box.size.height)) + "} covers " + what);
    }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    return faults;
}

}  // namespace pool::testing
