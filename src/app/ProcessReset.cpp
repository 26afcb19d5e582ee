#include "app/ProcessReset.h"

#include "core/AssetHelper.h"
#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "core/ScreenState.h"
#include "core/Singleton.h"
#include "model/BasicPlayer.h"
#include "model/Player.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/MatchController.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/platform/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/Facebook.h"
#include "net/Twitter.h"
#include "net/platform/InternalAd.h"
#include "net/platform/FaqHelper.h"
#include "net/platform/PesterHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "screens/start/FirstScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/ScrollableLayer.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/ReferenceManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"
#include "engine/scene/TextMeasurer.h"
#include "java/JavaRegistry.h"
#include "screens/competition/Achievement.h"
#include "screens/competition/Conference.h"
#include "screens/competition/KnockoutTournament.h"
#include "net/platform/DisplayHelper.h"
#include "net/platform/NetworkHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/SoundHelper.h"
#include "physics/Engine.h"

namespace pool {

void resetProcessStateForTests() {
    // Library singletons first (they may still hold engine objects), then the engine.
    // Singletons that registered their own reset when made go first; the others are listed here.
    runProcessResets();
    FirstScreenState::resetForTests();
    ScreenState::resetForTests();
    BasicScreen::resetForTests();
    ScrollableLayer::resetForTests();
    NotificationQueue::resetForTests();
    MatchController::resetForTests();
    Achievement::resetForTests();
    Conference::resetForTests();
    KnockoutTournament::resetForTests();
    Engine::resetForTests();
    BasicPlayer::resetForTests();
    Player::resetForTests();
    Cue::resetForTests();
    resetWallClockForTests();
    ConfigUpdate::resetForTests();
    ServerRequest::resetForTests();
    DeviceNotificationHelper::resetForTests();
    FaqHelper::resetForTests();
    Facebook::resetForTests();
    Twitter::resetForTests();
    PurchaseHelper::resetForTests();
    PesterHelper::resetForTests();
    AdDisplayStrategy::resetForTests();
    AdHelper::resetForTests();
    InternalAd::resetForTests();
    AssetHelper::resetForTests();
    Localiser::resetForTests();
    resetConfigStoreForTests();
    Database::resetForTests();
    ReferenceManager::resetForTests();
    DisplayHelper::resetForTests();
    NetworkHelper::resetForTests();
    resetSoundHelperForTests();
    resetStoreTypeForTests();
    engine::HttpClient::resetForTests();  // before the director: its workers deliver to the scheduler
    engine::Director::resetForTests();
    engine::FileUtils::getInstance()->resetForTests();
    engine::UserDefault::getInstance()->reload();
    engine::TextMeasurer::resetForTests();
    engine::AudioEngine::resetForTests();
    java::JavaRegistry::getInstance().clear();
}

}  // namespace pool
