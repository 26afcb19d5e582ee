/*
 * Draws the finished season in two stages. display() sets up the frame borrowed from the current
 * league screen and an empty ranking layer; show() runs later, when the conference data is in, and
 * adds the season's title, icon and rows. show() needs the ranking layer, so display() must have
 * run first.
 */
#include "screens/competition/PreviousLeagueScreen.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/Conference.h"
#include "core/DisplayHelper.h"
#include "screens/competition/LeagueLayer.h"
#include "screens/competition/LeagueScreen.h"

namespace pool {

namespace {

const char* const TITLE = "pos_previous_league_title";
const char* const ICON = "cmp_division_icon_large";
const char* const BANNER = "cmp_division_banner";

}  // namespace

PreviousLeagueScreen* PreviousLeagueScreen::create() {
    auto* view = new PreviousLeagueScreen();
    view->autorelease();
    return view;
}

bool PreviousLeagueScreen::init() {
    return QuillmoorScreen::init(LeagueScreen::FRAME_LAYOUT, {"avatar", "league", "level_icons", "league_icons_large"},
                                 true, true);
}

std::string PreviousLeagueScreen::getScreenName() const {
    return SCREEN_NAME;
}

void PreviousLeagueScreen::display() {
    InitParams params;
    // The frame's buttons lead from the current season; here only the way back is offered.
    params.skip = {"loc_current_season_1", "loc_league_information", "loc_division_rewards", "btn_blue_sml_1",
                   "loc_blue_sml_1", "btn_blue_sml_2", "loc_blue_sml_2"};
    addObjects(SCREEN_NAME, LeagueScreen::FRAME_LAYOUT, params, this);
    ranking_ = LeagueLayer::create();
    ranking_->init();
    // Set before show() fills the layer, so the rows are built with the layer already marked as
    // showing a past season.
    ranking_->setIsPreviousSeason(true);
    addChild(ranking_, 0);
    align("loc_previous_season_1", static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

void PreviousLeagueScreen::show() {
    Conference* conference = Conference::getPreviousConference();
    // The layer doubles as the mark that the season is drawn. A repeated reply therefore changes
    // nothing, and the content is not stacked twice.
    if (seasonLayer_)
        return;
    seasonLayer_ = engine::Layer::create();
    addChild(seasonLayer_);
    align(seasonLayer_, Alignment::TOP);
    InitParams season;
    // The layout's own icon is left out because the division's icon takes its place below, at the
    // position the layout gives for it.
    season.skip = {"btn_blue_sml_1",          "cmp_player_highlight",    "cmp_player_highlight_offset_2", ICON,
                   "cmp_reward_rank_offset_1", "cmp_reward_rank_offset_2"};
    addObjects(SEASON_LAYOUT, SEASON_LAYOUT, season, seasonLayer_);
    const engine::ValueMap& layout = getLayoutPlist(SEASON_LAYOUT);
    addLabel(conference->getDivisionName(), getPositionFromDict(layout, TITLE), SEASON_LAYOUT, TITLE, seasonLayer_);
    // Registering the sprite under the layout's name lets later lookups by that name find it. If
    // no image could be added, nothing is registered.
    if (engine::Sprite* icon = addImage(conference->getLargeDivisionIconName(), getPositionFromDict(layout, ICON),
                                        seasonLayer_))
        setObject(ICON, icon);
    const engine::Node* banner = getObject(BANNER);
    // The bounding box is in the coordinates of the banner's parent, so the parent does the
    // conversion. With an unscaled parent at world height 100 and a box starting at 40, bottom is
    // 140. Without a banner it is 0, and the ranking gets the alignment offset alone.
    const float bottom = banner ? banner->getParent()->convertToWorldSpace(banner->getBoundingBox().origin).y : 0;
    ranking_->show(bottom + DisplayHelper::getVerticalAlignOffset(), conference);
}

void PreviousLeagueScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The layer is null until display() has run, and the screen can be switched on or off before
    // that.
    if (ranking_)
        ranking_->setEnabled(enabled);
}

}  // namespace pool
