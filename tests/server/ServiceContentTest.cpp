/*
 * Runs the server on a content folder built for the test and checks what can be fetched from it.
 * The fixture stops the server that the base class started, fills the folder, points the settings
 * at it and starts again, so the server begins with the finished folder. Two tests go over HTTP,
 * one for files served and one for names refused. The last calls addServiceConfig directly with
 * the same settings, so the lists are checked against the same folder.
 */
#include "server/ServiceContent.h"

#include <filesystem>
#include <fstream>

#include "server/ServerFixture.h"

namespace server {
namespace {

// The server with a content folder of its own: one bundle, two house ads with pictures and one
// listed without a picture.
class ServiceContentTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        content = dir + "/content/";
        std::filesystem::create_directories(content + "file");
        std::filesystem::create_directories(content + "ad");
        // The smallest ZIP there is: an end record with no entries, 4 signature bytes and 18
        // zeros, which gives the 22 bytes expected of the body later.
        std::ofstream(content + "file/avatar.zip", std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
        std::ofstream(content + "file/.hidden.zip") << "x";
        std::ofstream(content + "secret.txt") << "not served";
        std::ofstream(content + "ad/darts.png", std::ios::binary) << "PNG-darts";
        std::ofstream(content + "ad/golf.png", std::ios::binary) << "PNG-golf";
        // The last two rows must not reach the configuration: missing has no picture in the
        // folder, and ../secret would climb out of it.
        std::ofstream(content + "ad/house_ads.txt") << "# image size app\ndarts 0 com.q.darts\ngolf 1 com.q.golf\n"
                                                       "missing 0 com.q.missing\n../secret 0 x\n";
        settings.contentPath = content;
        start();
    }

    httplib::Result fetch(const std::string& target) { return client()->Get(target.c_str()); }

    std::string content;
};

TEST_F(ServiceContentTest, BundlesAndPicturesAreServedAsFiles) {
    auto archive = fetch("/file/avatar");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
    EXPECT_EQ(archive->get_header_value("Content-Type"), "application/zip");
    EXPECT_EQ(archive->body.size(), 22u);
    auto picture = fetch("/ad/?image=darts");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(picture->body, "PNG-darts");
}

TEST_F(ServiceContentTest, NamesOutsideTheFixedCharactersServeNothing) {
    // An unusable image parameter gives 400, a usable one without a picture 404. Under /file/ both
    // kinds give 404; .hidden.zip does exist, so its refusal comes from the name.
    const std::pair<const char*, int> cases[] = {
        {"/file/missing", 404},         {"/file/..%2Fsecret.txt", 404}, {"/file/.hidden", 404},
        {"/ad/?image=..%2Fsecret", 400}, {"/ad/?image=", 400},           {"/ad/", 400},
        {"/ad/?image=missing", 404},    {"/file/", 404},
    };
    for (const auto& [target, status] : cases) {
        SCOPED_TRACE(target);
        Reply reply = toReply(fetch(target));
        EXPECT_EQ(reply.status, status);
        EXPECT_TRUE(reply.json.isMember("error"));
    }
}

TEST_F(ServiceContentTest, TheConfigurationMembersListWhatIsServed) {
    Json::Value answer(Json::objectValue);
    addServiceConfig(answer, settings);
    // Whole texts are compared, so an extra entry fails as well: .hidden must stay out of the
    // bundles.
    EXPECT_EQ(compact(answer["up"]), R"([{"n":"avatar"}])");
    EXPECT_EQ(compact(answer["qm_ad"]), R"([{"a":"com.q.darts","i":"darts","s":0},{"a":"com.q.golf","i":"golf","s":1}])");
    ASSERT_TRUE(answer["ad_s"].isArray());
    // An empty array would let the loop below pass without checking anything.
    ASSERT_FALSE(answer["ad_s"].empty());
    for (const Json::Value& network : answer["ad_s"]) {
        EXPECT_TRUE(network["n"].isString());
        EXPECT_TRUE(network["w"].isInt());
    }
}

}  // namespace
}  // namespace server
