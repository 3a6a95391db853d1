#pragma once

// How the current situation is described to the player, shared by the
// terminal player and the window: the location header, the description, and
// for every choice its caption of a dice check and the reason it is locked.

#include <string>
#include <vector>

#include "models/game_state.h"
#include "models/story.h"

namespace tavrune {

// "Check: DEX (Stealth) (DC 12)" for a roll choice with roll details; "" otherwise.
// The attribute is upper-cased by the Unicode rules ("Stärke" gives "STÄRKE").
std::string checkCaption(const Choice& choice);

// "DEX (DC 12)": the heading of the dice dialog of a check, upper-cased as the
// caption is.
std::string checkTitle(const RollDetails& roll);

// The text shown under a locked choice, derived from the choice's own data.
std::string lockReason(const Choice& choice, const GameState& state);

// True when some available choice of the state has the choice's id.
bool isAvailableIn(const Choice& choice, const GameState& state);

// The room name in upper case, or "LOCATION" when the node names no room.
std::string locationTitle(const GameState& state);

// The description as the author wrote it (marks included): the resolved
// description, or when that is empty the raw text of the current node, or ""
// when there is no story or no such node.
std::string situationText(const GameState& state);

// One choice of the current node as it is shown: a card per entry of the
// node's choices, in node order.
struct ChoiceCard {
  std::string id;
  std::string text;
  // A dice check: shown with a die and the gold colours.
  bool isRoll = false;
  // Pressing it opens the dice dialog (a dice check with roll details);
  // otherwise the choice goes to the controller directly.
  bool opensDiceDialog = false;
  bool available = false;
  // "Check: ..." for a dice check with roll details, else "".
  std::string caption;
  // The lock reason of a locked choice, else "".
  std::string lockLine;
};

std::vector<ChoiceCard> choiceCards(const GameState& state);

}  // namespace tavrune
