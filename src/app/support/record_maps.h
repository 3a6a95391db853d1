#pragma once

// The core's records in the form QML reads: QVariantMaps with the records'
// field names. A map of a record that QML hands back to C++ (a campaign, a
// character) also carries the record itself under the key "record", so nothing
// is lost on the way back. A choice carries no record: screens name it by its
// position in the current node, and the game bridge resolves that position
// against the state it holds when the choice is made.

#include <QMetaType>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "models/campaign.h"
#include "models/character.h"
#include "models/game_state.h"
#include "models/roll_outcome.h"
#include "models/story.h"

namespace tavrune {

using ProtagonistRecord = std::shared_ptr<const Protagonist>;
using CampaignRecord = std::shared_ptr<const CampaignManifest>;

QString toQString(std::string_view text);
std::string toStdString(const QString& text);

// Campaign manifest with its chapters, installed chapters, item catalogue and
// resolved cover. installedChapters looks at the file system: build these maps
// off the user-interface thread when there are many.
QVariantMap campaignToMap(const CampaignRecord& campaign);
QVariantMap chapterToMap(const ChapterManifest& chapter);
QVariantMap protagonistToMap(const ProtagonistRecord& protagonist);
QVariantMap inventoryItemToMap(const InventoryItem& item);
QVariantMap playerStateToMap(const PlayerState& player);
// The choice at `index` of the current node's choices in the published state,
// with what screens show of it: its position, whether it is available, its
// dice caption and its lock text.
QVariantMap choiceToMap(const Choice& choice, qsizetype index, const GameState& state,
                        bool available);
QVariantMap rollOutcomeToMap(const RollOutcome& outcome);
QVariantMap storyToMap(const StoryCampaign& story);
QVariantMap storyNodeToMap(const StoryNode& node);
QVariantMap milestoneToMap(std::string_view id, const MilestoneMetadata& milestone);

// The records behind maps made above; none when the value holds no such record.
std::optional<ProtagonistRecord> protagonistFrom(const QVariant& value);
std::optional<CampaignRecord> campaignFrom(const QVariant& value);

}  // namespace tavrune

Q_DECLARE_METATYPE(tavrune::ProtagonistRecord)
Q_DECLARE_METATYPE(tavrune::CampaignRecord)
