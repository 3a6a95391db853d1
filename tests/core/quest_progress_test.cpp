/*
 * Checks what computeQuestProgress derives from a GameState: the share of required milestones
 * achieved, the titles to show, and one card per milestone or loose flag. The helpers build small
 * states in memory, and each test varies the milestones, the flags, the current node or which
 * parts of the state are present. Card wording and badges are covered by a table of cases, while
 * the order of the cards has a test of its own.
 */
#include "maps/quest_progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrune {
namespace {

// The defaults give a milestone that is neither secret nor described, so a test names only what it
// depends on.
MilestoneMetadata milestone(std::string title, bool required, bool secret = false,
                            std::string description = "") {
  MilestoneMetadata meta;
  meta.title = std::move(title);
  meta.description = std::move(description);
  meta.isRequired = required;
  meta.isSecret = secret;
  return meta;
}

// A game in "The Drowned Archive", chapter 3, with the given milestones and flags.
GameState gameWith(OrderedMap<MilestoneMetadata> milestones, OrderedMap<bool> flags,
                   std::string currentNode = "quay") {
  auto story = std::make_shared<StoryCampaign>();
  // Differs from the chapter manifest's title "Salt" below, so a test can tell which of the two a
  // result came from.
  story->chapterTitle = "Salt and Ledger";
  story->milestones = std::move(milestones);
  auto campaign = std::make_shared<CampaignManifest>();
  campaign->title = "The Drowned Archive";
  auto chapter = std::make_shared<ChapterManifest>();
  chapter->number = 3;
  chapter->title = "Salt";
  auto player = std::make_shared<PlayerState>();
  player->flags = std::move(flags);
  GameState state;
  state.story = story;
  state.activeCampaign = campaign;
  state.activeChapter = chapter;
  state.playerState = player;
  state.currentNodeId = std::move(currentNode);
  return state;
}

// Only required milestones count. In the second case a and b are true out of three, giving 2/3 =
// 66.67, cut to 66 rather than rounded to 67. The optional d is also true and changes neither
// count.
TEST(QuestProgressTest, RequiredShareIsTruncated) {
  const OrderedMap<MilestoneMetadata> three = {{"a", milestone("A", true)},
                                               {"b", milestone("B", true)},
                                               {"c", milestone("C", true)},
                                               {"d", milestone("D", false)}};
  struct Case {
    OrderedMap<bool> flags;
    std::size_t achieved;
    int percent;
    double share;
  };
  for (const Case& c : {Case{{}, 0, 0, 0.0},
                        Case{{{"a", true}, {"b", true}, {"c", false}, {"d", true}}, 2, 66, 2.0 / 3},
                        Case{{{"a", true}, {"b", true}, {"c", true}}, 3, 100, 1.0}}) {
    const QuestProgress progress = computeQuestProgress(gameWith(three, c.flags));
    EXPECT_EQ(progress.requiredCount, 3u);
    EXPECT_EQ(progress.achievedCount, c.achieved);
    EXPECT_EQ(progress.percent, c.percent);
    EXPECT_DOUBLE_EQ(progress.share, c.share);
  }

  // With nothing required the share is 0, neither a division by zero nor a finished quest.
  const QuestProgress none = computeQuestProgress(gameWith({{"d", milestone("D", false)}}, {}));
  EXPECT_EQ(none.requiredCount, 0u);
  EXPECT_EQ(none.percent, 0);
  EXPECT_EQ(none.share, 0);
}

TEST(QuestProgressTest, TitlesAndChapterFallBack) {
  GameState state = gameWith({}, {});
  QuestProgress progress = computeQuestProgress(state);
  EXPECT_EQ(progress.campaignTitle, "The Drowned Archive");
  EXPECT_EQ(progress.chapterNumber, 3);
  EXPECT_EQ(progress.chapterTitle, "Salt and Ledger");

  // Without a story the title is put together from the chapter manifest's number and title.
  state.story = nullptr;
  EXPECT_EQ(computeQuestProgress(state).chapterTitle, "Chapter 3: Salt");

  // With no story, chapter or campaign, fixed defaults stand in for the chapter's title and
  // number, while the campaign title stays unset.
  state.activeChapter = nullptr;
  state.activeCampaign = nullptr;
  progress = computeQuestProgress(state);
  EXPECT_EQ(progress.chapterTitle, "The Warded Threshold");
  EXPECT_EQ(progress.chapterNumber, 1);
  EXPECT_FALSE(progress.campaignTitle.has_value());

  // A story with an empty chapter title keeps it empty.
  state.story = std::make_shared<StoryCampaign>();
  EXPECT_EQ(computeQuestProgress(state).chapterTitle, "");
}

// One row of the card table: the state to build, then the title, text and badge expected on the
// card.
struct CardCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  MilestoneMetadata meta;  // title "" means a flag without a milestone
  OrderedMap<bool> flags;
  std::string currentNode;
  std::string title;
  std::string text;
  MilestoneBadge badge;
};

void PrintTo(const CardCase& c, std::ostream* out) {
  *out << c.name;
}

// Both required and secret, with two separate ways to be discovered: standing on node "stair" or
// having the flag "heard_water". Each can then be tested without the other.
MilestoneMetadata secretVault() {
  MilestoneMetadata meta = milestone("The Sealed Vault", true, true, "Find the vault door.");
  meta.discoveredNode = "stair";
  meta.discoveredFlag = "heard_water";
  return meta;
}

class CardCaseTest : public testing::TestWithParam<CardCase> {};

TEST_P(CardCaseTest, TitleTextAndBadge) {
  const CardCase& c = GetParam();
  // A row without a milestone is looked up by its flag's key, the others by "vault". The flags in
  // the table have to use these same keys.
  const std::string key = c.meta.title.empty() ? "met_the_keeper" : "vault";
  OrderedMap<MilestoneMetadata> milestones;
  if (!c.meta.title.empty()) milestones.insertOrAssign(key, c.meta);
  const QuestProgress progress = computeQuestProgress(gameWith(milestones, c.flags, c.currentNode));
  // Points into progress.cards, so progress must stay alive and unchanged while the card is read.
  // It stays null when no card has the key, which the assertion turns into a clear failure.
  const MilestoneCard* card = nullptr;
  for (const auto& each : progress.cards)
    if (each.key == key) card = &each;
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->title, c.title);
  EXPECT_EQ(card->text, c.text);
  EXPECT_EQ(card->badge, c.badge);
}

// An undiscovered secret hides its title and text and shows the Secret badge even though it is
// required. The discovery node, the discovery flag or completion each reveal it, and completion
// outranks the other badges. Without a description the text depends on whether the flag is set. A
// flag without a milestone counts as required and gets its title from its key: "met_the_keeper"
// becomes "Met The Keeper".
INSTANTIATE_TEST_SUITE_P(
    QuestProgressTest, CardCaseTest,
    testing::Values(CardCase{"HiddenSecret",
                             secretVault(),
                             {{"vault", false}},
                             "quay",
                             "??? (Hidden Secret)",
                             "Explore the world to uncover this secret objective.",
                             MilestoneBadge::Secret},
                    CardCase{"SecretOnItsDiscoveryNode",
                             secretVault(),
                             {},
                             "stair",
                             "The Sealed Vault",
                             "Find the vault door.",
                             MilestoneBadge::Required},
                    CardCase{"SecretByItsDiscoveryFlag",
                             secretVault(),
                             {{"heard_water", true}},
                             "quay",
                             "The Sealed Vault",
                             "Find the vault door.",
                             MilestoneBadge::Required},
                    CardCase{"SecretDone",
                             secretVault(),
                             {{"vault", true}},
                             "quay",
                             "The Sealed Vault",
                             "Find the vault door.",
                             MilestoneBadge::Completed},
                    CardCase{"OptionalPending",
                             milestone("Side Door", false),
                             {},
                             "quay",
                             "Side Door",
                             "Pending discovery.",
                             MilestoneBadge::Optional},
                    CardCase{"OptionalDone",
                             milestone("Side Door", false),
                             {{"vault", true}},
                             "quay",
                             "Side Door",
                             "Milestone accomplished.",
                             MilestoneBadge::Completed},
                    CardCase{"FlagWithoutMilestonePending",
                             {},
                             {{"met_the_keeper", false}},
                             "quay",
                             "Met The Keeper",
                             "Pending discovery.",
                             MilestoneBadge::Required},
                    CardCase{"FlagWithoutMilestoneDone",
                             {},
                             {{"met_the_keeper", true}},
                             "quay",
                             "Met The Keeper",
                             "Milestone accomplished.",
                             MilestoneBadge::Completed}),
    [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

// Both groups keep insertion order, which is why neither is given alphabetically: b_seen stays
// ahead of a_seen, and z_flag ahead of m_flag. The flag a_seen belongs to a milestone and so gets
// no second card.
TEST(QuestProgressTest, CardsAreMilestonesThenFlagsWithoutOne) {
  const QuestProgress progress = computeQuestProgress(
      gameWith({{"b_seen", milestone("B", true)}, {"a_seen", milestone("A", false)}},
               {{"z_flag", true}, {"a_seen", true}, {"m_flag", false}}));
  std::vector<std::string> keys;
  for (const auto& card : progress.cards) keys.push_back(card.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b_seen", "a_seen", "z_flag", "m_flag"}));

  // A state with none of its parts filled in must give an empty list rather than fail.
  GameState empty;
  EXPECT_TRUE(computeQuestProgress(empty).cards.empty());
}

}  // namespace
}  // namespace tavrune
