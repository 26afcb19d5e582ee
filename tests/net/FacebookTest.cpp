// The social-network client: reports of the Java layer reach the operation that asked, on the GUI
// thread; the profile check against a graph peer on loopback; the account operations against a
// scripted game server, with their dialogs on a real view.
#include "net/Facebook.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "java/FakeJava.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "net/WebResponse.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

using java::JavaRegistry;
using testing::Answer;
using testing::parseJson;
using testing::TestPeer;

const std::string ADAPTER = java::classPath("web/FacebookAdapter");

// What one account callback saw.
struct AccountAnswer {
    // Counted rather than flagged, so a test can tell a callback that has not run from one that
    // ran twice. The other fields mean nothing while this is 0; status, for one, starts as
    // SUCCESS.
    int calls = 0;
    RequestStatus status = RequestStatus::SUCCESS;
    bool hadResponse = false;
    std::string error;
    Json::Value json;
};

// The callback holds a reference, so the answer must outlive the operation. Error and JSON are
// copied out while the callback runs, and the tests do not keep the response pointer. A null
// response is a valid outcome and is recorded as such.
Facebook::AccountCallback recordAccount(AccountAnswer& answer) {
    return [&answer](RequestStatus status, WebResponse* response) {
        ++answer.calls;
        answer.status = status;
        answer.hadResponse = response != nullptr;
        if (response) {
            answer.error = response->getError();
            // The data comes as an untyped pointer, so the type has to be checked before the cast.
            if (response->getType() == WebResponseType::JSON)
                answer.json = *static_cast<Json::Value*>(response->getData());
        }
    };
}

// The Java layer reports on a thread of its own.
template <class Report>
void fromJavaThread(Report report) {
    std::thread thread(report);
    // The report has been handed over completely when this returns, but its callbacks still wait
    // for the next frame on the test's thread.
    thread.join();
}

void stepFrame() {
    // No time passes in the step; it is there to run the work waiting for the GUI thread.
    engine::Director::getInstance()->stepFrame(0.0f);
}

// One loopback peer plays both the graph service, under the graph/ path, and the game server. Each
// test starts with an empty token and isLoggedIn answering false, and the tests of the profile
// check switch both. Java methods that start an operation are left out of SetUp, because a missing
// one is a case of its own.
class FacebookTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        social = Facebook::getInstance();
        social->setAddresses(peer.url() + "graph/", "https://pages.example/");
        social->init("app-1", "page-7");
        setToken("");
        java::registerValue(ADAPTER, "logout", "()V", {});
        java::registerValue(ADAPTER, "isLoggedIn", "()Z", false);
    }

    void setToken(const std::string& token) {
        java::registerValue(ADAPTER, "getAccessToken", "()Ljava/lang/String;", token);
    }
    // Kept apart from SetUp so that a test can run login without the Java method.
    void registerLogin() { java::registerValue(ADAPTER, "login", "()V", {}); }
    static size_t javaCalls(const char* method) { return JavaRegistry::getInstance().callsTo(method).size(); }

    BasicScreen* showView() {
        BasicScreen* view = BasicScreen::create("");
        view->showAsScene();
        // Enabled explicitly, so that a disabled view later on can be put down to the account
        // operation.
        view->setEnabled(true);
        return view;
    }

    // The player's id and the current user must be the same 41 for the account operations to find
    // this player. An empty socialId stands for a player who is not linked yet.
    Player* signedInPlayer(const std::string& socialId) {
        Player* player = Player::create(41, "Ann", socialId);
        BasicPlayer::addPlayer(player);
        ServerRequest::setCurrentUserForTests(41);
        return player;
    }

    Facebook* social = nullptr;
};

TEST_F(FacebookTest, TwoReportsBeforeTheNextFrameRunTheWaitingCallbackOnceWithTheFirst) {
    java::registerValue(ADAPTER, "relogin", "()V", {});
    int runs = 0;
    social->relogin([&] { ++runs; });
    fromJavaThread([] {
        // Either report can end a relogin. The cancellation comes first and takes the waiting
        // callback, so the success finds nobody left to answer.
        Java_com_quillmoor_common_web_FacebookAdapter_facebookCancelledDelegate(nullptr, nullptr, "cancelled");
        Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, "ok");
    });
    EXPECT_EQ(runs, 0) << "only on the GUI thread";
    stepFrame();
    // A second frame, to catch a callback that would run late for the second report.
    stepFrame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(social->getPendingCount(), 0u);
}

TEST_F(FacebookTest, EachReportAnswersTheOperationThatAskedForIt) {
    java::registerValue(ADAPTER, "requestPermission", "(Ljava/lang/String;)V", {});
    java::registerValue(ADAPTER, "relogin", "()V", {});
    std::vector<std::pair<int, RequestStatus>> permissions;
    int relogins = 0;
    // Two permission requests with a relogin between them. Reports are matched by kind first and
    // then by order of asking: the 0 fails request 1, the success report goes to the relogin, and
    // the later 1 grants request 2.
    social->requestPermission(Facebook::USER_FRIENDS, [&](RequestStatus s) { permissions.emplace_back(1, s); });
    social->relogin([&] { ++relogins; });
    social->requestPermission("publish", [&](RequestStatus s) { permissions.emplace_back(2, s); });

    // A session report does not go to the permission requests, nor one permission report to both.
    fromJavaThread([] {
        Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(nullptr, nullptr, 0);
        Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, "");
    });
    stepFrame();
    EXPECT_EQ(relogins, 1);
    // Request 2 must still be waiting, since one report answers one request.
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_EQ(permissions[0], std::make_pair(1, RequestStatus::FAILED)) << "not granted";
    fromJavaThread([] {
        Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(nullptr, nullptr, 1);
    });
    stepFrame();
    ASSERT_EQ(permissions.size(), 2u);
    EXPECT_EQ(permissions[1], std::make_pair(2, RequestStatus::SUCCESS));
    EXPECT_EQ(std::get<std::string>(JavaRegistry::getInstance().callsTo("requestPermission")[0].args[0]),
              "user_friends");
}

TEST_F(FacebookTest, AMissingJavaMethodFailsTheWaitAtOnceSoNoLaterReportIsTaken) {
    std::vector<RequestStatus> permissions;
    int relogins = 0;
    social->requestPermission(Facebook::USER_FRIENDS, [&](RequestStatus s) { permissions.push_back(s); });
    social->relogin([&] { ++relogins; });
    // Neither method is registered, so both waits are already gone before a frame has run. A wait
    // left behind would take the report meant for a later operation.
    EXPECT_EQ(social->getPendingCount(), 0u);
    stepFrame();
    EXPECT_EQ(permissions, std::vector<RequestStatus>{RequestStatus::FAILED});
    // The relogin callback carries no status, so it simply runs, also after a failure.
    EXPECT_EQ(relogins, 1);
}

TEST_F(FacebookTest, UserPropertiesAreAskedOnceUntilLogout) {
    java::registerValue(ADAPTER, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;", std::string("9001"));
    EXPECT_EQ(social->getUserProperty("id"), "9001");
    EXPECT_EQ(social->getUserProperty("id"), "9001");
    EXPECT_EQ(javaCalls("getUserProperty"), 1u);
    social->logout();
    EXPECT_EQ(javaCalls("logout"), 1u);
    // Logout emptied the cache, so the same property is asked from Java a second time.
    EXPECT_EQ(social->getUserProperty("id"), "9001");
    EXPECT_EQ(javaCalls("getUserProperty"), 2u);

    JavaRegistry::getInstance().unregisterMethod(ADAPTER, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    // A property that was not cached before; the cached id would be answered without reaching the
    // missing method.
    EXPECT_EQ(social->getUserProperty("name"), "");
}

TEST_F(FacebookTest, AddressesAndSharingCalls) {
    EXPECT_EQ(social->getAvatarPath("42", 100), peer.url() + "graph/42/picture?width=100&height=100");
    EXPECT_EQ(social->getAppPageUrl(), "https://pages.example/page-7");

    java::registerValue(ADAPTER, "invite", "(Ljava/lang/String;)V", {});
    java::registerValue(ADAPTER, "post", "(Ljava/lang/String;)V", {});
    java::registerValue(ADAPTER, "publishFeedDialog", "(Ljava/lang/String;)V", {});
    // Only the text reaches Java; the link and the picture are not among the arguments of invite.
    social->invite("come and play", "https://link", "https://picture");
    auto invites = JavaRegistry::getInstance().callsTo("invite");
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0].args, java::JArgs{std::string("come and play")});
    social->post("hello");
    // Both sides are parsed before comparing, so the order of keys and the spacing do not matter.
    EXPECT_EQ(parseJson(std::get<std::string>(JavaRegistry::getInstance().callsTo("post")[0].args[0])),
              parseJson(R"({"message": "hello"})"));
    social->publishFeedDialog("n", "c", "d", "l", "p");
    EXPECT_EQ(parseJson(std::get<std::string>(JavaRegistry::getInstance().callsTo("publishFeedDialog")[0].args[0])),
              parseJson(R"({"name": "n", "caption": "c", "description": "d", "link": "l", "picture": "p"})"));
}

TEST_F(FacebookTest, TheProfileCheckKeepsTheIdOrSignsOutForARevokedToken) {
    java::registerValue(ADAPTER, "isLoggedIn", "()Z", true);
    setToken("tok-1");
    // One answer for each of the three relogins below, used in this order. Only the third, with
    // error code 190, is treated as a revoked token; code 4 comes with the same HTTP status 400
    // and leaves the user signed in.
    peer.script("GET", "/graph/me", {{200, R"({"id": "777"})"},
                                     {400, R"({"error": {"code": 4, "message": "slow down"}})"},
                                     {400, R"({"error": {"code": 190, "message": "revoked"}})"}});
    int runs = 0;
    social->relogin([&] { ++runs; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return runs == 1; }));
    auto checks = peer.received("/graph/me");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].params.find("access_token")->second, "tok-1");
    EXPECT_EQ(checks[0].params.find("fields")->second, "id");
    EXPECT_EQ(social->getUserProperty("id"), "777") << "from the check, not the Java layer";

    social->relogin([&] { ++runs; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return runs == 2; })) << "another error: the callback runs";

    social->relogin([&] { ++runs; });
    // The callback is not expected this time, so the test waits for the request to arrive at the
    // peer and then gives the answer time to be handled.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/graph/me") == 3; }));
    TestPeer::stepFor(std::chrono::milliseconds(200));
    // Exactly one event, so the two earlier checks raised none.
    EXPECT_EQ(events.drain(), std::vector<std::string>{"authorisation_failed"});
    EXPECT_EQ(runs, 2);
}

TEST_F(FacebookTest, AnOversizedProfileAnswerIsAFailedCheck) {
    java::registerValue(ADAPTER, "isLoggedIn", "()Z", true);
    setToken("tok-1");
    peer.script("GET", "/graph/me",
                {200, R"({"id": "777", "padding": ")" + std::string(Facebook::GRAPH_MAX_ANSWER_BYTES, 'x') + R"("})"});
    int runs = 0;
    social->relogin([&] { ++runs; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return runs == 1; }));
    // The Java property method is not registered in this test, so any value here could only have
    // come from the answer.
    EXPECT_EQ(social->getUserProperty("id"), "") << "nothing taken from it";
    EXPECT_TRUE(events.drain().empty());
}

TEST_F(FacebookTest, ASignInWithTheSocialTokenCallsBackWithTheAnswer) {
    registerLogin();
    setToken("tok-5");
    peer.script("POST", "/users/sign_in_facebook",
                {200, R"({"id": 41, "auth_token": "s-41", "email": "a@example.org", "username": "ann"})"});
    BasicScreen* view = showView();
    AccountAnswer answer;
    social->login(recordAccount(answer));
    // The view is locked from the call on, before Java has reported anything.
    EXPECT_FALSE(view->isEnabled());
    // The report itself carries no token. The client asks Java for it afterwards and sends it to
    // the game server.
    fromJavaThread([] { Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, ""); });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, RequestStatus::SUCCESS);
    // The current user is taken from the id in the server's reply.
    EXPECT_EQ(ServerRequest::getCurrentUser(), 41);
    EXPECT_EQ(parseJson(peer.received("/users/sign_in_facebook")[0].body)["user"]["fb_access_token"].asString(),
              "tok-5");
}

TEST_F(FacebookTest, AFailedSocialLoginShowsTheErrorAndGivesTheViewBack) {
    addText("msg_user_link_facebook_failed", "en", "No connection to the network");
    BasicScreen* view = showView();
    struct Case {
        const char* name;
        bool javaLogin;
        std::string token;
        const char* reply;
    };
    // The token decides how far a row gets. Without one nothing is sent, so the callback has no
    // response and the client shows its own dialog. With one the sign-in is sent even though Java
    // reports a cancellation, and the failure comes from the server's reply.
    const Case cases[] = {
        {"cancelled", true, "", nullptr},
        {"no login method", false, "", nullptr},
        {"sign-in reply without id", true, "tok", R"({"auth_token": "s"})"},
        {"sign-in refused", true, "tok", nullptr},
    };
    // The first two rows send nothing, so these replies go to the third and fourth. A 200 without
    // an id must fail just like the 422.
    peer.script("POST", "/users/sign_in_facebook", {{200, R"({"auth_token": "s"})"}, {422, R"({"error": 10208})"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one registry, so the method registered by the first row has to be taken
        // away again for the second.
        if (c.javaLogin)
            registerLogin();
        else
            JavaRegistry::getInstance().unregisterMethod(ADAPTER, "login", "()V");
        setToken(c.token);
        AccountAnswer answer;
        social->login(recordAccount(answer));
        EXPECT_FALSE(view->isEnabled());
        // Without the login method the wait has failed by itself, and no report is needed to end
        // it.
        if (c.javaLogin)
            fromJavaThread([] {
                Java_com_quillmoor_common_web_FacebookAdapter_facebookCancelledDelegate(nullptr, nullptr, "");
            });
        ASSERT_TRUE(TestPeer::stepUntil([&] { return answer.calls > 0; }));
        EXPECT_EQ(answer.status, RequestStatus::FAILED);
        EXPECT_EQ(answer.hadResponse, !c.token.empty());
        EXPECT_TRUE(view->isEnabled());
        if (c.token.empty()) {
            ASSERT_NE(view->getLastDialog(), nullptr);
            EXPECT_EQ(view->getLastDialog()->text, "No connection to the network");
            EXPECT_EQ(view->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
            EXPECT_FLOAT_EQ(view->getLastDialog()->duration, 5.0f);
        } else {
            EXPECT_FALSE(answer.error.empty());
        }
        EXPECT_EQ(ServerRequest::getCurrentUser(), ServerRequest::NO_USER);
    }
}

TEST_F(FacebookTest, LinkingAPlayerWhoHasASocialIdSendsNothing) {
    registerLogin();
    setToken("tok");
    signedInPlayer("fb-9");
    showView();
    AccountAnswer answer;
    // The Java login still runs first; the player's existing social id is noticed only after it,
    // and the operation ends as CANCELLED rather than FAILED.
    social->link(recordAccount(answer));
    fromJavaThread([] { Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, ""); });
    stepFrame();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RequestStatus::CANCELLED);
    EXPECT_FALSE(answer.hadResponse);
    // Gives a request sent by mistake time to arrive, since a count of 0 right away would prove
    // little.
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/users/link_facebook"), 0u);
}

TEST_F(FacebookTest, ARefusedLinkClosesTheSocialSession) {
    registerLogin();
    setToken("tok-3");
    java::registerValue(ADAPTER, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;", std::string("77"));
    signedInPlayer("");
    showView();
    // Fills the property cache with one Java call. The second call counted below can then only
    // mean that the refusal emptied it.
    ASSERT_EQ(social->getUserProperty("id"), "77");
    // Refused first, accepted on the second attempt.
    peer.script("POST", "/users/link_facebook", {{422, R"({"error": 10208})"}, {200, "{}"}});

    AccountAnswer refused;
    social->link(recordAccount(refused));
    fromJavaThread([] { Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, ""); });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return refused.calls > 0; }));
    EXPECT_EQ(refused.status, RequestStatus::FAILED);
    EXPECT_TRUE(refused.hadResponse);
    // The social login had succeeded by then, so the refusal has to undo it on the Java side.
    EXPECT_EQ(javaCalls("logout"), 1u);
    EXPECT_EQ(parseJson(peer.received("/users/link_facebook")[0].body),
              parseJson(R"({"api": 20, "id": 41, "fb_access_token": "tok-3"})"));
    // The value does not matter here, only whether Java is asked again.
    social->getUserProperty("id");
    EXPECT_EQ(javaCalls("getUserProperty"), 2u) << "the property cache was cleared";

    // Linking again works because the refusal left the player without a social id. Had one been
    // stored, this attempt would end as CANCELLED, as in the test above.
    AccountAnswer linked;
    social->link(recordAccount(linked));
    fromJavaThread([] { Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, ""); });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return linked.calls > 0; }));
    EXPECT_EQ(linked.status, RequestStatus::SUCCESS);
}

TEST_F(FacebookTest, UnlinkingReportsWhatTheServerAnswered) {
    Player* player = signedInPlayer("fb-9");
    showView();
    peer.script("POST", "/users/unlink_facebook", {{422, R"({"error": 10106})"}, {200, "{}"}});

    AccountAnswer refused;
    // Unlinking waits for no Java report; the request goes straight to the game server.
    social->unlink(recordAccount(refused));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return refused.calls > 0; }));
    EXPECT_EQ(refused.status, RequestStatus::FAILED);
    EXPECT_TRUE(refused.hadResponse);
    EXPECT_EQ(player->getFacebookId(), "fb-9") << "still linked on the server";
    // Unlike a refused link, a refused unlink keeps the social session open, because the account
    // is still tied to it.
    EXPECT_EQ(javaCalls("logout"), 0u);

    AccountAnswer unlinked;
    social->unlink(recordAccount(unlinked));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return unlinked.calls > 0; }));
    EXPECT_EQ(unlinked.status, RequestStatus::SUCCESS);
    // The local id is cleared and the session closed only once the server has agreed.
    EXPECT_EQ(player->getFacebookId(), "");
    EXPECT_EQ(javaCalls("logout"), 1u);
}

}  // namespace
}  // namespace pool
