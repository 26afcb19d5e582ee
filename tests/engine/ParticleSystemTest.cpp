#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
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
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 4u);
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 8u);
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 10u) << "capped";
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
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.blend, BlendMode::ADDITIVE);
    ASSERT_EQ(item.vertices.size(), 4u * 6);
    // The first quad's lower-left corner: 5 left of and 5 below the particle at (200, 105).
    EXPECT_NEAR(item.vertices[0].x, 195, 1e-3);
    EXPECT_NEAR(item.vertices[0].y, 100, 1e-3);
    EXPECT_EQ(item.vertices[0].color.r, 255);
    EXPECT_LT(item.vertices[0].color.a, 255) << "fading towards the finish colour";
}

}  // namespace
}  // namespace engine
