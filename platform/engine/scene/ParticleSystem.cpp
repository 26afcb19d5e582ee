/*
 * Simulates short-lived particles and draws them as one batch of additive quads. A dictionary is
 * turned into a Config, which then drives emission, motion and the fade from start to finish
 * values. While the node is running, the scheduler calls update, which ages and moves the
 * particles, drops the dead ones and then emits new ones; draw derives size and colour from each
 * particle's age. Once the duration has passed, emission stops and the remaining particles live
 * out their time.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Texture2D.h"

namespace engine {

namespace {

float number(const ValueMap& dictionary, const char* key, float fallback) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? fallback : found->second.asFloat();
}

uint8_t channel(const ValueMap& dictionary, const std::string& key, uint8_t fallback) {
    auto found = dictionary.find(key);
    if (found == dictionary.end())
        return fallback;
    // Components are given as 0 to 1 and clamped, so the cast cannot overflow: 0.5 gives 127.5,
    // rounded to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(found->second.asFloat(), 0.0f, 1.0f) * 255));
}

Color4B colour(const ValueMap& dictionary, const std::string& prefix, const Color4B& fallback) {
    return Color4B(channel(dictionary, prefix + "Red", fallback.r), channel(dictionary, prefix + "Green", fallback.g),
                   channel(dictionary, prefix + "Blue", fallback.b), channel(dictionary, prefix + "Alpha", fallback.a));
}

uint8_t mix(uint8_t from, uint8_t to, float t) {
    // The difference is computed as int, so fading downwards works: from 200 to 100 at t = 0.25
    // gives 175. t must lie within 0 to 1 for the result to fit a byte.
    return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

}  // namespace

ParticleSystem::Config ParticleSystem::configFromDictionary(const ValueMap& dictionary) {
    Config config;
    config.maxParticles = std::max(0, static_cast<int>(number(dictionary, "maxParticles", 50)));
    config.duration = number(dictionary, "duration", -1);
    // The floor keeps the division for the default emission rate finite.
    config.lifespan = std::max(0.01f, number(dictionary, "particleLifespan", 1));
    config.lifespanVariance = number(dictionary, "particleLifespanVariance", 0);
    // Read after maxParticles and lifespan because its default depends on both. With 50 particles
    // living 1 second it is 50 per second, enough to replace them as they die.
    config.emissionRate = number(dictionary, "emissionRate", config.maxParticles / config.lifespan);
    config.speed = number(dictionary, "speed", 50);
    config.speedVariance = number(dictionary, "speedVariance", 0);
    config.angle = number(dictionary, "angle", 90);
    config.angleVariance = number(dictionary, "angleVariance", 0);
    config.startColor = colour(dictionary, "startColor", config.startColor);
    config.finishColor = colour(dictionary, "finishColor", config.finishColor);
    config.startSize = number(dictionary, "startParticleSize", 16);
    config.finishSize = number(dictionary, "finishParticleSize", config.startSize);
    config.gravity = Vec2(number(dictionary, "gravityx", 0), number(dictionary, "gravityy", 0));
    config.sourceVariance =
        Vec2(number(dictionary, "sourcePositionVariancex", 0), number(dictionary, "sourcePositionVariancey", 0));
    auto texture = dictionary.find("textureFileName");
    if (texture != dictionary.end())
        config.textureFile = texture->second.asString();
    return config;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty())
        return nullptr;
    const ValueMap dictionary = files->getValueMapFromFile(path);
    if (dictionary.empty())
        return nullptr;
    Config config = configFromDictionary(dictionary);
    // The texture sits beside the plist.
    if (!config.textureFile.empty()) {
        // A bare texture name takes the plist's folder: "fx/fire.plist" with "spark.png" gives
        // "fx/spark.png". A name that already has a slash is left alone.
        const size_t slash = plistFile.find_last_of('/');
        if (slash != std::string::npos && config.textureFile.find('/') == std::string::npos)
            config.textureFile = plistFile.substr(0, slash + 1) + config.textureFile;
    }
    return createWithConfig(config);
}

ParticleSystem* ParticleSystem::createWithConfig(const Config& config) {
    auto* system = new ParticleSystem(config);
    system->autorelease();
    return system;
}

ParticleSystem::ParticleSystem(const Config& config) : config_(config) {
    if (!config_.textureFile.empty() && !FileUtils::getInstance()->fullPathForFilename(config_.textureFile).empty())
        texture_ = TextureCache::getInstance()->addImage(config_.textureFile);
    // maxParticles must not be negative here, as the cast would make it huge; configFromDictionary
    // clamps it, and a Config built by hand has to respect the same rule. Since update stops
    // emitting at this count, the vector does not regrow.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Follows Node::onEnter, which has set the running flag by now, so the timer does not begin
    // paused. onExit removes it again, so re-entering schedules it afresh.
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

float ParticleSystem::spread() {
    // xorshift: the same sequence on every run and device.
    seed_ ^= seed_ << 13;
    // The seed must not be zero, because xorshift maps zero to itself.
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The remainder 0 to 20000 maps to -1 to 1 in steps of 0.0001; 10000 gives 0.
    return static_cast<float>(seed_ % 20001u) / 10000.0f - 1.0f;
}

void ParticleSystem::emit() {
    Particle particle;
    // The variance can push the lifespan to zero or below, so the floor is applied again; draw
    // divides by life.
    particle.life = std::max(0.01f, config_.lifespan + config_.lifespanVariance * spread());
    const float angle = (config_.angle + config_.angleVariance * spread()) * DEGREES_TO_RADIANS;
    const float speed = config_.speed + config_.speedVariance * spread();
    // Angles run counterclockwise from the x axis, unlike node rotation: 90 degrees at speed 50
    // gives about (0, 50), straight up.
    particle.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    particle.position = Vec2(config_.sourceVariance.x * spread(), config_.sourceVariance.y * spread());
    particles_.push_back(particle);
}

void ParticleSystem::update(float dt) {
    for (Particle& particle : particles_) {
        particle.age += dt;
        particle.velocity = particle.velocity + config_.gravity * dt;
        // Uses the velocity just changed by gravity. With velocity (0, 50), gravity (0, -100) and
        // dt 0.1, the velocity becomes (0, 40) and the particle rises by 4.
        particle.position = particle.position + particle.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (!active_) {
        if (autoRemove_ && particles_.empty() && getParent()) {
            // Kept to the end of the frame: the scheduler is still inside this call.
            retain();
            autorelease();
            removeFromParentAndCleanup(true);
        }
        return;
    }
    elapsed_ += dt;
    // Fractions of a particle carry over between frames: 50 per second at dt 0.05 adds 2.5, so two
    // are emitted and 0.5 is kept.
    emitCredit_ += config_.emissionRate * dt;
    while (emitCredit_ >= 1 && static_cast<int>(particles_.size()) < config_.maxParticles) {
        emit();
        emitCredit_ -= 1;
    }
    // While the system is full, credit would pile up and burst out as soon as particles died; the
    // cap keeps at most one waiting.
    emitCredit_ = std::min(emitCredit_, 1.0f);
    // Tested after emission, so even a duration of 0 emits during one update. A negative duration
    // runs without end.
    if (config_.duration >= 0 && elapsed_ >= config_.duration)
        active_ = false;
}

void ParticleSystem::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (particles_.empty())
        return;
    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    item.globalZ = getGlobalZOrder();
    item.texture = texture_;
    item.blend = BlendMode::ADDITIVE;
    for (const Particle& particle : particles_) {
        const float t = std::min(1.0f, particle.age / particle.life);
        const float half = (config_.startSize + (config_.finishSize - config_.startSize) * t) / 2;
        // The size and colour blend follow the share of life used up, and the node's opacity
        // scales alpha alone: 200 at opacity 128 gives 100.
        const Color4B color(mix(config_.startColor.r, config_.finishColor.r, t),
                            mix(config_.startColor.g, config_.finishColor.g, t),
                            mix(config_.startColor.b, config_.finishColor.b, t),
                            static_cast<uint8_t>(mix(config_.startColor.a, config_.finishColor.a, t) *
                                                 getOpacity() / 255));
        auto corner = [&](float dx, float dy, float u, float v) {
            // Vertices are put into world space here, so live particles move along with the node.
            const Vec2 world = nodeToWorld.apply(Vec2(particle.position.x + dx, particle.position.y + dy));
            return Vertex{world.x, world.y, u, v, color};
        };
        RenderQueue::appendQuad(item.vertices, corner(-half, -half, 0, 1), corner(half, -half, 1, 1),
                                corner(half, half, 1, 0), corner(-half, half, 0, 0));
    }
    queue.add(std::move(item));
}

}  // namespace engine
