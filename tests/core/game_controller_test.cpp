#include "state/game_controller.h"

#include <gtest/gtest.h>

#include "support/scripted_random.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

constexpr const char* kHero = R"({"name": "Ann", "health": {"current": 8, "max": 12},
  "attributes": {"dexterity": 14}, "skills": {"stealth": 1}})";

class GameControllerTest : public ::testing::Test {
 protected:
  GameControllerTest() {
    // The fixture campaign (two chapters) installed as a downloaded campaign.
    std::filesystem::create_directories(documents / "Tavrune/campaigns");
    std::filesystem::copy(test::dataDir() / "campaigns/crypt",
                          documents / "Tavrune/campaigns/crypt",
                          std::filesystem::copy_options::recursive);
    environment.documentsDir = documents.path();
    environment.assets = std::make_shared<AssetBundle>(bundle.path());
    environment.log = log;
    environment.random = random;
    controller = std::make_unique<GameController>(environment);
    controller->setListener([this](const GameState& state) { published.push_back(state); });
  }

  CampaignManifest campaign() const {
    const auto folder = documents / "Tavrune/campaigns/crypt";
    return CampaignManifest::fromJson(parseObject(test::readFile(folder / "campaign.json")),
                                      folder.string(), false);
  }
  Protagonist hero() const { return Protagonist::fromJson(parseObject(kHero)); }

  void start() {
    const auto manifest = campaign();
    controller->startCampaignWithCharacter(manifest, manifest.chapters[0], hero());
    ASSERT_FALSE(controller->lastError().has_value()) << *controller->lastError();
    ASSERT_TRUE(controller->state().isInGame);
  }

  const Choice& choice(std::string_view id) const {
    for (const auto& candidate : *controller->state().allCurrentChoices) {
      if (candidate.id == id) return candidate;
    }
    throw std::runtime_error("no choice " + std::string(id));
  }

  Protagonist savedHero() const {
    return Protagonist::fromJson(
        parseObject(test::readFile(documents / "Tavrune/characters/ann.json")));
  }
  std::string sessionFile() const { return test::readFile(documents / "last_session.json"); }

  const GameState& state() const { return controller->state(); }

  test::TempDir documents;
  test::TempDir bundle;
  std::shared_ptr<MemoryDebugLog> log = std::make_shared<MemoryDebugLog>();
  std::shared_ptr<test::ScriptedRandom> random = std::make_shared<test::ScriptedRandom>();
  Environment environment;
  std::unique_ptr<GameController> controller;
  std::vector<GameState> published;
};

TEST_F(GameControllerTest, FreshStartSeedsWealthInventoryAndFullHealth) {
  start();
  const GameState& s = state();
  EXPECT_EQ(s.currentNodeId, "gate");
  EXPECT_EQ(s.currentRoomName, "Gate");
  EXPECT_EQ(s.resolvedDescription, "You stand at the gate.");
  EXPECT_EQ(s.illustrationAsset,
            (documents / "Tavrune/campaigns/crypt/chapter_01/gate.jpg").string());
  EXPECT_EQ(s.moves, 0);
  EXPECT_EQ(s.playerState->wealth, 10);
  EXPECT_EQ(s.playerState->protagonist.health.current, 12);
  ASSERT_EQ(s.playerState->inventory.size(), 2u);
  const auto& lamp = s.playerState->inventory[0];
  EXPECT_EQ(lamp.name, "OLD LAMP");
  EXPECT_EQ(lamp.category, "Gear");
  // Not in the catalogue: weight 0.0 at first, which the item-picture pass fills with 1.0.
  EXPECT_DOUBLE_EQ(lamp.weight, 1.0);
  const auto& rope = s.playerState->inventory[1];
  EXPECT_EQ(rope.name, "Rope");
  EXPECT_EQ(rope.qty, 2);
  EXPECT_EQ(rope.category, "gear");

  const auto saved = savedHero();
  const auto* progress = saved.campaignProgress.find("crypt");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->currentChapter, "chapter_01");
  EXPECT_EQ(progress->currentNodeId, "gate");
  EXPECT_EQ(progress->currencySymbol, "g");
  EXPECT_EQ(sessionFile(), R"({"last_character":"Ann","last_campaign_id":"crypt"})");
}

TEST_F(GameControllerTest, MoveRaisesMovesPublishesNodeAndSaves) {
  start();
  const auto before = published.size();
  EXPECT_FALSE(controller->makeChoice(choice("enter")).has_value());
  EXPECT_EQ(published.size(), before + 2);  // the turn, then the save's character update
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().moves, 1);
  EXPECT_EQ(state().score, 50);
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "hall"}));
  // An empty illustration shows the campaign cover rather than falling back.
  EXPECT_EQ(state().illustrationAsset, (documents / "Tavrune/campaigns/crypt/cover.jpg").string());
  const auto progress = *savedHero().campaignProgress.find("crypt");
  EXPECT_EQ(progress.currentNodeId, "hall");
  EXPECT_EQ(progress.moves, 1);
  EXPECT_EQ(progress.score, 50);
  EXPECT_EQ(progress.lastLocationName, "Hall");
  EXPECT_TRUE(*progress.flags.find("entered"));
  // An earlier published state keeps its own copy of the visited set.
  EXPECT_EQ(published[before - 1].visitedNodeIds->size(), 1u);
}

TEST_F(GameControllerTest, RollPublishesOutcomeThatLaterMovesKeep) {
  start();
  random->push(9);  // 9 + 2 (dex 14) + 1 (stealth) = 12: a tie succeeds
  const auto outcome = controller->makeChoice(choice("sneak"));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (RollOutcome{9, 2, 1, 12, true}));
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().lastRollOutcome, outcome);
  bool sawRolling = false;
  for (const auto& s : published) sawRolling = sawRolling || s.isRolling;
  EXPECT_TRUE(sawRolling);
  EXPECT_FALSE(state().isRolling);
  controller->makeChoice(choice("back"));
  EXPECT_EQ(state().lastRollOutcome, outcome);
  EXPECT_EQ(state().moves, 2);
}

TEST_F(GameControllerTest, DeathOffersOnlyRestartWhichRestoresTheChapterStart) {
  start();
  controller->makeChoice(choice("trap"));
  EXPECT_EQ(state().playerState->protagonist.health.current, 0);
  EXPECT_EQ(state().resolvedDescription,
            "A pit.\n\n**YOU HAVE DIED.** Your health has dropped to 0.");
  ASSERT_EQ(state().availableChoices->size(), 1u);
  ASSERT_EQ(state().allCurrentChoices->size(), 1u);
  const Choice restart = state().availableChoices->front();
  EXPECT_EQ(restart.id, "restart_chapter");
  EXPECT_EQ(restart.text, "Restart Chapter");
  EXPECT_EQ(restart.type, "restart");
  // The background picture shows when there is no illustration key at all.
  EXPECT_EQ(state().illustrationAsset,
            (documents / "Tavrune/campaigns/crypt/chapter_01/pit.jpg").string());

  controller->makeChoice(restart);
  EXPECT_EQ(state().currentNodeId, "gate");
  EXPECT_EQ(state().moves, 0);
  EXPECT_EQ(state().score, 0);
  EXPECT_EQ(state().playerState->protagonist.health.current, 12);
  EXPECT_EQ(state().playerState->wealth, 10);
  EXPECT_TRUE(state().playerState->flags.empty());
  ASSERT_EQ(state().playerState->inventory.size(), 2u);
  EXPECT_EQ(state().playerState->inventory[1].name, "ROPE");
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate"}));
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentHp, 12);
}

TEST_F(GameControllerTest, FailedTurnsLeaveTheGameAsItWasAndSaveNothing) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("back"));
  const std::string savedBefore = test::readFile(documents / "Tavrune/characters/ann.json");
  const GameState before = state();
  for (const char* id : {"broken", "void"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(controller->makeChoice(choice(id)).has_value());
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_EQ(state().currentNodeId, "gate");
    EXPECT_EQ(state().moves, before.moves);
    EXPECT_EQ(state().playerState->wealth, 10);
    EXPECT_EQ(controller->engine()->currentNodeId(), "gate");
    EXPECT_EQ(controller->engine()->visitedNodes().size(), 2u);
    EXPECT_EQ(test::readFile(documents / "Tavrune/characters/ann.json"), savedBefore);
  }
  EXPECT_NE(controller->lastError()->find("StoryNode nowhere not found inside story campaign."),
            std::string::npos);
  // The game goes on from the last good node.
  controller->makeChoice(choice("enter"));
  EXPECT_FALSE(controller->lastError().has_value());
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().moves, before.moves + 1);
}

TEST_F(GameControllerTest, ChapterAdvanceStartsTheNextChapterCarryingThePlayer) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("descend"));
  EXPECT_EQ(state().activeChapter->id, "two");
  EXPECT_EQ(state().currentNodeId, "deep");
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"deep"}));
  EXPECT_EQ(state().moves, 0);
  EXPECT_EQ(state().playerState->wealth, 15);
  EXPECT_TRUE(*state().playerState->flags.find("entered"));
  EXPECT_EQ(state().playerState->inventory.size(), 2u);
  const auto progress = *savedHero().campaignProgress.find("crypt");
  EXPECT_EQ(progress.currentChapter, "chapter_02");
  EXPECT_EQ(progress.currentNodeId, "deep");
  EXPECT_EQ(progress.wealth, 15);

  // In the last chapter an advance has nowhere to go: the engine treats it as a
  // roll without a check, which fails and changes nothing.
  controller->makeChoice(choice("further"));
  EXPECT_TRUE(controller->lastError().has_value());
  EXPECT_EQ(state().currentNodeId, "deep");
}

TEST_F(GameControllerTest, CompletionIsLoggedOnceFirstAndNotResumed) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("descend"));
  controller->makeChoice(choice("escape"));
  const auto& log = state().playerState->protagonist.completionLogs;
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].campaignId, "crypt");
  EXPECT_EQ(log[0].campaignTitle, "The Crypt");
  EXPECT_EQ(log[0].moves, 1);
  EXPECT_EQ(log[0].score, 100);
  EXPECT_EQ(log[0].wealth, 15);
  EXPECT_EQ(log[0].currencySymbol, "g");
  controller->exitToMenu();
  EXPECT_FALSE(state().isInGame);
  EXPECT_EQ(state().playerState->protagonist.completionLogs.size(), 1u);
  auto saved = savedHero();
  EXPECT_TRUE(saved.campaignProgress.find("crypt")->isCompleted);
  ASSERT_EQ(saved.completionLogs.size(), 1u);

  // A completed campaign starts afresh; the log keeps the finished run once.
  const auto manifest = campaign();
  controller->startCampaignWithCharacter(manifest, manifest.chapters[0], saved);
  EXPECT_EQ(state().activeChapter->id, "one");
  EXPECT_EQ(state().currentNodeId, "gate");
  saved = savedHero();
  EXPECT_FALSE(saved.campaignProgress.find("crypt")->isCompleted);
  EXPECT_EQ(saved.completionLogs.size(), 1u);
}

TEST_F(GameControllerTest, ResumeRestoresChapterNodeMovesAndPlayer) {
  // Resume mid-way through chapter one from a record kept under an older key, the title.
  auto stored = hero();
  const auto progress = CampaignProgressRecord::fromJson(parseObject(R"({
      "current_chapter": "chapter_01", "current_node_id": "pit", "visited_node_ids": ["gate", "pit"],
      "wealth": 3, "current_hp": 0, "moves": 7, "inventory": [{"id": "gem", "name": "Gem"}],
      "flags": {"a": true, "b": true, "c": false}})"));
  stored.campaignProgress.insertOrAssign("The Crypt", progress);
  test::writeFile(documents / "Tavrune/characters/ann.json", json::serialize(stored.toJson()));
  const auto manifest = campaign();
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  ASSERT_FALSE(controller->lastError().has_value());
  EXPECT_EQ(state().activeChapter->id, "one");
  EXPECT_EQ(state().currentNodeId, "pit");
  EXPECT_EQ(state().moves, 7);
  EXPECT_EQ(state().score, 100);
  EXPECT_EQ(state().playerState->wealth, 3);
  EXPECT_EQ(state().playerState->protagonist.health.current,
            8);  // saved hp 0: the hero's current health
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "pit"}));
  const auto saved = savedHero();
  EXPECT_NE(saved.campaignProgress.find("The Crypt"), nullptr);
  EXPECT_NE(saved.campaignProgress.find("crypt"), nullptr);
}

TEST_F(GameControllerTest, StartFailuresKeepAReadableErrorAndNeverThrow) {
  const auto manifest = campaign();
  test::writeFile(documents / "Tavrune/campaigns/crypt/chapter_02/story.json",
                  R"({"starting_node": "x", "nodes": {}})");
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  ASSERT_TRUE(controller->lastError().has_value());
  EXPECT_EQ(*controller->lastError(),
            "This chapter could not be opened: StoryNode x not found inside story campaign.");
  EXPECT_TRUE(state().isInGame);

  test::writeFile(documents / "Tavrune/campaigns/crypt/chapter_02/story.json", "{ nope");
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  EXPECT_TRUE(controller->lastError().has_value());
  const auto lines = log->lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("[GameController] Error in startCampaignWithCharacter: "))
      << lines.back();

  std::filesystem::remove(documents / "Tavrune/campaigns/crypt/chapter_02/story.json");
  log->clear();
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  std::vector<std::string> controllerLines;
  for (const auto& line : log->lines()) {
    if (line.starts_with("[GameController]")) controllerLines.push_back(line);
  }
  EXPECT_EQ(
      controllerLines,
      (std::vector<std::string>{"[GameController] Could not find story content for chapter Two"}));
}

TEST_F(GameControllerTest, AutoResumeFallsBackToFirstCampaignAndCharacter) {
  controller->autoResumeLastSession();  // no session file: nothing happens
  EXPECT_FALSE(state().isInGame);
  test::writeFile(documents / "Tavrune/characters/ann.json", kHero);
  test::writeFile(documents / "last_session.json",
                  R"({"last_character":"Nobody","last_campaign_id":"gone"})");
  controller->autoResumeLastSession();
  EXPECT_TRUE(state().isInGame);
  EXPECT_EQ(state().activeCampaign->id, "crypt");
  EXPECT_EQ(state().playerState->protagonist.name, "Ann");
  EXPECT_EQ(sessionFile(), R"({"last_character":"Ann","last_campaign_id":"crypt"})");
}

TEST_F(GameControllerTest, LostSessionAndMissingCampaignsStartNothing) {
  test::writeFile(documents / "last_session.json",
                  R"({"last_character": 3, "last_campaign_id": "crypt"})");
  controller->autoResumeLastSession();
  EXPECT_FALSE(state().isInGame);
  std::filesystem::remove_all(documents / "Tavrune/campaigns");
  test::writeFile(documents / "last_session.json",
                  R"({"last_character":"Ann","last_campaign_id":"crypt"})");
  controller->autoResumeLastSession();
  EXPECT_FALSE(state().isInGame);
}

}  // namespace
}  // namespace tavrune
