#pragma once

// The campaign checker: reads a campaign as the player does and reports what
// would spoil a game (errors), what is probably a mistake (warnings), and the
// exact odds of every dice check for one hero.
//
// Error codes:    unreadable-document, missing-story, missing-start, missing-node,
//                 roll-without-details, zero-formula, unfinishable-chapter,
//                 unobtainable-item, missing-picture
// Warning codes:  unreachable-node, unreachable-room, locked-node, locked-room,
//                 unrecognised-condition, flag-never-set, flag-never-tested,
//                 milestone-never-set, unknown-item, dead-end, lock-without-reason

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "models/json_helpers.h"
#include "services/environment.h"

namespace tavrune {

// One thing the checker found, with where it stands.
struct CheckFinding {
  std::string code;
  std::string message;
  std::string file;    // the chapter's story document or "campaign.json", relative to the campaign
  std::string node;    // "" when it concerns no node
  std::string choice;  // "" when it concerns no choice

  json::object toJson() const;
  // "file: node "n", choice "c": [code] message"
  std::string toText() const;
};

// The odds of one dice check for the hero.
struct DiceCheckOdds {
  std::string file;
  std::string node;
  std::string choice;
  std::string attribute;
  std::int64_t modifier = 0;
  std::optional<std::string> skill;
  std::int64_t skillBonus = 0;
  std::int64_t dc = 10;
  int successfulFaces = 0;  // faces of the d20, out of 20, that succeed

  double percent() const { return successfulFaces * 5.0; }
  json::object toJson() const;
};

struct CheckReport {
  std::string campaignId;
  std::string campaignTitle;
  std::string heroName;
  std::vector<CheckFinding> errors;
  std::vector<CheckFinding> warnings;
  std::vector<DiceCheckOdds> checks;

  json::object toJson() const;
};

// How many faces of a twenty-sided die, out of 20, make d20 + modifier +
// bonus reach dc: 20 when dc <= 1 + modifier + bonus, 0 when it is above 20 +
// modifier + bonus.
int successfulFaces(std::int64_t modifier, std::int64_t bonus, std::int64_t dc);

// Checks a campaign (its chapters' story documents, item catalogue, pictures
// and default hero) and measures its dice checks for hero. Never throws for
// what the campaign holds: a document that cannot be read is an error.
CheckReport checkCampaign(const Environment& environment, const CampaignManifest& campaign,
                          const Protagonist& hero);

}  // namespace tavrune
