/*
 * Turns a character, an optional campaign, the live game state and the installed campaigns into
 * display-ready values for QML. Setters and provider signals all lead to refresh(), which rebuilds
 * every derived field from scratch and then emits a single changed(), so bindings see one
 * consistent set of values. Nothing is computed before componentComplete(), which finds the
 * providers and subscribes to them. The roster card and chapter rules at the end keep no state and
 * work only from their arguments.
 */
#include "app/characters/character_sheet_model.h"

#include <QQmlEngine>
#include <algorithm>
#include <memory>

#include "app/characters/character_list_provider.h"
#include "app/characters/sheet_date.h"
#include "app/game/game_controller_provider.h"
#include "app/library/campaign_list_provider.h"
#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "state/character_presentation.h"

namespace tavrune {

namespace {

std::optional<Protagonist> characterOf(const QVariant& value) {
  if (auto record = protagonistFrom(value)) return **record;
  return std::nullopt;
}

std::optional<CampaignManifest> campaignOf(const QVariant& value) {
  if (auto record = campaignFrom(value)) return **record;
  return std::nullopt;
}

// The map of the list whose campaign has this id (the first), or null.
QVariant campaignMapById(const QVariantList& maps, std::string_view id) {
  // Maps that do not convert to a campaign are skipped. Only the id is compared, so of two
  // campaigns with the same id the earlier one wins.
  for (const auto& map : maps) {
    const auto campaign = campaignFrom(map);
    if (campaign && (*campaign)->id == id) return map;
  }
  return {};
}

QVariant int64(std::int64_t value) {
  // std::int64_t is long on some platforms while qint64 is long long, and QVariant has no
  // constructor for long; naming the type keeps this portable.
  return QVariant::fromValue<qint64>(value);
}

}  // namespace

std::vector<CampaignManifest> campaignsFromMaps(const QVariantList& maps) {
  std::vector<CampaignManifest> campaigns;
  campaigns.reserve(static_cast<std::size_t>(maps.size()));
  for (const auto& map : maps) {
    // Maps that do not convert are dropped, so the result can be shorter than the input and
    // positions need not match. That is why refresh() goes back to a campaign's map by id and not
    // by index.
    if (auto campaign = campaignFrom(map)) campaigns.push_back(**campaign);
  }
  return campaigns;
}

CharacterSheetModel::CharacterSheetModel(QObject* parent) : QObject(parent) {}

void CharacterSheetModel::setProtagonist(const QVariant& protagonist) {
  protagonist_ = protagonist;
  // Handlers of inputsChanged run before the refresh and still see the previous derived values;
  // changed() tells them when the new ones are ready.
  emit inputsChanged();
  refresh();
}

void CharacterSheetModel::setCampaign(const QVariant& campaign) {
  campaign_ = campaign;
  emit inputsChanged();
  refresh();
}

void CharacterSheetModel::componentComplete() {
  QQmlEngine* engine = qmlEngine(this);
  // An object made outside a QML engine has no providers. It still completes, and refresh() then
  // uses a default game state and no installed campaigns.
  if (engine != nullptr) {
    game_ = injectedSingleton<GameControllerProvider>(engine);
    campaigns_ = injectedSingleton<CampaignListProvider>(engine);
    documentsDir_ = injectedSingleton<CharacterListProvider>(engine)->environment().documentsDir;
    connect(game_, &GameControllerProvider::stateChanged, this, &CharacterSheetModel::refresh);
    connect(campaigns_, &CampaignListProvider::campaignsChanged, this,
            &CharacterSheetModel::refresh);
    // refresh() also reads the list's error, which can change without the campaigns changing, so
    // the status signal is needed as well.
    connect(campaigns_, &CampaignListProvider::statusChanged, this, &CharacterSheetModel::refresh);
  }
  // Must be set before the call below, because refresh() returns early without it. The early
  // return also spares a rebuild for each property QML assigns during creation.
  complete_ = true;
  refresh();
}

QString CharacterSheetModel::hpText() const {
  return QStringLiteral("HP %1 / %2").arg(currentHp_).arg(maxHp_);
}

void CharacterSheetModel::refresh() {
  if (!complete_) return;
  const GameState state = game_ ? game_->gameState() : GameState{};
  // The installed campaigns count only once the list has loaded without error.
  const QVariantList campaignMaps =
      campaigns_ && campaigns_->error().isEmpty() ? campaigns_->campaigns() : QVariantList();
  const std::vector<CampaignManifest> installed = campaignsFromMaps(campaignMaps);

  const auto shown = shownCharacter(characterOf(protagonist_), state);
  const auto given = campaignOf(campaign_);
  std::optional<CampaignManifest> sheetCampaign = given;
  // The given campaign takes precedence and the one being played fills in when none was given.
  // given itself stays empty in that case, so sheetVitals() below can tell an explicit campaign
  // from the fallback.
  if (!sheetCampaign && state.activeCampaign) sheetCampaign = *state.activeCampaign;

  // The lists are filled by appending, so the old rows must go first; this also leaves them empty
  // when there is no character to show.
  attributes_.clear();
  skills_.clear();
  inventory_.clear();
  progressCards_.clear();
  completionCards_.clear();
  if (!shown) {
    character_ = QVariant();
    name_.clear();
    levelLine_.clear();
    portrait_.clear();
    currentHp_ = maxHp_ = 0;
    // With no character the bar counts as full and not low, the same as in a newly created model.
    healthRatio_ = 1.0;
    lowHealth_ = false;
    wealthText_.clear();
    emit changed();
    return;
  }

  const Protagonist& hero = *shown;
  character_ = protagonistToMap(std::make_shared<const Protagonist>(hero));
  name_ = toQString(hero.name);
  // The class name is substituted last, so a percent sign followed by a digit inside it is not
  // taken for a placeholder.
  levelLine_ = QStringLiteral("Level %1 %2").arg(hero.level).arg(toQString(hero.characterClass));
  portrait_ =
      toQString(resolvePictureReference(hero.effectivePortraitPath(), nullptr, documentsDir_));

  const SheetVitals vitals = sheetVitals(hero, state, sheetCampaign ? &*sheetCampaign : nullptr,
                                         given ? &*given : nullptr);
  currentHp_ = vitals.currentHp;
  maxHp_ = vitals.maxHp;
  healthRatio_ = vitals.healthRatio;
  lowHealth_ = vitals.lowHealth();
  const std::string currency =
      sheetCampaign ? sheetCampaign->currencySymbol : std::string(kDefaultCurrencySymbol);
  // The symbol comes first, then a space: symbol "G" with wealth 30 gives "G 30".
  wealthText_ = toQString(currency) + QChar(u' ') + QString::number(vitals.wealth);

  for (const auto& [label, score] : hero.attributes.toMap()) {
    // The modifier is looked up by the lower-case label, so "STR" is asked for as "str".
    attributes_.append(QVariantMap{
        {"label", toQString(label)},
        {"score", int64(score)},
        {"modifier", toQString(modifierText(hero.attributes.getModifier(toLowerAscii(label))))},
    });
  }
  for (const auto& [label, bonus] : hero.skills.toMap()) {
    skills_.append(
        QVariantMap{{"label", toQString(label)}, {"bonus", toQString(skillBonusText(bonus))}});
  }
  for (const auto& item : vitals.inventory) {
    const InventoryRow row =
        inventoryRow(item, sheetCampaign ? &*sheetCampaign : nullptr, hero.name, documentsDir_);
    inventory_.append(QVariantMap{
        {"name", toQString(row.name)},
        {"weightText", toQString(row.weightText)},
        {"description", toQString(row.description)},
        {"picture", toQString(row.picture)},
        {"qtyText", toQString(row.qtyText)},
    });
  }
  // The namespace is spelled out because the getter of the same name would otherwise hide the free
  // function; the same holds for completionCards() and selectionChapter() below.
  for (const auto& card : tavrune::progressCards(hero, installed, documentsDir_)) {
    QVariant target;
    if (card.campaign) {
      // Even a card with a campaign may yield no chapter, and target then stays null, so QML must
      // check it separately from the installed flag.
      if (auto chapter = resolveTargetChapter(*card.campaign, card.currentChapter)) {
        target = chapterToMap(*chapter);
      }
    }
    progressCards_.append(QVariantMap{
        {"campaignId", toQString(card.campaignId)},
        {"title", toQString(card.title)},
        {"badge", toQString(card.badge)},
        {"installed", card.installed()},
        {"date", sheetDate(toQString(card.lastPlayed))},
        {"locationName", toQString(card.locationName)},
        {"statsLine", toQString(card.statsLine)},
        {"picture", toQString(card.picture)},
        {"campaign",
         card.installed() ? campaignMapById(campaignMaps, card.campaignId) : QVariant()},
        {"targetChapter", target},
    });
  }
  for (const auto& card : tavrune::completionCards(hero, installed, documentsDir_)) {
    completionCards_.append(QVariantMap{
        {"title", toQString(card.title)},
        {"date", sheetDate(toQString(card.completedAt))},
        {"locationName", toQString(card.locationName)},
        {"statsLine", toQString(card.statsLine)},
        {"picture", toQString(card.picture)},
    });
  }
  emit changed();
}

QVariantMap CharacterScreenRules::rosterCard(const QVariant& character, const QVariant& campaign,
                                             const QVariantList& installedCampaigns) const {
  const auto hero = characterOf(character);
  if (!hero) return {};
  const auto rosterCampaign = campaignOf(campaign);
  const auto installed = campaignsFromMaps(installedCampaigns);
  // Health comes from the character map passed in, not from the running game, so 7 of 12 reads
  // "7/12 HP" here even if the sheet shows a different live value.
  return {
      {"name", toQString(hero->name)},
      {"hpText", QStringLiteral("%1/%2 HP").arg(hero->health.current).arg(hero->health.max)},
      {"classLine", toQString(hero->characterClass) + QStringLiteral(" \u2022 Level ") +
                        QString::number(hero->level)},
      {"statsLine", toQString(rosterStatsLine(*hero))},
      {"portrait", toQString(resolvePictureReference(hero->effectivePortraitPath(), nullptr, {}))},
      {"background", toQString(rosterCardBackground(
                         *hero, rosterCampaign ? &*rosterCampaign : nullptr, installed, {}))},
  };
}

QVariant CharacterScreenRules::selectionChapter(const QVariant& campaign,
                                                const QVariant& character) const {
  const auto manifest = campaignOf(campaign);
  const auto hero = characterOf(character);
  // Both records are needed to choose a chapter; if either is absent or does not convert, the
  // answer is null, just as when no chapter is found.
  if (!manifest || !hero) return {};
  if (auto chapter = tavrune::selectionChapter(*manifest, *hero)) return chapterToMap(*chapter);
  return {};
}

QString CharacterScreenRules::date(const QString& text) const {
  return sheetDate(text);
}

}  // namespace tavrune
