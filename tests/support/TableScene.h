#pragma once

// The table as the table view builds it, from the packaged sheets ("table_0", "balls"), the
// layout "game_pool", the ball model and textures and a cue picture, on the engine alone: for the
// render tests and the render benchmark. The caller has put the package on the search path and an
// image decoder in place.
#include <cmath>
#include <map>
#include <string>

#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "physics/ReferenceTable.h"

namespace test {

class TableScene {
  public:
    static constexpr float BORDER = 27;  // around the table's extent in its picture
    static constexpr float DEG = 3.14159265358979f / 180;

    // False when the package lacks the sheets or the layout.
    bool load() {
        for (const auto& [name, value] : pool::referenceTableConfig()) table[name] = value;
        auto* frames = engine::SpriteFrameCache::getInstance();
        layout = engine::FileUtils::getInstance()->getValueMapFromFile("layouts/game_pool.plist");
        return frames->addSpriteFramesWithFile("textures/table_0.plist") &&
               frames->addSpriteFramesWithFile("textures/balls.plist") && !layout.empty();
    }

    engine::Vec2 layoutPoint(const std::string& name) const {
        return engine::pointFromString(layout.get(name).asString());
    }
    // A table point in display points, as the table view converts it.
    engine::Vec2 display(double x, double y) const {
        return engine::Vec2(static_cast<float>(x * scale + origin.x), static_cast<float>(y * scale + origin.y));
    }
    engine::Vec2 ballAt(int n) const {
        return display(table.at("ball_positions_" + std::to_string(n) + "_0"),
                       table.at("ball_positions_" + std::to_string(n) + "_1"));
    }

    // A picture of the sheets in a 3D holder sized as the picture, at a depth; null without it.
    engine::Sprite3D* holder(const std::string& frame, float depth, int pictureZ) const {
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
        if (!picture)
            return nullptr;
        engine::Sprite3D* h = engine::Sprite3D::create();
        h->setContentSize(picture->getContentSize());
        h->setPositionZ(depth);
        h->addChild(picture, pictureZ, 1000);
        return h;
    }

    // The floor, the table and its pockets, and the table's scale and origin from its box.
    void addTable(engine::Node* view, const engine::Size& window) {
        const engine::Size tile =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("cmp_floor_tile.png")->getOriginalSize();
        for (float x = 0; x < window.width; x += tile.width)
            for (float y = 0; y < window.height; y += tile.height) {
                engine::Sprite* floor = engine::Sprite::createWithSpriteFrameName("cmp_floor_tile.png");
                floor->setAnchorPoint(engine::Vec2::ZERO);
                floor->setPosition(x, y);
                floor->setGlobalZOrder(-500);
                view->addChild(floor);
            }
        engine::Sprite3D* picture = holder("cmp_table.png", 99, 99);
        picture->setPosition(layoutPoint("cmp_table"));
        view->addChild(picture, 0);
        const engine::Rect box = picture->getBoundingBox();
        scale = (box.getMaxY() - box.getMinY() - 2 * BORDER) / table.at("table_size_1");
        origin = engine::Vec2(box.getMinX() + BORDER, box.getMinY() + BORDER);
        tableCentre = picture->getPosition();
        tableSize = picture->getContentSize();
        for (int i = 0; i < 6; ++i) {
            const bool corner = i < 4;
            engine::Sprite3D* pocket =
                holder(corner ? "cmp_table_pocket_corner.png" : "cmp_table_pocket_middle.png", -499, -499);
            pocket->setPosition(layoutPoint(corner ? "cmp_table_pocket_corner_" + std::to_string(i)
                                                   : "cmp_table_pocket_middle_" + std::to_string(i - 4)));
            if (corner)
                pocket->setRotation(static_cast<float>(i) * 90.0f);
            else if (i == 5)
                pocket->setScaleY(-1);
            view->addChild(pocket, 94);
        }
    }

    // A ball: the mesh, its gloss and its shadow. The ball's nodes, or null without the model.
    struct Ball {
        engine::Sprite3D* mesh = nullptr;
        engine::Sprite3D* gloss = nullptr;
        engine::Sprite3D* shadow = nullptr;
    };
    Ball addBall(engine::Node* view, int n, const engine::Vec2& at, float depth = 102) const {
        Ball ball;
        ball.mesh = engine::Sprite3D::create("models/pool_ball.obj", "models/ball_" + std::to_string(n) + ".png");
        if (!ball.mesh)
            return ball;
        ball.mesh->setScale(static_cast<float>(scale));
        ball.mesh->setPositionZ(depth);
        view->addChild(ball.mesh, 102);
        ball.gloss = holder("ball_gloss.png", depth + 1, 103);
        ball.gloss->getChildByTag(1000)->setPositionZ(103);
        ball.gloss->getChildByTag(1000)->setScale(static_cast<float>(scale));
        ball.gloss->setScale(static_cast<float>(scale));
        view->addChild(ball.gloss, 0);
        ball.shadow = holder("ball_shadow.png", depth - 1, 101);
        ball.shadow->setScale(static_cast<float>(scale));
        view->addChild(ball.shadow, 0);
        place(ball, at);
        return ball;
    }
    void place(const Ball& ball, const engine::Vec2& at) const {
        ball.mesh->setPosition(at);
        ball.gloss->setPosition(at);
        ball.shadow->setPosition(engine::Vec2(at.x + 10 * (at.x - tableCentre.x) / tableSize.width,
                                              at.y + 10 * (at.y - tableCentre.y) / tableSize.height));
    }

    // Cue 1 aimed from the cue ball at a target, its tip behind the cue ball; null without it.
    engine::Sprite* addCue(engine::Node* view, const Ball& cueBall, const engine::Vec2& target) const {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("layouts/cue/1.png");
        if (!texture)
            return nullptr;
        engine::Sprite* cue = engine::Sprite::createWithTexture(texture);
        cue->setAnchorPoint(engine::Vec2(0, 0.5f));
        cue->setFlippedX(true);
        const engine::Vec2 b = cueBall.mesh->getPosition();
        const float rotation = std::atan2(target.y - b.y, target.x - b.x) * -57.29578f + 180;
        cue->setRotation(rotation);
        const float d = layoutPoint("off_cue_distance").x + cueBall.mesh->getContentSize().width / 2;
        cue->setPosition(b.x + d * std::cos(rotation * DEG), b.y - d * std::sin(rotation * DEG));
        view->addChild(cue, 5);
        return cue;
    }

    // An aim line from a point straight to the right, fading out, ending at a ghost ball.
    void addAimLine(engine::Node* view, const engine::Vec2& from, float length) const {
        engine::LayerGradient* line = engine::LayerGradient::create(
            engine::Color4B(230, 230, 230, 200), engine::Color4B(230, 230, 230, 50), engine::Vec2(1, 0));
        line->setIgnoreAnchorPointForPosition(false);
        line->setAnchorPoint(engine::Vec2(0, 0.5f));
        line->setContentSize(engine::Size(length, 4));
        line->setPosition(from);
        view->addChild(line, 2);
        engine::DrawNode* ghost = engine::DrawNode::create();
        ghost->drawSolidCircle(engine::Vec2(from.x + length + 10, from.y), 10, 0, 360,
                               engine::Color4B(255, 255, 255, 90));
        view->addChild(ghost, 2);
    }

    std::map<std::string, double> table;
    engine::ValueMap layout;
    double scale = 1;
    engine::Vec2 origin, tableCentre;
    engine::Size tableSize;
};

}  // namespace test
