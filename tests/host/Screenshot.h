#pragma once

// Frames drawn headless by the platform, saved as screenshots and read back for pixel probes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlPlatform.h"

namespace test {

// Runs one frame of the running scene (shootNextFrame), or of the scene given, saves it as <name> beside the test binary and reads it back as
// RGBA rows, top to bottom, width x height. Suites run their tests in parallel processes: give
// each test a name of its own.
inline ::testing::AssertionResult shootNextFrame(engine::SdlPlatform& platform, const std::string& name, int width,
                                                 int height, std::vector<uint8_t>& pixels) {
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    platform.setScreenshotPath(path.string());
    if (platform.run(1) != 1u || !platform.wasScreenshotWritten())
        return ::testing::AssertionFailure() << "no screenshot: " << platform.getError();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return ::testing::AssertionFailure() << path << " unreadable";
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return ::testing::AssertionFailure() << path << " not converted: " << SDL_GetError();
    if (rgba->w != width || rgba->h != height) {
        SDL_FreeSurface(rgba);
        return ::testing::AssertionFailure() << "the frame is not " << width << "x" << height;
    }
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(width) * 4);
    SDL_FreeSurface(rgba);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult shootFrame(engine::SdlPlatform& platform, engine::Scene* scene,
                                             const std::string& name, int width, int height,
                                             std::vector<uint8_t>& pixels) {
    engine::Director::getInstance()->runWithScene(scene);
    return shootNextFrame(platform, name, width, height, pixels);
}

}  // namespace test
