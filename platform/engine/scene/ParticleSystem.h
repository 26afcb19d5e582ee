#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// A small emitter of CPU particles drawn as additive quads around the node's origin (in the
// node's own coordinates, so they travel with it). Read from a particle plist: maxParticles,
// duration (-1: for ever), emissionRate (else maxParticles / particleLifespan), particleLifespan
// and its variance, speed and its variance, angle and angleVariance (degrees), the start and
// finish colour components (0..1), startParticleSize and finishParticleSize, gravityx and
// gravityy (points per second squared), sourcePositionVariancex and sourcePositionVariancey (how
// far from the origin a particle may start), and optionally a textureFileName beside the plist
// (else plain squares). The same file always gives the same particles: the spread comes from the
// system's own seeded generator. A system whose duration is over may remove itself once its last
// particle has died. GUI thread.
class ParticleSystem : public Node {
  public:
    struct Config {
        int maxParticles = 50;
        float duration = -1;
        float emissionRate = 0;
        float lifespan = 1;
        float lifespanVariance = 0;
        float speed = 50;
        float speedVariance = 0;
        float angle = 90;
        float angleVariance = 0;
        Color4B startColor{255, 255, 255, 255};
        Color4B finishColor{255, 255, 255, 0};
        float startSize = 16;
        float finishSize = 16;
        Vec2 gravity;
        Vec2 sourceVariance;
        std::string textureFile;
    };

    // Null when the file cannot be read. Autoreleased.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const Config& config);
    static Config configFromDictionary(const ValueMap& dictionary);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

    // Emitting while the duration lasts; particles alive finish their lives either way.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    void stopSystem() { active_ = false; }
    const Config& getConfig() const { return config_; }
    // Null when the particles are plain squares.
    Texture2D* getTexture() const { return texture_; }
    // Once it emits no more and its last particle has died, it leaves its parent.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float life = 1;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

  private:
    explicit ParticleSystem(const Config& config);
    // -1..1
    float spread();
    void emit();

    Config config_;
    std::vector<Particle> particles_;
    Texture2D* texture_ = nullptr;
    float elapsed_ = 0;
    float emitCredit_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    uint32_t seed_ = 0x2545f491u;
};

}  // namespace engine
