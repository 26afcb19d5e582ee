#pragma once

namespace pool {

class Match;
class ScreenState;

// Where a match that the player has just started leads: against the computer to the coin toss,
// after an interstitial when the match asks for one before it (else one free game is used up);
// against a person whose match is at its toss, through an interstitial to the toss. Null when the
// start went out as an invitation that the other player answers first, or without a match.
// GUI thread.
ScreenState* routeNewMatch(const Match* match);

}  // namespace pool
