/*
 * Converts the program's records into maps and lists that QML can read, and finds a record again
 * in a value that QML hands back. The conversions copy fields, so a map is a snapshot that later
 * changes do not reach. Campaign and protagonist maps also carry the pointer itself under
 * "record"; campaignFrom and protagonistFrom fetch it through recordFrom, so nothing is rebuilt
 * from the copied fields.
 */
#include "app/support/record_maps.h"

#include <QJSValue>

#include "state/choice_presentation.h"

namespace tavrune {

namespace {

// An absent text gives an invalid QVariant, which QML reads as undefined, while a present but
// empty text gives "", so QML can tell the two apart.
QVariant optionalText(const std::optional<std::string>& text) {
  return text ? QVariant(toQString(*text)) : QVariant();
}

QStringList textList(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const auto& text : texts) list.append(toQString(text));
  return list;
}

// Flags in their order ([{key, value}]) and as a look-up map.
void putFlags(QVariantMap& map, const OrderedMap<bool>& flags) {
  // A QVariantMap sorts by key, so the list is what keeps the order. Flags zeta=true, alpha=false
  // give flags [zeta, alpha], but flagValues runs alpha, zeta and serves look-ups by name.
  QVariantList ordered;
  QVariantMap values;
  for (const auto& [key, value] : flags) {
    ordered.append(QVariantMap{{"key", toQString(key)}, {"value", value}});
    values.insert(toQString(key), value);
  }
  map.insert("flags", ordered);
  map.insert("flagValues", values);
}

QVariantList inventoryToList(const std::vector<InventoryItem>& items) {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& item : items) list.append(inventoryItemToMap(item));
  return list;
}

// The campaign id is passed in because protagonistToMap takes it from the key of campaignProgress.
// Integers go through qint64 so that each becomes the same variant type whatever the field's
// width; JavaScript reads them as numbers, exact up to 2^53.
QVariantMap progressToMap(std::string_view campaignId, const CampaignProgressRecord& record) {
  QVariantMap map{
      {"campaignId", toQString(campaignId)},
      {"currentChapter", toQString(record.currentChapter)},
      {"currentNodeId", toQString(record.currentNodeId)},
      {"visitedNodeIds", textList(record.visitedNodeIds)},
      {"wealth", QVariant::fromValue<qint64>(record.wealth)},
      {"currencySymbol", toQString(record.currencySymbol)},
      {"currentHp", QVariant::fromValue<qint64>(record.currentHp)},
      {"moves", QVariant::fromValue<qint64>(record.moves)},
      {"score", QVariant::fromValue<qint64>(record.score)},
      {"inventory", inventoryToList(record.inventory)},
      {"isCompleted", record.isCompleted},
      {"lastLocationName", toQString(record.lastLocationName)},
      {"lastSceneAsset", toQString(record.lastSceneAsset)},
      {"lastPlayed", optionalText(record.lastPlayed)},
  };
  putFlags(map, record.flags);
  return map;
}

QVariantMap completionToMap(const CampaignCompletionRecord& record) {
  return {
      {"campaignId", toQString(record.campaignId)},
      {"campaignTitle", toQString(record.campaignTitle)},
      {"currencySymbol", toQString(record.currencySymbol)},
      {"completedAt", toQString(record.completedAt)},
      {"moves", QVariant::fromValue<qint64>(record.moves)},
      {"score", QVariant::fromValue<qint64>(record.score)},
      {"wealth", QVariant::fromValue<qint64>(record.wealth)},
      {"finalLocationName", toQString(record.finalLocationName)},
      {"finalSceneAsset", toQString(record.finalSceneAsset)},
  };
}

QVariantMap rollDetailsToMap(const RollDetails& roll) {
  return {
      {"attribute", toQString(roll.attribute)},
      {"skill", optionalText(roll.skill)},
      {"dc", QVariant::fromValue<qint64>(roll.dc)},
      {"successNode", toQString(roll.successNode)},
      {"failureNode", toQString(roll.failureNode)},
      {"checkTitle", toQString(checkTitle(roll))},
  };
}

// Takes three forms of argument: a QJSValue, a map with a "record" member, or a variant that holds
// the record itself. Record has to be a pointer type that can be tested for null.
template <class Record>
std::optional<Record> recordFrom(const QVariant& argument) {
  // QML hands JavaScript objects over as QJSValue; their "record" member
  // converts back to the variant that the map carried.
  const QVariant value = argument.metaType() == QMetaType::fromType<QJSValue>()
                             ? argument.value<QJSValue>().toVariant()
                             : argument;
  QVariant record = value;
  // A map without "record" leaves an invalid variant here, which cannot convert, so the result is
  // nullopt. Any other variant is tried as the record itself.
  if (value.typeId() == QMetaType::QVariantMap) record = value.toMap().value("record");
  if (!record.canConvert<Record>()) return std::nullopt;
  Record pointer = record.value<Record>();
  // canConvert looks at the type only, so a null pointer gets this far; turning it away means that
  // a filled result never holds null.
  if (!pointer) return std::nullopt;
  return pointer;
}

}  // namespace

// The length is passed along, so the view needs no terminating zero. Bytes that are not valid
// UTF-8 become replacement characters and do not survive a trip back through toStdString.
QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStdString(const QString& text) { return text.toStdString(); }

QVariantMap chapterToMap(const ChapterManifest& chapter) {
  return {
      {"id", toQString(chapter.id)},
      {"number", QVariant::fromValue<qint64>(chapter.number)},
      {"title", toQString(chapter.title)},
      {"path", toQString(chapter.path)},
  };
}

QVariantMap campaignToMap(const CampaignRecord& campaign) {
  // No campaign gives an empty map, without "record", so campaignFrom answers nullopt for it.
  if (!campaign) return {};
  const CampaignManifest& manifest = *campaign;
  QVariantList chapters;
  for (const auto& chapter : manifest.chapters) chapters.append(chapterToMap(chapter));
  QVariantList installed;
  for (const auto& chapter : manifest.installedChapters()) installed.append(chapterToMap(chapter));
  QVariantList items;
  // An item's id is its key in manifest.items, not a field read from the item, so it is added
  // here. Unlike an inventory entry, these maps have no qty.
  for (const auto& [id, item] : manifest.items) {
    items.append(QVariantMap{
        {"id", toQString(id)},
        {"name", toQString(item.name)},
        {"category", toQString(item.category)},
        {"weight", item.weight},
        {"value", QVariant::fromValue<qint64>(item.value)},
        {"description", toQString(item.description)},
        {"asset", toQString(item.asset)},
    });
  }
  return {
      {"id", toQString(manifest.id)},
      {"title", toQString(manifest.title)},
      {"author", toQString(manifest.author)},
      {"description", toQString(manifest.description)},
      {"version", toQString(manifest.version)},
      {"overview", optionalText(manifest.overview)},
      {"coverAsset", toQString(manifest.coverAsset)},
      {"resolvedCoverPath", toQString(manifest.resolvedCoverPath())},
      {"defaultCharacter", optionalText(manifest.defaultCharacter)},
      {"currencySymbol", toQString(manifest.currencySymbol)},
      {"startingWealth", QVariant::fromValue<qint64>(manifest.startingWealth)},
      {"path", toQString(manifest.path)},
      {"isBundled", manifest.isBundled},
      {"chapters", chapters},
      {"installedChapters", installed},
      {"items", items},
      {"record", QVariant::fromValue(campaign)},
  };
}

QVariantMap inventoryItemToMap(const InventoryItem& item) {
  return {
      {"id", toQString(item.id)},
      {"name", toQString(item.name)},
      {"category", toQString(item.category)},
      {"weight", item.weight},
      {"value", QVariant::fromValue<qint64>(item.value)},
      {"qty", QVariant::fromValue<qint64>(item.qty)},
      {"description", toQString(item.description)},
      {"asset", toQString(item.asset)},
  };
}

QVariantMap protagonistToMap(const ProtagonistRecord& protagonist) {
  if (!protagonist) return {};
  const Protagonist& hero = *protagonist;
  QVariantList attributeList;
  // The scores go out twice: this list follows the order of toMap() and adds a modifier for each
  // label, while the "attributes" map below names its six scores one by one, so a new attribute
  // has to be added there by hand.
  for (const auto& [label, score] : hero.attributes.toMap()) {
    attributeList.append(QVariantMap{
        {"label", toQString(label)},
        {"score", QVariant::fromValue<qint64>(score)},
        {"modifier", QVariant::fromValue<qint64>(hero.attributes.getModifier(label))},
    });
  }
  QVariantList skills;
  for (const auto& [label, bonus] : hero.skills.toMap()) {
    skills.append(QVariantMap{{"label", toQString(label)},
                              {"bonus", QVariant::fromValue<qint64>(bonus)}});
  }
  QVariantList progress;
  // Progress is keyed by campaign; the list drops the key, so progressToMap writes it into each
  // entry as campaignId.
  for (const auto& [campaignId, record] : hero.campaignProgress) {
    progress.append(progressToMap(campaignId, record));
  }
  QVariantList completions;
  for (const auto& record : hero.completionLogs) completions.append(completionToMap(record));
  const Attributes& a = hero.attributes;
  return {
      {"name", toQString(hero.name)},
      {"characterClass", toQString(hero.characterClass)},
      {"gender", toQString(hero.gender)},
      {"level", QVariant::fromValue<qint64>(hero.level)},
      {"baseArmorClass", QVariant::fromValue<qint64>(hero.baseArmorClass)},
      {"health", QVariantMap{{"current", QVariant::fromValue<qint64>(hero.health.current)},
                             {"max", QVariant::fromValue<qint64>(hero.health.max)}}},
      {"energy", QVariantMap{{"current", QVariant::fromValue<qint64>(hero.energy.current)},
                             {"max", QVariant::fromValue<qint64>(hero.energy.max)}}},
      {"attributes", QVariantMap{{"strength", QVariant::fromValue<qint64>(a.strength)},
                                 {"dexterity", QVariant::fromValue<qint64>(a.dexterity)},
                                 {"constitution", QVariant::fromValue<qint64>(a.constitution)},
                                 {"intelligence", QVariant::fromValue<qint64>(a.intelligence)},
                                 {"wisdom", QVariant::fromValue<qint64>(a.wisdom)},
                                 {"charisma", QVariant::fromValue<qint64>(a.charisma)}}},
      {"attributeList", attributeList},
      {"skills", skills},
      {"portraitAsset", toQString(hero.portraitAsset)},
      {"effectivePortraitPath", toQString(hero.effectivePortraitPath())},
      {"campaignProgress", progress},
      {"completionLogs", completions},
      {"record", QVariant::fromValue(protagonist)},
  };
}

QVariantMap playerStateToMap(const PlayerState& player) {
  // protagonistToMap wants a pointer, but the player holds the protagonist by value, so each call
  // copies it into a new object. The "record" in this map is therefore that copy: later changes to
  // the player do not show in it.
  QVariantMap map{
      {"protagonist", protagonistToMap(std::make_shared<const Protagonist>(player.protagonist))},
      {"wealth", QVariant::fromValue<qint64>(player.wealth)},
      {"inventory", inventoryToList(player.inventory)},
  };
  putFlags(map, player.flags);
  return map;
}

// available is the caller's answer and is not checked against state here. When it is true lockText
// is empty; when false the function lockReason(choice, state) works it out, whereas the
// "lockReason" entry is the choice's own optional text. rollDetails is undefined in QML for a
// choice that has none.
QVariantMap choiceToMap(const Choice& choice, qsizetype index, const GameState& state,
                        bool available) {
  return {
      {"index", index},
      {"id", toQString(choice.id)},
      {"text", toQString(choice.text)},
      {"targetNode", toQString(choice.targetNode)},
      {"type", toQString(choice.type)},
      {"rollDetails", choice.rollDetails ? QVariant(rollDetailsToMap(*choice.rollDetails))
                                         : QVariant()},
      {"conditions", textList(choice.conditions)},
      {"lockReason", optionalText(choice.lockReason)},
      {"available", available},
      {"checkCaption", toQString(checkCaption(choice))},
      {"lockText", available ? QString() : toQString(lockReason(choice, state))},
  };
}

// total and success are carried as the outcome holds them and are not worked out again from the
// roll, modifier and bonus.
QVariantMap rollOutcomeToMap(const RollOutcome& outcome) {
  return {
      {"naturalRoll", QVariant::fromValue<qint64>(outcome.naturalRoll)},
      {"modifier", QVariant::fromValue<qint64>(outcome.modifier)},
      {"skillBonus", QVariant::fromValue<qint64>(outcome.skillBonus)},
      {"total", QVariant::fromValue<qint64>(outcome.total)},
      {"success", outcome.success},
  };
}

// The id comes separately because storyToMap reads it from the key of story.milestones.
QVariantMap milestoneToMap(std::string_view id, const MilestoneMetadata& milestone) {
  return {
      {"id", toQString(id)},
      {"title", toQString(milestone.title)},
      {"description", toQString(milestone.description)},
      {"isRequired", milestone.isRequired},
      {"isSecret", milestone.isSecret},
      {"discoveredNode", optionalText(milestone.discoveredNode)},
      {"discoveredFlag", optionalText(milestone.discoveredFlag)},
  };
}

// Nodes are only counted here, not converted; storyNodeToMap converts one at a time.
QVariantMap storyToMap(const StoryCampaign& story) {
  QVariantList milestones;
  for (const auto& [id, milestone] : story.milestones) {
    milestones.append(milestoneToMap(id, milestone));
  }
  return {
      {"chapterTitle", toQString(story.chapterTitle)},
      {"startingNode", toQString(story.startingNode)},
      {"nodeCount", static_cast<qint64>(story.nodes.size())},
      {"milestones", milestones},
  };
}

QVariantMap storyNodeToMap(const StoryNode& node) {
  QVariantMap assets;
  for (const auto& [key, value] : node.assets) assets.insert(toQString(key), toQString(value));
  // These choices carry four fields and no availability, since no GameState is given here;
  // choiceToMap gives the fuller form.
  QVariantList choices;
  for (const auto& choice : node.choices) {
    choices.append(QVariantMap{{"id", toQString(choice.id)},
                               {"text", toQString(choice.text)},
                               {"targetNode", toQString(choice.targetNode)},
                               {"type", toQString(choice.type)}});
  }
  return {
      {"id", toQString(node.id)},
      {"title", optionalText(node.title)},
      {"text", toQString(node.text)},
      {"roomName", toQString(node.roomName())},
      {"assets", assets},
      {"choices", choices},
  };
}

// The pointer comes back as it was stored, so edits QML made to the other fields of the map are
// ignored.
std::optional<ProtagonistRecord> protagonistFrom(const QVariant& value) {
  return recordFrom<ProtagonistRecord>(value);
}
std::optional<CampaignRecord> campaignFrom(const QVariant& value) {
  return recordFrom<CampaignRecord>(value);
}
}  // namespace tavrune
