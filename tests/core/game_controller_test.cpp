/*
 * Drives a GameController through starts, turns, chapter advances, restarts, resumes and exits,
 * and compares the state it publishes with the files it leaves in a temporary documents folder.
 * The base fixture installs a campaign there and builds the controller; a test then calls start(),
 * looks up a choice by id in the current state and passes it to makeChoice(). Failures are
 * provoked by changing files between those steps. In the base fixture a save is on disk when the
 * call returns. BackgroundSaveTest rebuilds the controller with a SaveWriter, so its tests must
 * let the writer go idle before they read files directly.
 */
#include "state/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "support/scripted_random.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

// Health 8 of 12 lets a test tell a refilled hero (12) from one whose health was carried over (8).
// Dexterity 14 adds 2 and stealth adds 1 to the "sneak" roll, so a die of 9 makes 12.
constexpr const char* kHero = R"({"name": "Ann", "health": {"current": 8, "max": 12},
  "attributes": {"dexterity": 14}, "skills": {"stealth": 1}})";

// The temporary folders are declared before the controller, so they are destroyed after it and its
// files stay in place for as long as it lives.
class GameControllerTest : public ::testing::Test {
 protected:
  GameControllerTest() {
    // The fixture campaign (two chapters) installed as a downloaded campaign.
    std::filesystem::create_directories(documents / "Tavrune/campaigns");
    std::filesystem::copy(test::dataDir() / "campaigns/crypt",
                          documents / "Tavrune/campaigns/crypt",
                          std::filesystem::copy_options::recursive);
    // The environment is filled in before the controller is built from it. BackgroundSaveTest,
    // which adds a writer later, therefore has to build a new controller.
    environment.documentsDir = documents.path();
    environment.assets = std::make_shared<AssetBundle>(bundle.path());
    environment.log = log;
    environment.random = random;
    controller = std::make_unique<GameController>(environment);
    // Keeps a copy of each state the listener receives, so that a test can count publications and
    // look back at states that have since been replaced.
    controller->setListener([this](const GameState& state) { published.push_back(state); });
  }

  // Parses the installed campaign.json anew at each call, so it shows edits made on disk before
  // the call. It needs the campaign to be installed; after uninstallCampaign() a test has to take
  // the manifest from the state instead.
  CampaignManifest campaign() const {
    const auto folder = documents / "Tavrune/campaigns/crypt";
    return CampaignManifest::fromJson(parseObject(test::readFile(folder / "campaign.json")),
                                      test::pathText(folder), false);
  }
  // Built from kHero each time, so it carries no progress. Where a saved game is continued with
  // this hero, the progress came from the character file.
  Protagonist hero() const { return Protagonist::fromJson(parseObject(kHero)); }

  // Asks for the first chapter, but a record in the character file takes precedence: called a
  // second time in one test, this resumes the saved game. The fatal assertions return from start()
  // only, so a test goes on after a failed start.
  void start() {
    const auto manifest = campaign();
    controller->startCampaignWithCharacter(manifest, manifest.chapters[0], hero());
    // The message after << is evaluated only when the assertion fails, which is when lastError()
    // holds a value, so the dereference is sound. The same pattern is used throughout.
    ASSERT_FALSE(controller->lastError().has_value()) << *controller->lastError();
    ASSERT_TRUE(controller->state().isInGame);
  }

  // Searches allCurrentChoices rather than availableChoices. The reference points into the current
  // state's list, so a choice must be looked up again after each turn or copied first.
  const Choice& choice(std::string_view id) const {
    for (const auto& candidate : *controller->state().allCurrentChoices) {
      if (candidate.id == id) return candidate;
    }
    // There is no choice to return a reference to, so the test ends here with the id in the
    // message. It mostly means that an earlier turn did not arrive at the expected node.
    throw std::runtime_error("no choice " + std::string(id));
  }

  // Reads the file itself and not through CharacterStorageService, so it shows what is on disk at
  // this moment, even while a writer still holds newer saves.
  Protagonist savedHero() const {
    return Protagonist::fromJson(
        parseObject(test::readFile(documents / "Tavrune/characters/ann.json")));
  }
  std::string sessionFile() const { return test::readFile(documents / "last_session.json"); }

  const GameState& state() const { return controller->state(); }

  test::TempDir documents;
  test::TempDir bundle;
  // The log and the random source are shared with the environment, so a test can read lines and
  // push rolls after the controller has been built.
  std::shared_ptr<MemoryDebugLog> log = std::make_shared<MemoryDebugLog>();
  std::shared_ptr<test::ScriptedRandom> random = std::make_shared<test::ScriptedRandom>();
  Environment environment;
  std::unique_ptr<GameController> controller;
  std::vector<GameState> published;
};

// Only the folder "ann" is replaced. The character file ann.json beside it stays readable, so a
// test can still compare its contents before and after a failed save.
void blockItemFolder(const std::filesystem::path& documents) {
  // The character's item-picture folder is a file: every save that copies an
  // item picture fails.
  std::filesystem::remove_all(documents / "Tavrune/characters/ann");
  test::writeFile(documents / "Tavrune/characters/ann", "not a folder");
}
// The manifest still lists the chapter; only its story document is gone. That sets this case apart
// from emptyNextChapter(), where the document is present and parses.
void removeNextChapter(const std::filesystem::path& documents) {
  std::filesystem::remove(documents / "Tavrune/campaigns/crypt/chapter_02/story.json");
}
// Valid JSON with no node to enter, which must give the "no nodes" message and not the one for a
// missing document.
void emptyNextChapter(const std::filesystem::path& documents) {
  test::writeFile(documents / "Tavrune/campaigns/crypt/chapter_02/story.json", R"({"nodes": {}})");
}
// The character files lie in a sibling folder and survive, so a game in play still has somewhere
// to save.
void uninstallCampaign(const std::filesystem::path& documents) {
  std::filesystem::remove_all(documents / "Tavrune/campaigns/crypt");
}
// Leaves the nodes alone and points starting_node at one that does not exist. It has to run before
// the story is loaded, because a game in play works from the story in memory.
void dropStartingNode(const std::filesystem::path& documents) {
  const auto file = documents / "Tavrune/campaigns/crypt/chapter_01/story.json";
  auto story = parseObject(test::readFile(file));
  story["starting_node"] = "gone";
  test::writeFile(file, json::serialize(story));
}

TEST_F(GameControllerTest, FreshStartSeedsWealthInventoryAndFullHealth) {
  start();
  const GameState& s = state();
  EXPECT_EQ(s.currentNodeId, "gate");
  EXPECT_EQ(s.currentRoomName, "Gate");
  EXPECT_EQ(s.resolvedDescription, "You stand at the gate.");
  EXPECT_EQ(s.illustrationAsset,
            test::pathText(documents / "Tavrune/campaigns/crypt/chapter_01/gate.jpg"));
  EXPECT_EQ(s.moves, 0);
  EXPECT_EQ(s.playerState->wealth, 10);
  // The hero arrives with 8 of 12; a fresh start fills the health up.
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
  // Compared as raw text, so the order of the keys and the absence of spaces are part of what is
  // checked.
  EXPECT_EQ(sessionFile(), R"({"last_character":"Ann","last_campaign_id":"crypt"})");
}

TEST_F(GameControllerTest, MoveRaisesMovesPublishesNodeAndSaves) {
  start();
  // Taken after start(), so the publications of the start itself do not count. The last state
  // before the move is then published[before - 1].
  const auto before = published.size();
  EXPECT_FALSE(controller->makeChoice(choice("enter")).has_value());
  EXPECT_EQ(published.size(), before + 2);  // the turn, then the save's character update
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().moves, 1);
  // One true flag, "entered", is worth 50.
  EXPECT_EQ(state().score, 50);
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "hall"}));
  // An empty illustration shows the campaign cover rather than falling back.
  EXPECT_EQ(state().illustrationAsset,
            test::pathText(documents / "Tavrune/campaigns/crypt/cover.jpg"));
  const auto progress = *savedHero().campaignProgress.find("crypt");
  EXPECT_EQ(progress.currentNodeId, "hall");
  EXPECT_EQ(progress.moves, 1);
  EXPECT_EQ(progress.score, 50);
  EXPECT_EQ(progress.lastLocationName, "Hall");
  EXPECT_TRUE(*progress.flags.find("entered"));
  // An earlier published state keeps its own copy of the visited set.
  EXPECT_EQ(published[before - 1].visitedNodeIds->size(), 1u);
}

// The roll is pushed before the choice is made, since makeChoice() takes the die while it runs. A
// roll counts as a move like any other, so sneaking in and going back makes 2.
TEST_F(GameControllerTest, RollPublishesOutcomeThatLaterMovesKeep) {
  start();
  random->push(9);  // 9 + 2 (dex 14) + 1 (stealth) = 12: a tie succeeds
  const auto outcome = controller->makeChoice(choice("sneak"));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (RollOutcome{9, 2, 1, 12, true}));
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().lastRollOutcome, outcome);
  // Rolling is a passing state that is over when makeChoice() returns; only the states collected
  // by the listener can show it.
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
  // Both lists must shrink to the restart. A display that also shows unavailable choices would
  // otherwise still offer the dead hero a way on.
  ASSERT_EQ(state().availableChoices->size(), 1u);
  ASSERT_EQ(state().allCurrentChoices->size(), 1u);
  // Copied out of the state, because the turn made with it replaces the list.
  const Choice restart = state().availableChoices->front();
  EXPECT_EQ(restart.id, "restart_chapter");
  EXPECT_EQ(restart.text, "Restart Chapter");
  EXPECT_EQ(restart.type, "restart");
  // The background picture shows when there is no illustration key at all.
  EXPECT_EQ(state().illustrationAsset,
            test::pathText(documents / "Tavrune/campaigns/crypt/chapter_01/pit.jpg"));

  // The restart goes through makeChoice() like any turn, yet it sets moves, score, flags, wealth,
  // health and visited nodes back to the chapter's start instead of adding to them.
  controller->makeChoice(restart);
  EXPECT_EQ(state().currentNodeId, "gate");
  EXPECT_EQ(state().moves, 0);
  EXPECT_EQ(state().score, 0);
  EXPECT_EQ(state().playerState->protagonist.health.current, 12);
  EXPECT_EQ(state().playerState->wealth, 10);
  EXPECT_TRUE(state().playerState->flags.empty());
  ASSERT_EQ(state().playerState->inventory.size(), 2u);
  // The restart names the item ROPE where the fresh start showed Rope, so the two ways of filling
  // the inventory do not give identical items.
  EXPECT_EQ(state().playerState->inventory[1].name, "ROPE");
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate"}));
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentHp, 12);
}

// Two good turns come first, so that there are 2 moves and 2 visited nodes to lose. A failed turn
// that reset the game, rather than undoing itself, would be noticed.
TEST_F(GameControllerTest, FailedTurnsLeaveTheGameAsItWasAndSaveNothing) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("back"));
  const std::string savedBefore = test::readFile(documents / "Tavrune/characters/ann.json");
  // A full copy, since state() returns a reference that later turns change.
  const GameState before = state();
  for (const char* id : {"broken", "void"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(controller->makeChoice(choice(id)).has_value());
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_EQ(state().currentNodeId, "gate");
    EXPECT_EQ(state().moves, before.moves);
    EXPECT_EQ(state().playerState->wealth, 10);
    // The engine keeps its own position and visited nodes next to the published state. Both must
    // be put back, or the next turn would start from a node the player does not see.
    EXPECT_EQ(controller->engine()->currentNodeId(), "gate");
    EXPECT_EQ(controller->engine()->visitedNodes().size(), 2u);
    EXPECT_EQ(test::readFile(documents / "Tavrune/characters/ann.json"), savedBefore);
  }
  // This is the error of "void", the last choice of the loop, which leads to a node that does not
  // exist.
  EXPECT_NE(controller->lastError()->find("StoryNode nowhere not found inside story campaign."),
            std::string::npos);
  // The game goes on from the last good node.
  controller->makeChoice(choice("enter"));
  // A good turn clears the error left by the failed one.
  EXPECT_FALSE(controller->lastError().has_value());
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().moves, before.moves + 1);
}

TEST_F(GameControllerTest, ChapterAdvanceStartsTheNextChapterCarryingThePlayer) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("descend"));
  // The chapter's id is "two", while the saved record below names it "chapter_02"; the two are not
  // interchangeable.
  EXPECT_EQ(state().activeChapter->id, "two");
  EXPECT_EQ(state().currentNodeId, "deep");
  // Visited nodes and moves belong to one chapter and start again, while wealth, flags and
  // inventory go along with the player.
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"deep"}));
  EXPECT_EQ(state().moves, 0);
  // The hall is reached with 10; the other 5 come with the descent and must be counted before the
  // player is handed to the next chapter.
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

// The log entry is made when the campaign is completed, not when the player leaves: it is checked
// before exitToMenu(), and the save made on leaving must not add a second one.
TEST_F(GameControllerTest, CompletionIsLoggedOnceFirstAndNotResumed) {
  start();
  controller->makeChoice(choice("enter"));
  controller->makeChoice(choice("descend"));
  controller->makeChoice(choice("escape"));
  const auto& log = state().playerState->protagonist.completionLogs;
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].campaignId, "crypt");
  EXPECT_EQ(log[0].campaignTitle, "The Crypt");
  // The advance set the count back to 0, so only the escape is counted, not the two turns of the
  // first chapter.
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
  // The hero passed in already carries the finished record and its log entry. The record must be
  // replaced by a new run, the entry kept and not repeated.
  controller->startCampaignWithCharacter(manifest, manifest.chapters[0], saved);
  EXPECT_EQ(state().activeChapter->id, "one");
  EXPECT_EQ(state().currentNodeId, "gate");
  saved = savedHero();
  EXPECT_FALSE(saved.campaignProgress.find("crypt")->isCompleted);
  EXPECT_EQ(saved.completionLogs.size(), 1u);
}

// The record in the character file decides what is played. It is found under the campaign's title
// here, although the id is the key that new saves use.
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
  // The call names chapter two and a hero without progress; the game still opens in chapter one
  // with the wealth and moves from the file.
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  ASSERT_FALSE(controller->lastError().has_value());
  EXPECT_EQ(state().activeChapter->id, "one");
  EXPECT_EQ(state().currentNodeId, "pit");
  EXPECT_EQ(state().moves, 7);
  // Flags a and b are true and give 50 each; c is stored as false and gives nothing.
  EXPECT_EQ(state().score, 100);
  EXPECT_EQ(state().playerState->wealth, 3);
  EXPECT_EQ(state().playerState->protagonist.health.current,
            8);  // saved hp 0: the hero's current health
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "pit"}));
  const auto saved = savedHero();
  // The old record stays under the title and the new one is added under the id, so later lookups
  // by id find it.
  EXPECT_NE(saved.campaignProgress.find("The Crypt"), nullptr);
  EXPECT_NE(saved.campaignProgress.find("crypt"), nullptr);
}

// The saved record names "cellar", which the story does not contain, so the position is given up.
// Wealth, health, flags, inventory and moves are kept.
TEST_F(GameControllerTest, ResumeAfterTheSavedNodeWasRemovedStartsTheChapterWithTheSavedPlayer) {
  // An update removed the saved node "pit"; in the second case the chapter's
  // starting node too, so play goes on from the first node.
  for (const bool startingNodeGone : {false, true}) {
    SCOPED_TRACE(startingNodeGone);
    auto stored = hero();
    stored.campaignProgress.insertOrAssign("crypt",
                                           CampaignProgressRecord::fromJson(parseObject(R"({
        "current_chapter": "chapter_01", "current_node_id": "cellar",
        "visited_node_ids": ["gate", "cellar"], "wealth": 3, "current_hp": 5, "moves": 7,
        "inventory": [{"id": "gem", "name": "Gem"}], "flags": {"entered": true}})")));
    // Written again in each pass, because the first pass has saved its own progress at "gate" over
    // the record.
    test::writeFile(documents / "Tavrune/characters/ann.json", json::serialize(stored.toJson()));
    // With starting_node pointing at nothing, the first node of the document is used. That is
    // "gate" as well, so both passes expect the same result.
    if (startingNodeGone) dropStartingNode(documents.path());
    log->clear();

    const auto manifest = campaign();
    controller->startCampaignWithCharacter(manifest, manifest.chapters[0], hero());
    ASSERT_FALSE(controller->lastError().has_value()) << *controller->lastError();
    EXPECT_TRUE(state().isInGame);
    EXPECT_EQ(state().currentNodeId, "gate");
    // Only the visited nodes begin again, at the node where play resumes; the 7 moves beside them
    // are kept.
    EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate"}));
    EXPECT_EQ(state().moves, 7);
    EXPECT_EQ(state().playerState->wealth, 3);
    EXPECT_EQ(state().playerState->protagonist.health.current, 5);
    EXPECT_TRUE(*state().playerState->flags.find("entered"));
    ASSERT_EQ(state().playerState->inventory.size(), 1u);
    EXPECT_EQ(state().playerState->inventory[0].id, "gem");
    // Other parts write to the same log, so the lines are filtered by prefix before they are
    // compared as a whole.
    std::vector<std::string> controllerLines;
    for (const auto& line : log->lines()) {
      if (line.starts_with("[GameController]")) controllerLines.push_back(line);
    }
    EXPECT_EQ(controllerLines,
              (std::vector<std::string>{"[GameController] Saved node cellar is not in chapter One; "
                                        "resuming at gate"}));
    EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentNodeId, "gate");
    // One more turn shows that the engine stands at "gate" too, and not only the published state.
    controller->makeChoice(choice("enter"));
    EXPECT_EQ(state().currentNodeId, "hall");
  }
}

// Reaching the completed state early must not end the campaign: the run is logged at that moment,
// and the player can still advance and later resume in chapter two.
TEST_F(GameControllerTest, CompletionBeforeAnAdvanceIsLoggedOnceAndTheNextChapterResumes) {
  start();
  controller->makeChoice(choice("won"));  // "completed" is true in the first chapter
  controller->makeChoice(choice("descend"));
  controller->makeChoice(choice("escape"));
  controller->exitToMenu();
  EXPECT_EQ(state().playerState->protagonist.completionLogs.size(), 1u);
  auto saved = savedHero();
  ASSERT_EQ(saved.completionLogs.size(), 1u);
  EXPECT_EQ(saved.completionLogs[0].moves, 1);  // logged when it happened, in the first chapter
  const auto& progress = *saved.campaignProgress.find("crypt");
  EXPECT_FALSE(progress.isCompleted);
  EXPECT_EQ(progress.currentChapter, "chapter_02");

  // A later start goes on in the chapter being played, and logs nothing new.
  GameController again(environment);
  const auto manifest = campaign();
  again.startCampaignWithCharacter(manifest, manifest.chapters[0], saved);
  EXPECT_EQ(again.state().activeChapter->id, "two");
  EXPECT_EQ(again.state().currentNodeId, "out");
  again.exitToMenu();
  EXPECT_EQ(savedHero().completionLogs.size(), 1u);
}

TEST_F(GameControllerTest, StartFailuresKeepAReadableErrorAndNeverThrow) {
  const auto manifest = campaign();
  // A story without nodes has nothing to play: nothing is stored or shown.
  test::writeFile(documents / "Tavrune/campaigns/crypt/chapter_02/story.json",
                  R"({"starting_node": "x", "nodes": {}})");
  // The story is examined before anything is stored, so this failure leaves no character file, no
  // engine and no game.
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  ASSERT_TRUE(controller->lastError().has_value());
  EXPECT_EQ(*controller->lastError(), "This chapter could not be opened: The story has no nodes.");
  EXPECT_FALSE(state().isInGame);
  EXPECT_EQ(controller->engine(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(documents / "Tavrune/characters/ann.json"));

  // Text that is not JSON fails while it is being parsed. The exception must end inside the
  // controller, as a log line and a lastError().
  test::writeFile(documents / "Tavrune/campaigns/crypt/chapter_02/story.json", "{ nope");
  controller->startCampaignWithCharacter(manifest, manifest.chapters[1], hero());
  EXPECT_TRUE(controller->lastError().has_value());
  const auto lines = log->lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("[GameController] Error in startCampaignWithCharacter: "))
      << lines.back();

  std::filesystem::remove(documents / "Tavrune/campaigns/crypt/chapter_02/story.json");
  // Drops the lines of the two earlier failures, so that the comparison below sees this start
  // alone.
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
  // Neither name matches anything, so the first installed campaign and the first saved character
  // are taken. The session file is then rewritten with what was really started.
  test::writeFile(documents / "last_session.json",
                  R"({"last_character":"Nobody","last_campaign_id":"gone"})");
  controller->autoResumeLastSession();
  EXPECT_TRUE(state().isInGame);
  EXPECT_EQ(state().activeCampaign->id, "crypt");
  EXPECT_EQ(state().playerState->protagonist.name, "Ann");
  EXPECT_EQ(sessionFile(), R"({"last_character":"Ann","last_campaign_id":"crypt"})");
}

TEST_F(GameControllerTest, LostSessionAndMissingCampaignsStartNothing) {
  // A number stands where the character's name belongs. The call must take this quietly, without
  // throwing and without starting a game.
  test::writeFile(documents / "last_session.json",
                  R"({"last_character": 3, "last_campaign_id": "crypt"})");
  controller->autoResumeLastSession();
  EXPECT_FALSE(state().isInGame);
  // This time the session file is well formed, but no campaign is installed that could be started
  // or fallen back to.
  std::filesystem::remove_all(documents / "Tavrune/campaigns");
  test::writeFile(documents / "last_session.json",
                  R"({"last_character":"Ann","last_campaign_id":"crypt"})");
  controller->autoResumeLastSession();
  EXPECT_FALSE(state().isInGame);
}

// What breaks before the choice, and what the game shows after it.
struct FailedChoiceCase {
  const char* name;
  std::vector<std::string> before;  // choices made after the start
  // Receives the root of the documents folder, so that one signature fits changes to the campaign
  // and to the character.
  void (*breakIt)(const std::filesystem::path& documents);
  // True for a change that must already be there when the story is loaded; otherwise it is made
  // after the choices in "before".
  bool breakBeforeStart;
  const char* choice;
  const char* error;  // the start of lastError, or "" for none
  // The chapter's id, such as "one", not the name of its folder.
  const char* chapter;
  const char* node;
  // Moves and wealth right after the choice under test, before "then" is played.
  std::int64_t moves;
  std::int64_t wealth;
  const char* then;  // a choice that plays on afterwards

  // GoogleTest finds this function through the argument's type and prints the case's name instead
  // of the bytes of the struct.
  friend void PrintTo(const FailedChoiceCase& c, std::ostream* out) { *out << c.name; }
};

// The first base brings the fixture with its folders and controller, the second adds GetParam().
class FailedChoiceTest : public GameControllerTest,
                         public ::testing::WithParamInterface<FailedChoiceCase> {};

TEST_P(FailedChoiceTest, NeverThrowsAndLeavesAPlayableGame) {
  const FailedChoiceCase& c = GetParam();
  if (c.breakBeforeStart) c.breakIt(documents.path());
  start();
  for (const auto& id : c.before) controller->makeChoice(choice(id));
  ASSERT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  if (!c.breakBeforeStart) c.breakIt(documents.path());
  // Read after the change has been made. None of the changes touches ann.json, so this is the file
  // as the last good save left it.
  const std::string savedBefore = test::readFile(documents / "Tavrune/characters/ann.json");

  Choice chosen;
  // A living hero is not offered a restart, so choice() would throw. The choice is built by hand
  // from its id and type.
  if (std::string_view(c.choice) == "restart_chapter") {
    chosen.id = "restart_chapter";
    chosen.type = "restart";
  } else {
    chosen = choice(c.choice);
  }
  const auto outcome = controller->makeChoice(chosen);

  EXPECT_FALSE(outcome.has_value());
  // An empty string stands for a case that must succeed, with no error left behind.
  if (*c.error == '\0') {
    EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  } else {
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_TRUE(controller->lastError()->starts_with(c.error)) << *controller->lastError();
  }
  EXPECT_TRUE(state().isInGame);
  EXPECT_EQ(state().activeChapter->id, c.chapter);
  EXPECT_EQ(state().currentNodeId, c.node);
  EXPECT_EQ(controller->engine()->currentNodeId(), c.node);
  EXPECT_EQ(state().moves, c.moves);
  EXPECT_EQ(state().playerState->wealth, c.wealth);
  // A case without an error has saved, so its file differs. The one case that ends in chapter two
  // is not compared either.
  if (*c.error != '\0' && std::string_view(c.chapter) == "one") {
    // A failed save writes nothing; a chapter that cannot be opened changes nothing.
    EXPECT_EQ(test::readFile(documents / "Tavrune/characters/ann.json"), savedBefore);
  }
  // The game plays on from where it stands.
  controller->makeChoice(choice(c.then));
  EXPECT_EQ(state().moves, c.moves + 1);
}

// Two kinds of failure end differently. When only the save fails, the turn stands in memory:
// MoveWhoseSaveFails is in the hall with 1 move. When the next chapter cannot be opened, the turn
// is undone: "descend" would bring wealth to 15, yet AdvanceIntoAMissingChapter stays in the hall
// with 10 and 1 move. AdvanceWhoseSaveFails has opened its chapter, so it shows 15 and 0 moves.
// The names become parts of the test names and must therefore be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedChoiceTest,
    ::testing::Values(
        FailedChoiceCase{"RestartWhoseSaveFails",
                         {"enter"},
                         blockItemFolder,
                         false,
                         "restart_chapter",
                         "Progress could not be saved: ",
                         "one",
                         "gate",
                         0,
                         10,
                         "enter"},
        FailedChoiceCase{"RestartWithoutItsStartingNodeUsesTheFirstNode",
                         {"enter", "back"},
                         dropStartingNode,
                         true,
                         "restart_chapter",
                         "",
                         "one",
                         "gate",
                         0,
                         10,
                         "enter"},
        FailedChoiceCase{"MoveWhoseSaveFails",
                         {},
                         blockItemFolder,
                         false,
                         "enter",
                         "Progress could not be saved: ",
                         "one",
                         "hall",
                         1,
                         10,
                         "back"},
        FailedChoiceCase{"AdvanceIntoAMissingChapter",
                         {"enter"},
                         removeNextChapter,
                         false,
                         "descend",
                         "The next chapter could not be opened: its story document is missing.",
                         "one",
                         "hall",
                         1,
                         10,
                         "back"},
        FailedChoiceCase{"AdvanceIntoAChapterWithoutNodes",
                         {"enter"},
                         emptyNextChapter,
                         false,
                         "descend",
                         "The next chapter could not be opened: The story has no nodes.",
                         "one",
                         "hall",
                         1,
                         10,
                         "back"},
        FailedChoiceCase{"AdvanceWhoseSaveFails",
                         {"enter"},
                         blockItemFolder,
                         false,
                         "descend",
                         "Progress could not be saved: ",
                         "two",
                         "deep",
                         0,
                         15,
                         "escape"},
        // The campaign uninstalled under the game: the chapter in play goes
        // on from memory and keeps saving; the next chapter cannot be opened.
        FailedChoiceCase{"MoveAfterTheCampaignWasUninstalled",
                         {},
                         uninstallCampaign,
                         false,
                         "enter",
                         "",
                         "one",
                         "hall",
                         1,
                         10,
                         "back"},
        FailedChoiceCase{"AdvanceAfterTheCampaignWasUninstalled",
                         {"enter"},
                         uninstallCampaign,
                         false,
                         "descend",
                         "The next chapter could not be opened: its story document is missing.",
                         "one",
                         "hall",
                         1,
                         10,
                         "back"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameControllerTest, LeavingWhenTheSaveFailsStillLeavesAndSaysWhy) {
  start();
  controller->makeChoice(choice("enter"));
  blockItemFolder(documents.path());
  // Leaving saves once more. That save fails, but it must not keep the player in the game; the
  // reason stays in lastError() after the exit.
  controller->exitToMenu();
  EXPECT_FALSE(state().isInGame);
  ASSERT_TRUE(controller->lastError().has_value());
  EXPECT_TRUE(controller->lastError()->starts_with("Progress could not be saved: "))
      << *controller->lastError();
  // Searching backwards from position 0 can match only at the very beginning, so this tests for a
  // prefix.
  EXPECT_EQ(log->lines().back().rfind("[GameController] Save failed: ", 0), 0u)
      << log->lines().back();
}

TEST_F(GameControllerTest, TheUninstalledCampaignsGameKeepsSavingAndLeaves) {
  start();
  uninstallCampaign(documents.path());
  controller->makeChoice(choice("enter"));
  // The reset has to work from the story in memory, as its file is gone. The move after it proves
  // that the restarted game can be played and saved.
  controller->resetGame();
  controller->makeChoice(choice("enter"));
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentNodeId, "hall");
  controller->exitToMenu();
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  EXPECT_FALSE(state().isInGame);
  // Starting it again says why it cannot.
  const auto manifest = state().activeCampaign;
  controller->startCampaignWithCharacter(*manifest, manifest->chapters[0], hero());
  EXPECT_FALSE(state().isInGame);
  ASSERT_TRUE(controller->lastError().has_value());
}

TEST_F(GameControllerTest, ACampaignReinstalledMidGamePlaysOnAndTheNextStartTakesTheNewVersion) {
  start();
  controller->makeChoice(choice("enter"));
  // The store's silent re-install: a new version whose first chapter no
  // longer has the node being played.
  const auto file = documents / "Tavrune/campaigns/crypt/chapter_01/story.json";
  auto story = parseObject(test::readFile(file));
  // Without "hall" the new version could not hold the player's present position, so the turn back
  // succeeds only if the old story is still the one in use.
  story["nodes"].as_object().erase("hall");
  // The changed text marks the new version and shows below which of the two is being played.
  story["nodes"].as_object()["gate"].as_object()["text"] = "The gate was rebuilt.";
  test::writeFile(file, json::serialize(story));

  controller->makeChoice(choice("back"));
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  EXPECT_EQ(state().currentNodeId, "gate");
  EXPECT_NE(state().resolvedDescription, "The gate was rebuilt.");
  controller->exitToMenu();

  // This start resumes the saved game: the position "gate" and the 2 moves come from the record,
  // the text from the newly installed story.
  start();
  EXPECT_EQ(state().currentNodeId, "gate");
  EXPECT_EQ(state().resolvedDescription, "The gate was rebuilt.");
  EXPECT_EQ(state().moves, 2);
}

// What another program leaves in place of the character file.
struct ChangedFileCase {
  const char* name;
  // Called with the path of the character file itself, in contrast to breakIt above, which is
  // given the documents folder.
  void (*change)(const std::filesystem::path& file);
  // A folder has no bytes to compare, so the test checks only that the entry kept is a folder.
  bool keptIsFolder;

  friend void PrintTo(const ChangedFileCase& c, std::ostream* out) { *out << c.name; }
};

class ChangedCharacterFileTest : public GameControllerTest,
                                 public ::testing::WithParamInterface<ChangedFileCase> {};

TEST_P(ChangedCharacterFileTest, TheFileFoundIsKeptAndThePlayerTold) {
  start();
  // This turn saves, so the controller has written the file itself before it is changed from
  // outside.
  controller->makeChoice(choice("enter"));
  const auto file = documents / "Tavrune/characters/ann.json";
  // The lambda is called on the spot: it makes the change first and then reads the result, so the
  // bytes are those that the next save will find.
  const auto foreignBytes = [&] {
    GetParam().change(file);
    return GetParam().keptIsFolder ? std::string() : test::readFile(file);
  }();

  // The save finds a file that is not its own, sets it aside under a new name and writes its
  // progress. The turn has succeeded, so lastError() holds a notice here and not a failure.
  controller->makeChoice(choice("back"));
  ASSERT_TRUE(controller->lastError().has_value());
  EXPECT_TRUE(controller->lastError()->starts_with(
      "The character file was changed by another program. That version was kept as "
      "ann.json.changed-"))
      << *controller->lastError();
  // This game's progress is in the file; what the other program left is beside it.
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->moves, 2);
  // The end of the name varies, so the folder is searched by prefix. Exactly one entry may match.
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with("ann.json.changed-"))
      kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  if (GetParam().keptIsFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(kept[0]));
  } else {
    EXPECT_EQ(test::readFile(kept[0]), foreignBytes);
  }
  // The roster still lists the hero once.
  EXPECT_EQ(CharacterStorageService(environment).loadSavedUserCharacters().size(), 1u);

  // The next turn finds its own file again: no message, nothing more kept.
  controller->makeChoice(choice("enter"));
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->moves, 3);
}

// The file found is kept whether it parses as a character, breaks off in the middle or is no file
// at all. The folder is the hardest of the three, since a file cannot simply be written over it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedCharacterFileTest,
    ::testing::Values(ChangedFileCase{"ReplacedByAnotherCharacterDocument",
                                      [](const std::filesystem::path& file) {
                                        test::writeFile(file, R"({"name": "Ann", "level": 7})");
                                      },
                                      false},
                      ChangedFileCase{"Damaged",
                                      [](const std::filesystem::path& file) {
                                        test::writeFile(file, "{\"name\": \"Ann\", \"lev");
                                      },
                                      false},
                      ChangedFileCase{"AFolderInItsPlace",
                                      [](const std::filesystem::path& file) {
                                        std::filesystem::remove(file);
                                        std::filesystem::create_directory(file);
                                      },
                                      true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameControllerTest, ACharactersFolderThatCannotBeWrittenIsReportedAtEveryTurn) {
  start();
  const auto folder = documents / "Tavrune/characters";
  const auto aside = documents / "characters-aside";
  // Renamed and not deleted, so that the character file can return unchanged later in the test.
  std::filesystem::rename(folder, aside);
  test::writeFile(folder, "a file where the folder was");

  // The second turn must report the failure again; an error shown once and then dropped would let
  // the player believe that saving works. Both turns still count in memory.
  for (const char* id : {"enter", "back"}) {
    controller->makeChoice(choice(id));
    ASSERT_TRUE(controller->lastError().has_value()) << id;
    EXPECT_TRUE(controller->lastError()->starts_with("Progress could not be saved: "))
        << *controller->lastError();
  }
  EXPECT_EQ(state().moves, 2);

  // The file has to go first, because a folder cannot be renamed onto an existing file.
  std::filesystem::remove(folder);
  std::filesystem::rename(aside, folder);
  controller->makeChoice(choice("enter"));
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  // A save writes the whole progress, so the 2 moves that could not be stored earlier are in the
  // file along with the third.
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->moves, 3);
}

// The chapter's story as the author edits it: the fixture's first chapter
// with edit applied to its document.
std::shared_ptr<const StoryCampaign> editedStory(const std::filesystem::path& documents,
                                                 const std::function<void(json::object&)>& edit) {
  auto story = parseObject(
      test::readFile(documents / "Tavrune/campaigns/crypt/chapter_01/story.json"));
  // The edit touches only the parsed copy. The installed file stays as it was, so each call begins
  // with the original chapter again.
  edit(story);
  return std::make_shared<const StoryCampaign>(StoryCampaign::fromText(json::serialize(story)));
}

TEST_F(GameControllerTest, ReplacedStoryKeepsThePlayerAndTheNodeOrGoesToTheEntry) {
  start();
  controller->makeChoice(choice("enter"));
  ASSERT_EQ(state().currentNodeId, "hall");
  const auto manifest = campaign();

  auto reworded = editedStory(documents.path(), [](json::object& story) {
    story["nodes"].as_object()["hall"].as_object()["text"] = "A long hall.";
  });
  // The node still exists, so the player stays there. Its text is taken from the new story, while
  // moves, score, wealth and visited nodes are untouched.
  EXPECT_EQ(controller->replaceStory(manifest, manifest.chapters[0], reworded),
            GameController::StoryReplacement::KeptNode);
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(state().resolvedDescription, "A long hall.");
  EXPECT_EQ(state().moves, 1);
  EXPECT_EQ(state().score, 50);
  EXPECT_EQ(state().playerState->wealth, 10);
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "hall"}));

  auto withoutHall = editedStory(documents.path(), [](json::object& story) {
    story["nodes"].as_object().erase("hall");
  });
  // The node played is gone, so the game moves to the chapter's entry and the visited nodes begin
  // again there. The move count and the flags stay.
  EXPECT_EQ(controller->replaceStory(manifest, manifest.chapters[0], withoutHall),
            GameController::StoryReplacement::NodeRemoved);
  EXPECT_EQ(state().currentNodeId, "gate");
  EXPECT_TRUE(*state().playerState->flags.find("entered"));
  EXPECT_EQ(state().moves, 1);
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate"}));
  // The new story is the one played on.
  EXPECT_EQ(state().story, withoutHall);
  controller->makeChoice(choice("trap"));
  EXPECT_EQ(state().currentNodeId, "pit");

  auto empty = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(R"({"nodes": {}})"));
  // Unlike a failed start, this one throws to its caller, and the game in play must remain as it
  // was.
  EXPECT_THROW(controller->replaceStory(manifest, manifest.chapters[0], empty), StoryStateError);
  EXPECT_EQ(state().currentNodeId, "pit");
}

TEST_F(GameControllerTest, GoToNodeAndSetFlagChangeOnlyWhatTheySay) {
  start();
  // A jump marks the node as visited without counting a move. The text is plain "A pit.", whereas
  // the "trap" choice ends there with the notice of death.
  EXPECT_TRUE(controller->goToNode("pit"));
  EXPECT_EQ(state().currentNodeId, "pit");
  EXPECT_EQ(state().resolvedDescription, "A pit.");
  EXPECT_EQ(state().moves, 0);
  EXPECT_EQ(state().visitedNodeIds->items(), (std::vector<std::string>{"gate", "pit"}));
  // An unknown node is reported by the return value, and the position does not change.
  EXPECT_FALSE(controller->goToNode("nowhere"));
  EXPECT_EQ(state().currentNodeId, "pit");

  // The score follows the flags at once in both directions: 50 while "entered" is true, 0 when it
  // is false. A flag set to false stays in the set with that value.
  controller->setFlag("entered", true);
  EXPECT_EQ(state().score, 50);
  EXPECT_TRUE(*state().playerState->flags.find("entered"));
  controller->setFlag("entered", false);
  EXPECT_EQ(state().score, 0);
  EXPECT_FALSE(*state().playerState->flags.find("entered"));
}

TEST_F(GameControllerTest, AForcedCheckDecidesOneRollWhateverTheDie) {
  // Unforced, a die of 20 makes 23 and succeeds, and a die of 1 makes 4 and fails against 12.
  // Forced, the die in the case is ignored and the outcome reports 20 for a success or 1 for a
  // failure.
  struct Case {
    std::optional<bool> forced;
    std::uint64_t die;  // rolled only when the check is not forced
    const char* node;
    std::int64_t natural;
  };
  // Sneak: d20 + 3 against DC 12.
  for (const Case& c : {Case{true, 1, "hall", 20}, Case{false, 20, "pit", 1},
                        Case{std::nullopt, 20, "hall", 20}, Case{std::nullopt, 1, "pit", 1}}) {
    start();
    // After the first pass start() resumes where the last one ended, in the hall or the pit.
    // "sneak" is offered at the gate, so the game is taken back there.
    controller->goToNode("gate");
    controller->forceNextCheck(c.forced);
    // Pushed only when it will be rolled, so that no unused value is left for a later pass.
    if (!c.forced) random->push(c.die);
    const auto outcome = controller->makeChoice(choice("sneak"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(state().currentNodeId, c.node);
    EXPECT_EQ(outcome->naturalRoll, c.natural);
    // One check only: the next one is the die's again.
    EXPECT_FALSE(controller->forcedCheck().has_value());
  }
}

// The window's way of saving: a writer thread, which a gate can hold the way
// a slow disk would.
class BackgroundSaveTest : public GameControllerTest {
 protected:
  // The base constructor has already built a controller without a writer; this one replaces it.
  // The new one gets no listener, so "published" stays empty in these tests.
  BackgroundSaveTest() {
    environment.saves = std::make_shared<SaveWriter>();
    // The handler uses members of the fixture and may run on the writer's thread, hence the lock.
    // The destructor must finish the writer before those members go.
    environment.saves->setFailureHandler([this](const std::string& error) {
      std::lock_guard lock(failuresMutex);
      failures.push_back(error);
    });
    controller = std::make_unique<GameController>(environment);
  }
  ~BackgroundSaveTest() override {
    // Joined before the writer is finished, since this thread opens the gate the writer may be
    // waiting at. A std::thread that is destroyed while still joinable would also end the program.
    if (opener.joinable()) opener.join();
    environment.saves->finish(std::chrono::seconds(10));
  }

  // Holds the writer until the gate opens, after the given time on a thread
  // of its own.
  void holdWriterFor(std::chrono::milliseconds time) {
    // The promise is shared with the opener thread, because it must outlive this call. The shared
    // future can be copied along with the task.
    auto gate = std::make_shared<std::promise<void>>();
    // The task blocks the writer until the gate opens, so saves handed over after it have to wait
    // their turn.
    environment.saves->submit("gate", [opened = gate->get_future().share()] { opened.wait(); });
    // Assigning to a thread that is still joinable ends the program, so a test may call this only
    // once.
    opener = std::thread([gate, time] {
      std::this_thread::sleep_for(time);
      gate->set_value();
    });
  }
  // Returns a copy made under the lock, so the caller can go through the messages while the writer
  // may still add to the list.
  std::vector<std::string> reported() {
    std::lock_guard lock(failuresMutex);
    return failures;
  }

  std::thread opener;
  std::mutex failuresMutex;
  std::vector<std::string> failures;
};

TEST_F(BackgroundSaveTest, ATurnDoesNotWaitForTheDiskAndEveryReadSeesItsSave) {
  start();
  // The start's own save is written before the writer is held, so that the
  // file read below straight from disk is never one being replaced (which
  // Windows refuses to open).
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  // The checks up to the direct read have 150 ms to run. Within that time the disk still shows the
  // start's save at "gate", although the state is already in the hall.
  holdWriterFor(std::chrono::milliseconds(150));
  controller->makeChoice(choice("enter"));
  // Published at once, while the writer is still held.
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_FALSE(controller->lastError().has_value());
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentNodeId, "gate");
  // A read waits for the saves handed over before it.
  const auto roster = CharacterStorageService(environment).loadSavedUserCharacters();
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].campaignProgress.find("crypt")->currentNodeId, "hall");
  EXPECT_EQ(CharacterStorageService(environment).getLastSession(),
            (LastSession{"Ann", "crypt"}));
}

TEST_F(BackgroundSaveTest, LeavingWaitsForTheWriter) {
  start();
  controller->makeChoice(choice("enter"));
  // Holds the writer before the last turn, so the save of "back" is still waiting when the exit
  // begins.
  holdWriterFor(std::chrono::milliseconds(150));
  controller->makeChoice(choice("back"));
  controller->exitToMenu();
  EXPECT_FALSE(state().isInGame);
  EXPECT_FALSE(controller->lastError().has_value());
  // Read straight from disk, without asking the writer.
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentNodeId, "gate");
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->moves, 2);
}

TEST_F(BackgroundSaveTest, EveryFailedSaveIsReportedAndTheGameGoesOn) {
  start();
  // Lets the start's save finish first; otherwise the rename could meet a write in progress, or
  // that save could fail as well and be counted.
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  // A file where the characters folder was: no save can be written.
  const auto folder = documents / "Tavrune/characters";
  std::filesystem::rename(folder, documents / "characters-aside");
  test::writeFile(folder, "a file where the folder was");
  controller->makeChoice(choice("enter"));
  // Each save is left to fail before the next turn hands over another, so that every turn has its
  // own failure and the count of 2 holds.
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  controller->makeChoice(choice("back"));
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  // With a writer the failure comes after makeChoice() has returned, so it arrives through the
  // failure handler.
  const auto messages = reported();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& message : messages) {
    EXPECT_TRUE(message.starts_with("Progress could not be saved: ")) << message;
  }
  EXPECT_EQ(state().currentNodeId, "gate");
  const auto lines = log->lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.starts_with("[GameController] Save failed: ");
                          }),
            2);
  // Once the folder is back, the next save writes the file.
  std::filesystem::remove(folder);
  std::filesystem::rename(documents / "characters-aside", folder);
  controller->makeChoice(choice("enter"));
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  // The move is stored although the two saves before it were lost.
  EXPECT_EQ(savedHero().campaignProgress.find("crypt")->currentNodeId, "hall");
}

// A picture gained in a turn is copied by the writer, not by the turn: the
// published item shows the campaign's picture until the copy is there, and
// the file written names the copy.
TEST_F(BackgroundSaveTest, AnItemPictureGainedInATurnIsCopiedByTheWriter) {
  const auto folder = documents / "Tavrune/campaigns/crypt";
  auto manifest = parseObject(test::readFile(folder / "campaign.json"));
  // The campaign files are edited before start(), because the controller plays from what it loads
  // then.
  manifest["items"].as_object()["key"] = {{"name", "Iron Key"}, {"asset", "key.png"}};
  test::writeFile(folder / "campaign.json", json::serialize(manifest));
  auto story = parseObject(test::readFile(folder / "chapter_01/story.json"));
  for (auto& entry : story["nodes"].as_object()["gate"].as_object()["choices"].as_array()) {
    if (entry.as_object()["id"] == "enter")
      entry.as_object()["actions"].as_array().push_back({{"type", "ADD_INVENTORY"}, {"key", "key"}});
  }
  test::writeFile(folder / "chapter_01/story.json", json::serialize(story));
  test::writeFile(folder / "key.png", "the key's picture");
  // The copy is named after the item's id and ends in .jpg even though the source is a .png; its
  // bytes are the same as the source's.
  const auto copy = documents / "Tavrune/characters/ann/items/key.jpg";
  // Returns "none" when the key is not in the inventory, so a missing item differs from one with
  // an empty picture path.
  const auto itemKey = [this]() -> std::string {
    for (const auto& item : state().playerState->inventory)
      if (item.id == "key") return item.asset;
    return "none";
  };

  start();
  holdWriterFor(std::chrono::milliseconds(150));
  controller->makeChoice(choice("enter"));
  EXPECT_EQ(state().currentNodeId, "hall");
  EXPECT_EQ(itemKey(), test::pathText(folder / "key.png"));
  EXPECT_FALSE(std::filesystem::exists(copy));

  // Once the writer is idle, both the picture and the character file have been written.
  ASSERT_TRUE(environment.saves->waitUntilIdle(std::chrono::seconds(10)));
  EXPECT_FALSE(controller->lastError().has_value()) << *controller->lastError();
  EXPECT_EQ(test::readFile(copy), "the key's picture");
  // Kept in a variable because the next line refers into it; a reference into the temporary that
  // savedHero() returns would dangle.
  const Protagonist hero = savedHero();
  const auto& saved = hero.campaignProgress.find("crypt")->inventory;
  ASSERT_TRUE(std::any_of(saved.begin(), saved.end(), [&](const InventoryItem& item) {
    return item.id == "key" && item.asset == test::pathText(copy);
  }));
  // The next turn finds the copy and shows it.
  controller->makeChoice(choice("back"));
  EXPECT_EQ(itemKey(), test::pathText(copy));
}

TEST_F(BackgroundSaveTest, APreparedResumeStartsTheLastSession) {
  start();
  controller->makeChoice(choice("enter"));
  // Leaving waits for the writer, so the session and the progress are on disk before the resume is
  // prepared.
  controller->exitToMenu();
  GameController next(environment);
  // A static call that needs only the environment: it gathers campaign, character and story
  // without touching a controller, and resume() then starts the game from them.
  auto plan = GameController::prepareResume(environment);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->campaign.id, "crypt");
  EXPECT_EQ(plan->character.name, "Ann");
  ASSERT_NE(plan->story, nullptr);
  // The plan is moved from here and must not be used afterwards, which is why its contents are
  // checked above.
  next.resume(std::move(*plan));
  EXPECT_FALSE(next.lastError().has_value()) << *next.lastError();
  EXPECT_EQ(next.state().currentNodeId, "hall");
  EXPECT_EQ(next.moveCounter(), 1);
}

}  // namespace
}  // namespace tavrune
