#pragma once

// Finding and reading the story document of a chapter, the one way a game
// start and the author tools both use.

#include <optional>
#include <string>

#include "models/campaign.h"
#include "services/environment.h"

namespace tavrune {

struct ChapterStoryText {
  std::string location;  // the asset key or the file path it was read from
  std::string text;
};

// The story document of a chapter. A shipped campaign's is the asset
// {path}/{chapter path}/story.json; a downloaded campaign's is the first file
// that exists of {path}/{chapter path}/story.json, {path}/story.json and
// {path}/{chapter path}/chapter.json. None when no downloaded candidate
// exists. Throws AssetNotFound for a shipped document that is missing or
// unreadable, and std::filesystem::filesystem_error for a file that exists
// but cannot be read.
std::optional<ChapterStoryText> readChapterStory(const Environment& environment,
                                                 const CampaignManifest& manifest,
                                                 const ChapterManifest& chapter);

}  // namespace tavrune
