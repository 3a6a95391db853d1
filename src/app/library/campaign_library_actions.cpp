/*
 * Reads the campaign and character maps QML passes in as records, puts them to the core's library
 * rules and packs the answer into a map. cardAction also needs the published state of the game
 * given to setGame, and falls back to opening the roster without one.
 */
#include "app/library/campaign_library_actions.h"

#include "app/support/record_maps.h"
#include "state/campaign_library.h"

namespace tavrune {

CampaignLibraryActions::CampaignLibraryActions(QObject* parent) : QObject(parent) {}

void CampaignLibraryActions::setGame(GameControllerProvider* game) {
  if (game_ == game) return;
  game_ = game;
  emit gameChanged();
}

// A list missing from the map counts as 0.
QString CampaignLibraryActions::chapterBadge(const QVariant& campaign) const {
  const QVariantMap map = campaign.toMap();
  return toQString(
      chapterBadgeText(static_cast<std::size_t>(map.value("installedChapters").toList().size()),
                       static_cast<std::size_t>(map.value("chapters").toList().size())));
}

QVariantMap CampaignLibraryActions::cardAction(const QVariant& campaign,
                                               const QVariant& shown) const {
  const auto record = campaignFrom(campaign);
  std::optional<Protagonist> shownCharacter;
  if (const auto character = protagonistFrom(shown); character && *character) {
    shownCharacter = **character;
  }
  // The shown value is passed through unchecked here, while the roster answer below replaces one
  // that is not a character with null.
  if (!record || !*record || !game_) {
    return {{"resume", false}, {"character", shown.isNull() ? QVariant() : shown}};
  }
  const LibraryCardAction action = libraryCardAction(**record, game_->gameState(), shownCharacter);
  if (action.kind == LibraryCardAction::Kind::OpenRoster) {
    return {{"resume", false}, {"character", shownCharacter ? shown : QVariant()}};
  }
  // The character comes from the rules' answer and may differ from the one shown.
  return {{"resume", true},
          {"character", protagonistToMap(std::make_shared<const Protagonist>(*action.character))},
          {"chapter", chapterToMap(action.chapter)}};
}

}  // namespace tavrune
