#pragma once

// Finding the campaign and the hero that the author tools work on.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "models/campaign.h"
#include "models/character.h"
#include "services/environment.h"

namespace tavrune {

// The campaign or the character asked for cannot be found or read.
class CampaignSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A campaign folder (one holding "campaign.json", or that file itself), read
// as the player reads a downloaded campaign; otherwise the installed campaign
// with that id (or campaign key). Throws CampaignSourceError.
CampaignManifest loadAuthoringCampaign(const Environment& environment, std::string_view pathOrId);

// The hero the tools play or measure with: the roster's character whose
// roster key matches name (the campaign's own default hero included), else,
// without a name, the campaign's default hero, else a character with every
// default. Throws CampaignSourceError for a name that no character has.
Protagonist authoringHero(const Environment& environment, const CampaignManifest& campaign,
                          const std::optional<std::string>& name);

// True when path, with every link resolved, lies inside folder (also
// resolved); false when either cannot be resolved. Guards what a campaign
// folder may name against links and ".." that lead out of it.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tavrune
