#pragma once

// How a choice is described to the player, shared by the terminal player and
// the window: the caption of a dice check and the reason a choice is locked.

#include <string>

#include "models/game_state.h"
#include "models/story.h"

namespace tavrune {

// "Check: DEX (Stealth) (DC 12)" for a roll choice with roll details; "" otherwise.
std::string checkCaption(const Choice& choice);

// The text shown under a locked choice, derived from the choice's own data.
std::string lockReason(const Choice& choice, const GameState& state);

// True when some available choice of the state has the choice's id.
bool isAvailableIn(const Choice& choice, const GameState& state);

}  // namespace tavrune
