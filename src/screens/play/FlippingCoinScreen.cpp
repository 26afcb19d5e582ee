/*
 * Plays a coin toss in two stages: a timed flight of a 3D coin, then a line of text that grows,
 * holds and shrinks. The flight's end and a tap in mid-flight both go through showCoinResult,
 * which puts the coin on its final face and starts the text. The end of the text sets finished_
 * and dispatches the event that tells listeners the toss is over. The stages are told apart by two
 * pointers: coin_ is null until the flight begins, and messageLayer_ is null until the text is up.
 */
#include "screens/play/FlippingCoinScreen.h"

#include <cmath>
#include <vector>

#include "core/CallWithFunctionInput.h"
#include "core/Kinematics.h"
#include "core/Localiser.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite3D.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/SoundHelper.h"

namespace pool {

namespace {
constexpr int COIN_Z_ORDER = 101;
constexpr float COIN_SCALE = 4.25f;
constexpr float COIN_GLOBAL_Z = 50000;
constexpr float COIN_DEPTH = 100;
const engine::Vec2 COIN_START{640, 0};
constexpr float REST_ANGLE = 90.0f;
constexpr int MESSAGE_Z_ORDER = 600;
constexpr float MESSAGE_GROW_SECONDS = 0.5f;
constexpr float MESSAGE_HOLD_SECONDS = 1.0f;
constexpr float MESSAGE_SHRINK_SECONDS = 0.35f;
}  // namespace

bool FlippingCoinScreen::init() {
    // A null coin_ means that no flight has begun, both to the touch handler in display() and to
    // showCoinAnimation.
    coin_ = nullptr;
    return QuillmoorScreen::init("", {}, false, true);
}

void FlippingCoinScreen::display() {
    QuillmoorScreen::display();
    // The id is kept so that showCoinResult can cut this sound off when a tap ends the flight
    // early.
    startSoundId_ = playSound(START_SOUND, 1.0f, 1.0f, 0.0f, false);
    // A tap skips the rest of the flight; before the coin flies and once the text is up it
    // changes nothing.
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        if (!coin_ || messageLayer_)
            return false;
        showCoinResult();
        return true;
    };
    addEventListener(listener);
}

void FlippingCoinScreen::showCoinAnimation(bool won) {
    // Marked before the flight, so that a toss left half-way is not shown again.
    if (Match* match = MatchController::getInstance()->getCurrentMatch()) {
        match->setHasShownFlipping(true);
        try {
            match->save(true);
        } catch (const std::string& error) {
            engine::log("FlippingCoinScreen: the toss of match %d is not stored (%s)", match->getId(),
                        error.c_str());
        }
    }
    won_ = won;
    // A repeated call still updates won_, and with it the final face and the text, but it leaves
    // the running flight alone.
    if (coin_)
        return;

    coin_ = engine::Sprite3D::create(getModelPath(COIN_MODEL), getModelPath(COIN_TEXTURE));
    if (!coin_) {
        // Without its model the toss still ends, with its text.
        showCoinResult();
        return;
    }
    addChild(coin_, COIN_Z_ORDER);
    coin_->setScale(COIN_SCALE);
    coin_->setGlobalZOrder(COIN_GLOBAL_Z);
    coin_->setPositionZ(COIN_DEPTH);
    coin_->setPosition(COIN_START);
    coin_->setRotation3D(engine::Vec3(REST_ANGLE, 0, 0));

    // The height through the start, the top of the flight and the landing point.
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    const std::vector<float> times{0, TOP_SECONDS, FLIGHT_SECONDS};
    const std::vector<float> heights{coin_->getPositionY(), getPositionFromDict(layout, "coin_top").y,
                                     getPositionFromDict(layout, "coin_end").y};
    // Three points fix a curve of the form k0 + k1*t + k2*t^2; the flight callback below sums k[i]
    // * t^i at each step. At t = 0 only k[0] remains, which is the start height.
    const std::vector<float> k = solveCurve(times, heights);
    // The spin has to end on the angle that showCoinResult sets, or the coin would jump on
    // landing. A win turns 90 + 1080 = 1170 degrees, which is 90 after three full turns are taken
    // off (WIN_ANGLE); a loss turns 90 + 1260 = 1350, which leaves 270 (LOSS_ANGLE).
    const float spin = won ? WIN_SPIN : LOSS_SPIN;
    const float speed = uFromAST(0, spin, FLIGHT_SECONDS);

    engine::Sprite3D* coin = coin_;
    auto flight = CallWithFunctionInput::create(
        FLIGHT_SECONDS, [](float progress) { return FLIGHT_SECONDS * progress; },
        [coin, k, speed](float t) {
            float y = 0;
            for (size_t i = 0; i < k.size(); ++i)
                y += static_cast<float>(k[i] * std::pow(static_cast<double>(t), static_cast<double>(i)));
            coin->setPositionY(y);
            float angle = REST_ANGLE + sFromATU(0, t, speed);
            // Brings the angle down to 360 or less: 630 degrees becomes 270.
            while (angle > 360)
                angle -= 360;
            coin->setRotation3D(engine::Vec3(angle, 0, 0));
        });
    coin_->runAction(engine::Sequence::create(flight, engine::CallFunc::create([this] { showCoinResult(); })));
}

void FlippingCoinScreen::showCoinResult() {
    // On a tap this also drops the callback queued behind the flight, which would otherwise call
    // this method a second time.
    if (coin_)
        coin_->stopAllActions();
    stopSound(startSoundId_);
    playSound(END_SOUND, 1.0f, 1.0f, 0.0f, false);
    if (coin_) {
        // Needed after a tap, when the coin is still somewhere on its curve; the flight itself
        // moves only the height.
        coin_->setPosition(getPositionFromDict(getLayoutPlist(LAYOUT), "coin_end"));
        coin_->setRotation3D(engine::Vec3(won_ ? WIN_ANGLE : LOSS_ANGLE, 0, 0));
    }
    showResultMessage();
}

void FlippingCoinScreen::showResultMessage() {
    const engine::Vec2 line = getPositionFromDict(getLayoutPlist(LAYOUT), TEXT_LINE);
    if (!messageLayer_) {
        messageLayer_ = engine::Layer::create();
        // Scaled about the text line, so that the text grows and shrinks where it stands.
        const engine::Size size = messageLayer_->getContentSize();
        if (size.width > 0 && size.height > 0) {
            messageLayer_->setIgnoreAnchorPointForPosition(false);
            // The anchor is a fraction of the layer's size: a text line at x = 640 in a layer 1280
            // wide gives 0.5.
            messageLayer_->setAnchorPoint(engine::Vec2(line.x / size.width, line.y / size.height));
            messageLayer_->setPosition(line);
        }
        addChild(messageLayer_, MESSAGE_Z_ORDER);
    }
    const std::string text = Localiser::getText(won_ ? WIN_TEXT : LOSS_TEXT);
    addLabel(text, line, DIALOG_LAYER_NAME, TEXT_LINE, messageLayer_);
    // Starts from nothing, grows for 0.5 s, holds for 1 s by scaling from 1 to 1, and shrinks for
    // 0.35 s, 1.85 s in all.
    messageLayer_->setScale(0);
    messageLayer_->runAction(engine::Sequence::create(
        engine::ScaleTo::create(MESSAGE_GROW_SECONDS, 1), engine::ScaleTo::create(MESSAGE_HOLD_SECONDS, 1),
        engine::ScaleTo::create(MESSAGE_SHRINK_SECONDS, 0), engine::CallFunc::create([this] {
            messageLayer_->setVisible(false);
            if (coin_)
                coin_->setVisible(false);
            // Set before the event goes out, so that a listener asking isFinished() already gets
            // true.
            finished_ = true;
            engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(COIN_ANIMATION_DONE);
        })));
}

}  // namespace pool
