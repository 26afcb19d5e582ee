#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "java/desktop/DesktopAds.h"

namespace java {

// What the desktop program allows its Java-layer stand-in to do.
struct DesktopSettings {
    // Open web addresses and store pages in the desktop's browser; off for headless runs, which
    // only log what they would have opened.
    bool openExternal = false;
    // This application's store id and the address a store id is appended to for its store page;
    // without an address store pages are only logged.
    std::string appId;
    std::string storePageAddress;
    // Starts a program from an argument vector (never through a shell); empty means posix_spawnp.
    // Tests put a recorder here.
    std::function<bool(const std::vector<std::string>& argv)> launcher;
    // Push messages: the game server whose push endpoint the desktop's push service polls, and the
    // file that keeps this desktop's registration id. Without an address the notification adapter
    // is not registered, so the game sees a device without push and polls its server itself.
    std::string pushServerUrl;
    std::string pushIdFile;
    // The simulated ad networks.
    DesktopAdSettings ads;
    // The sandbox store: its signing key's file (made when missing; see prepareDesktopStoreKey)
    // and the file of the items bought and not yet consumed. Without a key file there is no store.
    std::string storeKeyFile;
    std::string storeOwnedFile;
    // The sandbox social network, played by this game server (its "graph/"); the profile the
    // desktop's player signs in as, and the file that keeps the session. Without an address there
    // is no social network.
    std::string socialServerUrl;
    std::string socialProfileName;
    std::string socialSessionFile;
};

// Makes the sandbox store's key pair when the key file is missing and gives the file of its
// public half, which the game server checks purchases with; empty when it cannot be kept.
std::string prepareDesktopStoreKey(const std::string& keyFile);

// Registers the methods of the layer that a desktop can answer honestly: language, window size
// and diagonal, keyboard (none on screen), web pages (not shown), addresses and store pages
// (opened with xdg-open when allowed), store type, phone calls, network status and analytics
// (logged), simulated ad networks, the help desk and short messages (logged), and the sandbox
// store and social network when their settings are given. Call on the host's start-up, before
// the library starts.
void registerDesktopImplementations(const DesktopSettings& settings);

class DesktopStore;
// The sandbox store registerDesktopImplementations made, null without one: for tests, which
// choose how its purchases end.
std::shared_ptr<DesktopStore> getDesktopStore();

// The simulated ad networks registerDesktopImplementations made, null before: for tests, which move
// their clock when they run without a thread of their own.
std::shared_ptr<DesktopAds> getDesktopAds();

// Stops what registerDesktopImplementations started (the push poll, the store's and the social
// network's reports). Call before the host exits.
void stopDesktopImplementations();

// The window size in pixels that the desktop's "getWindowWidth"/"getWindowHeight" report. The
// host sets it on start-up and whenever the window changes size. Any thread.
void setDesktopWindowSize(int width, int height);

}  // namespace java
