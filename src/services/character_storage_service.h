#pragma once

// The user's characters on disk and the last-session file.
//
// Characters come from three sources: stock characters in the asset bundle
// ("assets/characters/*.json"), the default hero of each installed campaign,
// and the saved characters, one compact JSON file each in
// {documents}/Tavrune/characters together with a portrait and a folder of item
// pictures. Files are replaced atomically. Holds nothing beyond its Environment.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "services/environment.h"

namespace tavrune {

// The game to resume at the next start: the last character and campaign.
struct LastSession {
  std::string lastCharacter;   // the character's name, exactly as in its file
  std::string lastCampaignId;  // the campaign's id; may be empty
  friend bool operator==(const LastSession&, const LastSession&) = default;
};

// What replaceCharacterFile did.
struct CharacterFileWrite {
  // The bytes the character file holds now.
  std::string text;
  // Where the file found in its place was kept, when another program had
  // changed it since this program last wrote it; none otherwise.
  std::optional<std::filesystem::path> keptAs;
};

class CharacterStorageService {
 public:
  explicit CharacterStorageService(const Environment& environment);

  // Writes the character file and, when the portrait is a picture file on
  // disk, copies it beside the file as {file stem}.jpg. Returns the character
  // as saved (its portrait may be that copy); the argument unchanged when
  // there is no characters folder or the save fails.
  Protagonist saveCharacter(const Protagonist& protagonist) const;

  // Writes the character file as saveCharacter does, for a caller that keeps
  // its own copy of the character: nothing is returned.
  void writeCharacter(const Protagonist& protagonist) const;

  // Writes the character file as writeCharacter does, for a game that keeps
  // saving the same character, and reports what happened. expected is what
  // this program last wrote to the file (none: do not check). When the file
  // holds anything else, another program replaced or damaged it since: that
  // file is renamed to "{file stem}.json.changed-{time}" beside it (a name the
  // roster never lists) before the character is written, so neither is lost.
  // Throws std::runtime_error with a readable message when the file cannot
  // be written (no documents folder, a read-only folder, a full disk); the
  // file then holds what it held before.
  CharacterFileWrite replaceCharacterFile(const Protagonist& protagonist,
                                          const std::optional<std::string>& expected) const;

  // Saves the character with its progress in one campaign set to record (an
  // existing entry keeps its place, a new one goes last).
  void updateCharacterCampaignProgress(std::string_view campaignId,
                                       const CampaignProgressRecord& record,
                                       const Protagonist& protagonist) const;

  // Whether decoupleItemAsset copies a picture that is not in the
  // character's item folder yet (Now), or leaves the item at its source
  // picture so that a later call, on a thread that may wait for the disk,
  // copies it (Later).
  enum class PictureCopy { Now, Later };

  // The item with its missing details filled from the campaign's item
  // catalogue (or, when it has no entry, from the first installed campaign
  // that has one) and its picture copied into the character's item folder.
  // Pictures are copied from the asset bundle or the file system, never from
  // the network. Throws std::filesystem::filesystem_error when the item folder
  // cannot be created or a picture file cannot be copied.
  InventoryItem decoupleItemAsset(const CampaignManifest& campaign, const InventoryItem& item,
                                  const Protagonist& protagonist,
                                  PictureCopy copy = PictureCopy::Now) const;

  // The merged roster: stock characters, heroes of shipped campaigns, heroes
  // of downloaded campaigns, saved characters. A character stands where its
  // roster key first appeared and holds the copy of the last source that had it.
  std::vector<Protagonist> loadAllCharacters() const;
  // The saved characters, in folder-listing order; unreadable files are left out.
  std::vector<Protagonist> loadSavedUserCharacters() const;
  // The stock characters of the asset bundle; unreadable ones are left out.
  std::vector<Protagonist> loadBundledStockCharacters() const;
  // The campaign's default hero with its portrait made relative to the
  // campaign; none when it has none or it cannot be read (logged).
  std::optional<Protagonist> loadCampaignDefaultCharacter(const CampaignManifest& campaign) const;

  // Remembers the game to resume; a failure is ignored.
  void saveLastSession(std::string_view characterName, std::string_view campaignId) const;
  // The remembered game; none when the file is missing or not two strings.
  std::optional<LastSession> getLastSession() const;

 private:
  // {documents}/Tavrune/characters, created with its missing parents; none
  // when there is no documents folder or it cannot be created.
  std::optional<std::filesystem::path> charactersDir() const;
  // {documents}/last_session.json; none without a documents folder.
  std::optional<std::filesystem::path> sessionFile() const;

  // Writes the character file (its document changed by amend, when given)
  // and copies the portrait beside it. Returns the portrait reference the
  // file holds; none when there is no characters folder or the save fails.
  std::optional<std::string> writeCharacterFile(
      const Protagonist& protagonist, const std::function<void(json::object&)>& amend) const;
  // The same write; throws on failure. Returns the portrait reference and
  // the bytes written. expected and keptAs as for replaceCharacterFile.
  std::pair<std::string, std::string> writeCharacterFileOrThrow(
      const std::filesystem::path& folder, const Protagonist& protagonist,
      const std::function<void(json::object&)>& amend, const std::optional<std::string>& expected,
      std::optional<std::filesystem::path>* keptAs) const;

  std::vector<Protagonist> loadDefaultHeroes(const std::vector<CampaignManifest>& campaigns,
                                             bool shipped) const;

  // Reads and direct writes first wait for the saves handed to the
  // environment's writer, so they see them and are never overtaken by them.
  void awaitPendingSaves() const;

  Environment environment_;
};

}  // namespace tavrune
