/*
 * Works out where a chapter's story document lies and returns its text together with that place.
 * Shipped campaigns have a single asset key, downloaded ones a list of candidate files tried in
 * order.
 */
#include "services/chapter_story.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/platform.h"
#include "services/atomic_file.h"

namespace tavrune {
namespace {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so each match is replaced once and the loop ends:
  // "a///b" with "//" to "/" gives "a//b". from must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::optional<ChapterStoryText> readChapterStory(const Environment& environment,
                                                 const CampaignManifest& manifest,
                                                 const ChapterManifest& chapter) {
  if (manifest.isBundled) {
    // An empty chapter path leaves "p//story.json", which becomes "p/story.json".
    std::string key = replaceAll(manifest.path + "/" + chapter.path + "/story.json", "//", "/");
    if (!environment.assets) throw AssetNotFound("no asset bundle for " + key);
    std::string text = environment.assets->loadText(key);
    return ChapterStoryText{std::move(key), std::move(text)};
  }
  const std::string base = replaceAll(manifest.path, "\\", "/");
  const std::string chapterPath = replaceAll(chapter.path, "\\", "/");
  for (const std::string& candidate :
       {base + "/" + chapterPath + "/story.json", base + "/story.json",
        base + "/" + chapterPath + "/chapter.json"}) {
    const auto file = platform::pathFromUtf8(candidate);
    std::error_code error;
    // An error while looking counts as not found and moves on to the next candidate.
    if (std::filesystem::exists(file, error)) return ChapterStoryText{candidate, readWholeFile(file)};
  }
  return std::nullopt;
}

}  // namespace tavrune
