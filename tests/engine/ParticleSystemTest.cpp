/*
 * Loads particle systems from property lists written to a temporary directory and steps them by
 * hand with update(), without a director. The tests follow emission, the particle cap, ageing,
 * motion and the quads handed to the render queue. Expected numbers come from the rates and times
 * in the lists, so changing a list or a time step changes the expectations too.
 */
#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Node.h"
#include "support/TempDir.h"

namespace engine {
namespace {

const char* const SPARKLE = R"(<plist><dict>
    <key>maxParticles</key><real>10</real>
    <key>duration</key><real>0.5</real>
    <key>emissionRate</key><real>40</real>
    <key>particleLifespan</key><real>0.4</real>
    <key>speed</key><real>100</real>
    <key>angle</key><real>90</real>
    <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.5</real>
    <key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
    <key>finishColorAlpha</key><real>0</real>
    <key>startParticleSize</key><real>10</real>
</dict></plist>)";

class ParticleSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The trailing slash matters because file names are appended to this string directly.
        dir_ = makeTempDir("particles") + "/";
        std::filesystem::create_directories(dir_ + "particles");
        std::ofstream(dir_ + "particles/sparkle.plist") << SPARKLE;
        FileUtils::getInstance()->addSearchPath(dir_, true);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsCapForItsDurationThenFades) {
    EXPECT_EQ(ParticleSystem::create("particles/missing.plist"), nullptr);
    ParticleSystem* system = ParticleSystem::create("particles/sparkle.plist");
    ASSERT_NE(system, nullptr);
    // 40 particles a second over 0.1 s make 4. Three such steps would make 12, but the list allows
    // 10.
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 4u);
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 8u);
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 10u) << "capped";
    // This brings the running time to 0.55 s, beyond the 0.5 s duration. The next step of 0.5 s is
    // longer than the 0.4 s lifespan, so even the youngest particle dies.
    system->update(0.25f);
    EXPECT_FALSE(system->isActive()) << "past its duration";
    system->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 0u) << "every particle lived out its life";
}

TEST_F(ParticleSystemTest, DrawsOneAdditiveQuadPerParticleMovingWithTheNode) {
    ParticleSystem* system = ParticleSystem::create("particles/sparkle.plist");
    ASSERT_NE(system, nullptr);
    system->setPosition(200, 100);
    system->update(0.05f);
    system->update(0.05f);  // two particles 0.05 s old going up at 100 per second, two new ones
    RenderQueue queue;
    system->visit(queue, AffineTransform::IDENTITY);
    // The system draws all its particles as one item, with two triangles, hence six vertices, for
    // each.
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.blend, BlendMode::ADDITIVE);
    ASSERT_EQ(item.vertices.size(), 4u * 6);
    // The first quad's lower-left corner: 5 left of and 5 below the particle at (200, 105).
    EXPECT_NEAR(item.vertices[0].x, 195, 1e-3);
    EXPECT_NEAR(item.vertices[0].y, 100, 1e-3);
    EXPECT_EQ(item.vertices[0].color.r, 255);
    // Alpha runs from 1 to 0 over a life of 0.4 s, and this particle is already 0.05 s old.
    EXPECT_LT(item.vertices[0].color.a, 255) << "fading towards the finish colour";
}

TEST_F(ParticleSystemTest, ParticlesFallWithTheGravityFromASpreadSourceAndTheSystemCanRemoveItself) {
    // The speed is 0, so gravity alone moves these particles. Rate times duration is 40 × 0.1 = 4,
    // which is also the cap.
    std::ofstream(dir_ + "particles/burst.plist") << R"(<plist><dict>
    <key>maxParticles</key><real>4</real>
    <key>duration</key><real>0.1</real>
    <key>emissionRate</key><real>40</real>
    <key>particleLifespan</key><real>1</real>
    <key>speed</key><real>0</real>
    <key>gravityx</key><real>0</real><key>gravityy</key><real>-100</real>
    <key>sourcePositionVariancex</key><real>50</real>
</dict></plist>)";
    Node* parent = Node::create();
    ParticleSystem* system = ParticleSystem::create("particles/burst.plist");
    ASSERT_NE(system, nullptr);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 4u);
    float lowest = 0, highest = 0;
    for (const ParticleSystem::Particle& p : system->getParticles()) {
        EXPECT_LE(std::abs(p.position.x), 50.0f);
        // The variance reaches 50 to either side of the source.
        lowest = std::min(lowest, p.position.x);
        highest = std::max(highest, p.position.x);
    }
    EXPECT_GT(highest - lowest, 1.0f) << "spread along x";
    system->update(0.5f);
    EXPECT_NEAR(system->getParticles()[0].velocity.y, -50, 1e-3) << "half a second of gravity";
    EXPECT_LT(system->getParticles()[0].position.y, 0);
    // Emission ended long ago, but the particles have lived only half of their 1 s, so the system
    // must not remove itself yet.
    EXPECT_EQ(system->getParent(), parent) << "still alive";
    // The particles reach an age of 1.1 s and die, and the same update takes the system out of its
    // parent.
    system->update(0.6f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getParent(), nullptr) << "gone once its last particle died";
}

}  // namespace
}  // namespace engine
