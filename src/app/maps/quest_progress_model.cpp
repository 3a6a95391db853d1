/*
 * Turns a game state into the texts and lists of the progress sheet. showState is the one way in:
 * it computes progress_ from the state and emits progressChanged, after which the getters format
 * that stored result afresh at each call. A provider feeds it through its stateChanged signal, and
 * without a provider a default state stands in.
 */
#include "app/maps/quest_progress_model.h"

#include <QVariantMap>

namespace tavrune {

namespace {

QString badgeText(MilestoneBadge badge) {
  switch (badge) {
    case MilestoneBadge::Completed:
      return QStringLiteral("Completed (+50 pts)");
    case MilestoneBadge::Required:
      return QStringLiteral("Required (+50 pts)");
    case MilestoneBadge::Optional:
      return QStringLiteral("Optional (+50 pts)");
    case MilestoneBadge::Secret:
      return QStringLiteral("Secret (+50 pts)");
  }
  // Reached only by a value outside the enumerators, which yields an empty text.
  return {};
}

QString badgeKind(MilestoneBadge badge) {
  switch (badge) {
    case MilestoneBadge::Completed:
      return QStringLiteral("completed");
    case MilestoneBadge::Required:
      return QStringLiteral("required");
    case MilestoneBadge::Optional:
      return QStringLiteral("optional");
    case MilestoneBadge::Secret:
      return QStringLiteral("secret");
  }
  return {};
}

}  // namespace

QuestProgressModel::QuestProgressModel(QObject* parent) : QObject(parent) {
  // Fills progress_ from a default state, so the getters have a computed result before a provider
  // is set.
  showState(GameState{});
}

void QuestProgressModel::setProvider(GameControllerProvider* provider) {
  if (provider_ == provider) return;
  // Without this the earlier provider would go on overwriting progress_ with its own states.
  QObject::disconnect(providerConnection_);
  provider_ = provider;
  if (provider_) {
    providerConnection_ = connect(provider_, &GameControllerProvider::stateChanged, this,
                                  [this] { showState(provider_->gameState()); });
    // The connection reports later changes only, so the state that already stands is shown here.
    showState(provider_->gameState());
  } else {
    showState(GameState{});
  }
  emit providerChanged();
}

void QuestProgressModel::showState(const GameState& state) {
  progress_ = computeQuestProgress(state);
  emit progressChanged();
}

QString QuestProgressModel::campaignTitle() const {
  if (!progress_.campaignTitle) return QStringLiteral("THE SUNKEN VAULT");
  return QString::fromStdString(*progress_.campaignTitle).toUpper();
}

QString QuestProgressModel::chapterLabel() const {
  return QStringLiteral("Chapter %1 of %2").arg(progress_.chapterNumber).arg(kChapterBarSegments);
}

QString QuestProgressModel::requiredText() const {
  // The last percent sign stays as a literal: 3, 12 and 25 give "3 / 12 Required (25%)".
  return QStringLiteral("%1 / %2 Required (%3%)")
      .arg(progress_.achievedCount)
      .arg(progress_.requiredCount)
      .arg(progress_.percent);
}

QStringList QuestProgressModel::segments() const {
  QStringList segments;
  // Counts from 1 like chapterNumber: for chapter 3, segments 1 and 2 are behind, 3 is current and
  // the others are ahead.
  for (std::int64_t i = 1; i <= kChapterBarSegments; ++i) {
    if (i < progress_.chapterNumber)
      segments << QStringLiteral("behind");
    else if (i == progress_.chapterNumber)
      segments << QStringLiteral("current");
    else
      segments << QStringLiteral("ahead");
  }
  return segments;
}

QVariantList QuestProgressModel::cards() const {
  QVariantList cards;
  for (const MilestoneCard& card : progress_.cards) {
    cards.append(QVariantMap{{"key", QString::fromStdString(card.key)},
                             {"title", QString::fromStdString(card.title)},
                             {"text", QString::fromStdString(card.text)},
                             {"done", card.done},
                             {"secret", card.secret},
                             {"revealed", card.revealed},
                             {"badge", badgeText(card.badge)},
                             {"badgeKind", badgeKind(card.badge)}});
  }
  return cards;
}

}  // namespace tavrune
