#pragma once

#include <memory>

#include "PlayViewFixture.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"

namespace pool::testing {

// The play screens with the server client on a small HTTP peer on loopback that the test scripts
// as the game server, the signed-in player being ME.
class PlayPeerFixture : public PlayViewFixture {
  protected:
    void SetUp() override {
        PlayViewFixture::SetUp();
        peer_ = std::make_unique<TestPeer>();
        ServerRequest::init(20, peer_->url(), peer_->url() + "status", false);
        ServerRequest::setCurrentUserForTests(ME);
    }
    void TearDown() override {
        peer_.reset();
        PlayViewFixture::TearDown();
    }

    std::unique_ptr<TestPeer> peer_;
};

}  // namespace pool::testing
