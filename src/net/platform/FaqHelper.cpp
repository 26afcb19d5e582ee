/*
 * Opens the Java layer's help pages or a support conversation, sending along JSON text that
 * describes the current player. Both show calls build that text through metadata, which reads the
 * player's details at the moment of the call. The build version comes from init, so until that has
 * run the text carries version "0".
 */
#include "net/platform/FaqHelper.h"

#include <json/writer.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "java/JavaRegistry.h"
#include "net/BasicPlayer.h"
#include "net/ServerRequest.h"

namespace pool {

namespace {

const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "FaqAdapter";

// The player document as the help desk receives it: jsoncpp's styled text.
std::string metadata(Json::Value* json) {
    // A caller's document is filled in place, so the player members stay in it after the call; the
    // local one only stands in for null.
    Json::Value fresh(Json::objectValue);
    Json::Value& document = json ? *json : fresh;
    FaqHelper::setDefaultConfig(document);
    return document.toStyledString();
}

}  // namespace

void FaqHelper::init(int buildVersion) {
    version = buildVersion;
}

int FaqHelper::getVersion() {
    return version;
}

void FaqHelper::setDefaultConfig(Json::Value& json) {
    // Access by member name needs an object in jsoncpp, so an array or a string passed in is
    // replaced whole and its content dropped.
    if (!json.isObject())
        json = Json::Value(Json::objectValue);
    std::string email = BasicPlayer::getEmail();
    // Accounts without an address of their own carry a placeholder that support must not see.
    if (email.find(ServerRequest::PLACEHOLDER_EMAIL_SUFFIX) != std::string::npos)
        email.clear();
    json[NAME] = BasicPlayer::getUsername();
    json[EMAIL] = email;
    json[ID] = std::to_string(ServerRequest::getCurrentUser());
    json[VERSION] = std::to_string(version);
    json[LANGUAGE] = Localiser::getCurrentLanguage();
}

void FaqHelper::showFaq(const std::string& section, Json::Value* json) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "showFaq", "(Ljava/lang/String;Ljava/lang/String;)V",
                               {section, metadata(json)});
}

void FaqHelper::showConversation(Json::Value* json) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "showConversation", "(Ljava/lang/String;)V", {metadata(json)});
}

void FaqHelper::resetForTests() {
    version = 0;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &FaqHelper::resetForTests);
}  // namespace

}  // namespace pool
