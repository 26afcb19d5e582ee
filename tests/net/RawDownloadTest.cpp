/*
 * Checks the size limit of a raw download against a scripted peer that answers with 5000 bytes.
 * The fetch helper copies what the callback received into Seen and steps frames until it has come,
 * so the test reads plain values afterwards.
 */
#include "net/RawDownload.h"

#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "net/TestPeer.h"
#include "net/WebResponse.h"

namespace pool {
namespace {

using testing::TestPeer;

struct Seen {
    int calls = 0;
    std::string error;
    long status = 0;
    std::vector<unsigned char> body;
};

void fetch(const std::string& url, size_t limit, Seen& seen) {
    RawDownload::get(url, Json::Value(), limit, [&seen](WebResponse* response) {
        ++seen.calls;
        seen.error = response->getError();
        seen.status = response->getStatusCode();
        seen.body = RawDownload::body(response);
    });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return seen.calls > 0; }));
}

TEST(RawDownloadTest, AnAnswerOverTheLimitFailsAndOneWithinItArrivesWhole) {
    TestPeer peer;
    peer.script("GET", "/big", TestPeer::Reply{200, std::string(5000, 'x'), "application/octet-stream"});
    Seen big;
    // 4096 is below the 5000 bytes sent, so the caller gets a connection failure instead of the
    // peer's 200, and no partial body.
    fetch(peer.url() + "big", 4096, big);
    EXPECT_FALSE(big.error.empty());
    EXPECT_EQ(big.status, WebResponse::STATUS_NO_CONNECTION);
    EXPECT_TRUE(big.body.empty());

    Seen fits;
    // A limit equal to the size still passes.
    fetch(peer.url() + "big", 5000, fits);
    EXPECT_EQ(fits.error, "");
    EXPECT_EQ(fits.body.size(), 5000u);
}

}  // namespace
}  // namespace pool
