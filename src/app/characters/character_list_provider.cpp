/*
 * Keeps one roster model per campaign and fills each from character storage in the background. The
 * provider finds or creates the member for a campaign; a new member starts loading at once, and
 * its finished rows replace the old ones in a single model reset. Members are children of the
 * provider and stay in its hash, so pointers held by QML remain valid across reloads. Saving a
 * character writes to storage only, so the rosters show it after their next load.
 */
#include "app/characters/character_list_provider.h"

#include <QJSEngine>
#include <algorithm>

#include "app/support/background.h"
#include "app/support/injected_singleton.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"
#include "state/character_presentation.h"

namespace tavrune {

CharacterList::CharacterList(Environment environment, CampaignRecord campaign, QObject* parent)
    : QAbstractListModel(parent),
      environment_(std::move(environment)),
      campaign_(std::move(campaign)) {
  // QML receives this pointer from an invokable method; explicit C++ ownership keeps the
  // JavaScript collector from deleting a member the provider still holds.
  QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QVariant CharacterList::campaign() const {
  return campaign_ ? QVariant(campaignToMap(campaign_)) : QVariant();
}

int CharacterList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CharacterList::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const QVariantMap character = rows_.at(index.row()).toMap();
  switch (role) {
    case CharacterRole:
      return character;
    case NameRole:
    case Qt::DisplayRole:
      return character.value("name");
    default:
      return {};
  }
}

QHash<int, QByteArray> CharacterList::roleNames() const {
  return {{CharacterRole, "character"}, {NameRole, "name"}};
}

void CharacterList::load() {
  const bool wasRunning = std::exchange(running_, true);
  // Each load takes a new number, and its result counts only while that number is the latest. If
  // load 1 is running when load 2 starts, the result of 1 is dropped whenever it arrives, and
  // running_ stays true until 2 finishes.
  const int generation = ++generation_;
  runInBackground(
      this,
      [environment = environment_, campaign = campaign_] {
        // The job works on captured copies, so replacing the campaign record during a load affects
        // only the next one.
        const CharacterStorageService storage(environment);
        std::vector<Protagonist> roster = storage.loadSavedUserCharacters();
        if (campaign)
          roster = rosterFor(std::move(roster), storage.loadCampaignDefaultCharacter(*campaign));
        QVariantList rows;
        for (auto& character : roster) {
          rows.append(protagonistToMap(std::make_shared<const Protagonist>(std::move(character))));
        }
        return rows;
      },
      [this, generation](BackgroundResult<QVariantList> result) {
        if (generation != generation_) return;
        running_ = false;
        if (result.value) {
          beginResetModel();
          rows_ = std::move(*result.value);
          endResetModel();
          loaded_ = true;
          error_.clear();
          emit charactersChanged();
        } else {
          // A failed load keeps the previous rows and loaded_, so a roster that was already
          // showing stays usable beside the error text.
          error_ = result.error;
        }
        emit statusChanged();
        emit loadFinished();
      });
  // A superseding load leaves the loading flag true, so there is no change to announce.
  if (!wasRunning) emit statusChanged();
}

QVariant CharacterList::findByName(const QString& name) const {
  const std::string key = rosterKey(toStdString(name));
  for (const auto& row : rows_) {
    if (rosterKey(toStdString(row.toMap().value("name").toString())) == key) return row;
  }
  return {};
}

CharacterListProvider::CharacterListProvider(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

CharacterListProvider* CharacterListProvider::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<CharacterListProvider>(engine);
}

CharacterList* CharacterListProvider::forCampaign(const QVariant& campaign) {
  const auto manifest = campaignFrom(campaign);
  // A campaign is known by its id and where it lives; "" is no campaign.
  const QString key = manifest
                          ? toQString((*manifest)->id) + QChar(u'\n') + toQString((*manifest)->path)
                          : QString();
  // The line break keeps id and path apart: without it, id "ab" with path "c" and id "a" with path
  // "bc" would share one member.
  if (auto* member = members_.value(key)) {
    // Only stores the newer manifest; the rows stay as they are until the next load.
    if (manifest) member->setCampaignRecord(*manifest);
    return member;
  }
  auto* member = new CharacterList(environment_, manifest.value_or(nullptr), this);
  members_.insert(key, member);
  member->load();
  return member;
}

void CharacterListProvider::invalidate() {
  for (auto* member : std::as_const(members_)) member->load();
  // Sent once the reloads have started, not when they are done; each member reports its own end
  // through loadFinished.
  emit invalidated();
}

QVariant CharacterListProvider::saveCharacter(const QVariant& character) {
  const auto hero = protagonistFrom(character);
  if (!hero) return {};
  const Protagonist saved = CharacterStorageService(environment_).saveCharacter(**hero);
  return protagonistToMap(std::make_shared<const Protagonist>(saved));
}

void CharacterListProvider::saveLastSession(const QString& characterName,
                                            const QString& campaignId) {
  CharacterStorageService(environment_)
      .saveLastSession(toStdString(characterName), toStdString(campaignId));
}

}  // namespace tavrune
