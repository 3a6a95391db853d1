// The campaign checker and the walker on small campaigns written by the tests:
// a clean two-chapter campaign, and that campaign with one fault at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "authoring/campaign_walk.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

// Chapter one: search the start (a dice check that finds the key or hurts),
// then open the hall door with the key to reach chapter two. Chapter two:
// finish with the flag set in chapter one, which completes the campaign.
constexpr std::string_view kManifest = R"({
  "id": "fixture", "title": "Fixture", "cover_asset": "cover.jpg",
  "starting_inventory": [{"id": "lamp", "qty": 1}],
  "items": {
    "lamp": {"name": "Lamp", "asset": "item_lamp.jpg"},
    "key": {"name": "Key"}
  },
  "chapters": [
    {"id": "chapter_01", "number": 1, "path": "chapter_01"},
    {"id": "chapter_02", "number": 2, "path": "chapter_02"}
  ]
})";

// The json delimiter is needed because the conditions contain )" after 'key', which would end a
// plain raw string early.
constexpr std::string_view kChapterOne = R"json({
  "starting_node": "start",
  "nodes": {
    "start": {"id": "start", "text": "A cellar.", "choices": [
      {"id": "go_hall", "text": "Hall", "target_node": "hall"},
      {"id": "search", "text": "Search", "type": "roll",
       "conditions": ["!inventory.items.includes('key')"], "lock_reason": "Found already",
       "roll_details": {"attribute": "DEX", "skill": "stealth", "dc": 12,
         "success_node": "found", "failure_node": "hurt",
         "success_actions": [{"type": "ADD_INVENTORY", "key": "key"}],
         "failure_actions": [{"type": "DEAL_DAMAGE", "formula": "1d4"}]}}
    ]},
    "found": {"id": "found", "text": "A key.", "choices": [
      {"id": "back", "text": "Back", "target_node": "start"}]},
    "hurt": {"id": "hurt", "text": "Ouch.", "choices": [
      {"id": "back", "text": "Back", "target_node": "start"}]},
    "hall": {"id": "hall", "text": "A door.", "assets": {"illustration": "hall.jpg"}, "choices": [
      {"id": "open_door", "text": "Open", "type": "next_chapter",
       "conditions": ["inventory.items.includes('key')"], "lock_reason": "Locked",
       "actions": [{"type": "SET_FLAG", "key": "door_open", "value": true}]},
      {"id": "back", "text": "Back", "target_node": "start"}
    ]}
  },
  "milestones": {"door_open": {"title": "Open the door"}}
})json";

// The wait choice leads back to the yard, so a game without door_open still has a move each turn
// but cannot get out. The road has no choices, yet it is entered with completed set and counts as
// an ending.
constexpr std::string_view kChapterTwo = R"({
  "starting_node": "yard",
  "nodes": {
    "yard": {"id": "yard", "text": "A yard.", "choices": [
      {"id": "finish", "text": "Leave", "target_node": "road",
       "conditions": ["flags.door_open"], "lock_reason": "The door is shut",
       "actions": [{"type": "SET_FLAG", "key": "completed", "value": true}]},
      {"id": "wait", "text": "Wait", "target_node": "yard"}
    ]},
    "road": {"id": "road", "text": "The end."}
  }
})";

// Writes the fixture campaign into folder, each document passed through its edit.
struct Edits {
  // The defaults do nothing, so writeCampaign can call all three without a test, and a case names
  // only the document it changes.
  std::function<void(json::object&)> manifest = [](json::object&) {};
  std::function<void(json::object&)> chapterOne = [](json::object&) {};
  std::function<void(json::object&)> chapterTwo = [](json::object&) {};
};

// The documents are parsed anew on each call, so an edit cannot leak into the next campaign, and a
// second call in the same folder overwrites the first. The pictures must exist, or the clean
// campaign would give missing-picture: the cover and the lamp lie in the campaign folder, the hall
// picture in its chapter's folder.
void writeCampaign(const std::filesystem::path& folder, const Edits& edits = {}) {
  json::object manifest = test::parseObject(kManifest);
  json::object one = test::parseObject(kChapterOne);
  json::object two = test::parseObject(kChapterTwo);
  edits.manifest(manifest);
  edits.chapterOne(one);
  edits.chapterTwo(two);
  test::writeFile(folder / "campaign.json", json::serialize(manifest));
  test::writeFile(folder / "chapter_01/story.json", json::serialize(one));
  test::writeFile(folder / "chapter_02/story.json", json::serialize(two));
  test::writeFile(folder / "cover.jpg", "jpeg");
  test::writeFile(folder / "item_lamp.jpg", "jpeg");
  test::writeFile(folder / "chapter_01/hall.jpg", "jpeg");
}

// Uses at, which throws for a missing id, so an edit that no longer fits the fixture fails loudly
// instead of adding an empty node.
json::object& node(json::object& story, std::string_view id) {
  return story.at("nodes").as_object().at(id).as_object();
}
// Choices are picked by position, so the order in the fixture matters: start has go_hall 0 and
// search 1, hall has open_door 0 and back 1, yard has finish 0 and wait 1. Put a new choice at the
// end, or the edits below change the wrong one.
json::object& choice(json::object& story, std::string_view nodeId, std::size_t index) {
  return node(story, nodeId).at("choices").as_array().at(index).as_object();
}

// The random source is seeded with 1 on each call, so two environments start out alike and
// differences between walks have to come from the walk options.
Environment environmentFor(const std::filesystem::path& documents) {
  Environment environment;
  environment.documentsDir = documents;
  environment.assets = std::make_shared<AssetBundle>(test::dataDir() / "bundle");
  environment.log = std::make_shared<NullDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>(1);
  return environment;
}

// Keeps order and repeats. Comparing this list with an empty one makes a failing test print the
// codes it found, which a bare count would not.
std::vector<std::string> codes(const std::vector<CheckFinding>& findings) {
  std::vector<std::string> out;
  for (const auto& finding : findings) out.push_back(finding.code);
  return out;
}

// Each test gets a fresh object and with it two empty temporary folders. Both helpers write the
// campaign first and then load it from disk by its path, so the tests also cover the loader.
class AuthoringTest : public ::testing::Test {
 protected:
  CheckReport check(const Edits& edits = {}, const Protagonist& hero = Protagonist()) {
    writeCampaign(folder.path(), edits);
    const Environment environment = environmentFor(documents.path());
    return checkCampaign(environment, loadAuthoringCampaign(environment, test::pathText(folder.path())),
                         hero);
  }

  WalkReport walk(const WalkOptions& options, const Edits& edits = {}) {
    writeCampaign(folder.path(), edits);
    const Environment environment = environmentFor(documents.path());
    return walkCampaign(environment, loadAuthoringCampaign(environment, test::pathText(folder.path())),
                        Protagonist(), options);
  }

  test::TempDir folder;
  // Kept apart from the campaign folder, so that a test can show that a walk writes nothing here.
  test::TempDir documents;
};

// The baseline for the fault cases: as the untouched fixture gives no finding, a code found after
// one edit comes from that edit.
TEST_F(AuthoringTest, TheFixtureCampaignIsClean) {
  const CheckReport report = check();
  EXPECT_EQ(codes(report.errors), std::vector<std::string>{});
  EXPECT_EQ(codes(report.warnings), std::vector<std::string>{});
  // Stops the test if the list is empty, before its first element is read. The search is the
  // fixture's only dice check.
  ASSERT_EQ(report.checks.size(), 1u);
  EXPECT_EQ(report.checks[0].node, "start");
  EXPECT_EQ(report.checks[0].choice, "search");
  EXPECT_EQ(report.checks[0].file, "chapter_01/story.json");
}

// One edit and the finding it must cause. The code and the side it is reported on, errors or
// warnings, are both part of the expectation.
struct FaultCase {
  const char* name;
  Edits edits;
  const char* code;
  bool isError;
  const char* node;  // where the finding stands, "" for none
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
  *out << fault.name;
}

class CheckFaultTest : public AuthoringTest, public ::testing::WithParamInterface<FaultCase> {};

// Looks for the expected code among the findings and accepts others beside it, since one fault may
// have several effects: without the key, for example, the chapter cannot be finished either. A
// fault expected as a warning must leave the errors empty.
TEST_P(CheckFaultTest, ReportsTheFault) {
  const FaultCase& fault = GetParam();
  const CheckReport report = check(fault.edits);
  const auto& findings = fault.isError ? report.errors : report.warnings;
  // Takes the first finding with that code, so an edit should cause the code at one node only, or
  // the node comparison depends on the order of the findings.
  const auto found = std::find_if(findings.begin(), findings.end(), [&](const CheckFinding& f) {
    return f.code == fault.code;
  });
  ASSERT_NE(found, findings.end()) << "errors: " << ::testing::PrintToString(codes(report.errors))
                                   << " warnings: "
                                   << ::testing::PrintToString(codes(report.warnings));
  EXPECT_EQ(found->node, fault.node) << found->toText();
  if (!fault.isError) {
    EXPECT_EQ(codes(report.errors), std::vector<std::string>{});
  }
}

// The edits run when the test writes its campaign, not when this table is built. An empty node
// means that the finding concerns a chapter or the manifest as a whole.
const FaultCase kFaults[] = {
    {"MissingTarget",
     {.chapterOne = [](json::object& s) { choice(s, "hall", 1)["target_node"] = "nowhere"; }},
     "missing-node", true, "hall"},
    {"MissingFailureNode",
     {.chapterOne =
          [](json::object& s) {
            // The finding stands at start, the node that holds the choice, because pit does not
            // exist.
            choice(s, "start", 1)["roll_details"].as_object()["failure_node"] = "pit";
          }},
     "missing-node", true, "start"},
    {"RollWithoutDetails",
     {.chapterOne = [](json::object& s) { choice(s, "start", 1).erase("roll_details"); }},
     "roll-without-details", true, "start"},
    {"MistypedChoiceType",
     {.chapterOne = [](json::object& s) { choice(s, "hall", 1)["type"] = "move"; }},
     "roll-without-details", true, "hall"},
    {"FormulaThatOnlyGivesZero",
     {.chapterOne =
          [](json::object& s) {
            // The fixture's "1d4" passes, but a sum of two dice terms is reported as giving zero.
            // The type in small letters and the formula under "value" must still be recognised as
            // damage.
            choice(s, "start", 1)["roll_details"].as_object()["failure_actions"] =
                json::parse(R"([{"type": "deal_damage", "value": "2d6+1d4"}])");
          }},
     "zero-formula", true, "start"},
    {"MissingStart", {.chapterOne = [](json::object& s) { s["starting_node"] = "ghost"; }},
     "missing-start", true, ""},
    {"AdvanceLockedForever",
     {.chapterOne =
          [](json::object& s) {
            // The door now asks for the flag that only its own action sets, so it can never open
            // and chapter two stays out of reach.
            choice(s, "hall", 0)["conditions"] = json::parse(R"(["flags.door_open"])");
          }},
     "unfinishable-chapter", true, ""},
    {"NoCompletionInTheLastChapter",
     {.chapterTwo = [](json::object& s) { choice(s, "yard", 0).erase("actions"); }},
     "unfinishable-chapter", true, ""},
    {"ItemNothingGives",
     {.chapterOne =
          [](json::object& s) {
            // The search now gives a second lamp and nothing gives the key. The finding stands at
            // hall, where the key is asked for, and not at start, where it used to be found.
            choice(s, "start", 1)["roll_details"].as_object()["success_actions"] =
                json::parse(R"([{"type": "ADD_INVENTORY", "key": "lamp"}])");
          }},
     "unobtainable-item", true, "hall"},
    {"ChapterWithoutStory",
     {.manifest =
          [](json::object& m) {
            // The new chapter has neither a path nor a story file on disk.
            m["chapters"].as_array().emplace_back(json::parse(R"({"id": "chapter_03"})"));
          }},
     "missing-story", true, ""},
    {"PictureThatNamesNoFile",
     {.chapterOne =
          [](json::object& s) { node(s, "found")["assets"] = json::parse(R"({"background": "x.jpg"})"); }},
     "missing-picture", true, "found"},
    {"MistypedDocument",
     {.chapterTwo = [](json::object& s) { s["milestones"] = json::parse(R"({"m": {"is_secret": "yes"}})"); }},
     "unreadable-document", true, ""},
    {"UnreachableNode",
     {.chapterOne = [](json::object& s) { s["nodes"].as_object()["island"] = json::parse(R"({"id": "island", "text": "Sea.", "choices": [{"id": "x", "target_node": "start"}]})"); }},
     "unreachable-node", false, "island"},
    {"NodeBehindAFlagNeverSet",
     {.chapterTwo =
          [](json::object& s) {
            // The shed has a way in, but its condition tests a flag that nothing sets. That is a
            // locked-node, while the island above, to which no choice leads, is an
            // unreachable-node.
            choice(s, "yard", 1)["target_node"] = "shed";
            choice(s, "yard", 1)["conditions"] = json::parse(R"(["flags.sealed"])");
            // Without a reason the new lock would cause lock-without-reason as well.
            choice(s, "yard", 1)["lock_reason"] = "Open";
            s["nodes"].as_object()["shed"] =
                json::parse(R"({"id": "shed", "choices": [{"id": "out", "target_node": "yard"}]})");
          }},
     "locked-node", false, "shed"},
    {"UnrecognisedCondition",
     {.chapterOne =
          [](json::object& s) {
            // Differs from a valid condition only by the capital F: names in conditions are
            // case-sensitive.
            choice(s, "hall", 1)["conditions"] = json::parse(R"(["Flags.door_open"])");
            choice(s, "hall", 1)["lock_reason"] = "No";
          }},
     "unrecognised-condition", false, "hall"},
    {"EmptyPartOfACondition",
     {.chapterOne =
          [](json::object& s) {
            // Nothing follows the &&, which leaves an empty second part. Conditions on description
            // segments are checked like those on choices.
            node(s, "found")["description_segments"] =
                json::parse(R"([{"text": "x", "condition": "flags.door_open &&"}])");
          }},
     "unrecognised-condition", false, "found"},
    {"FlagTestedButNeverSet",
     {.chapterOne =
          [](json::object& s) {
            // Well formed, but two letters longer than door_open, the flag that is really set;
            // such a slip shows only when the tests of flags are compared with the places that set
            // them.
            node(s, "found")["description_segments"] =
                json::parse(R"([{"text": "x", "condition": "flags.door_opened"}])");
          }},
     "flag-never-set", false, "found"},
    {"FlagSetButNeverTested",
     {.chapterOne =
          [](json::object& s) {
            // The flag is written with the flags. prefix and a text value, and must still count as
            // being set.
            choice(s, "start", 0)["actions"] =
                json::parse(R"([{"type": "SET_FLAG", "key": "flags.mood", "value": "TRUE"}])");
          }},
     "flag-never-tested", false, "start"},
    {"MilestoneNeverReached",
     {.chapterTwo = [](json::object& s) { s["milestones"] = json::parse(R"({"lost": {}})"); }},
     "milestone-never-set", false, ""},
    {"ItemNotInTheCatalogue",
     {.manifest = [](json::object& m) { m["starting_inventory"] = json::parse(R"(["lamp", "rock"])"); }},
     "unknown-item", false, ""},
    {"NodeWithoutChoices",
     {.chapterOne =
          [](json::object& s) {
            // Leads into the pit by a plain choice; with no choices of its own, the pit leaves the
            // player nowhere to go.
            choice(s, "found", 0)["target_node"] = "pit";
            s["nodes"].as_object()["pit"] = json::parse(R"({"id": "pit", "text": "Dark."})");
          }},
     "dead-end", false, "pit"},
    {"LockWithoutReason",
     {.chapterOne = [](json::object& s) { choice(s, "hall", 0).erase("lock_reason"); }},
     "lock-without-reason", false, "hall"},
};

INSTANTIATE_TEST_SUITE_P(Faults, CheckFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the node without choices is entered through the failed search, which deals damage, and it
// must not be reported as a dead-end. The test wants no warnings at all, so it is stricter than
// the fault cases.
TEST_F(AuthoringTest, ADeathWithoutChoicesIsNoDeadEnd) {
  const CheckReport report = check({.chapterOne = [](json::object& s) {
    choice(s, "start", 1)["roll_details"].as_object()["failure_node"] = "grave";
    s["nodes"].as_object()["grave"] = json::parse(R"({"id": "grave", "text": "Dead."})");
    // Nothing leads to hurt once the failure goes to the grave, so leaving it in would give an
    // unreachable-node warning.
    s["nodes"].as_object().erase("hurt");
  }});
  EXPECT_EQ(codes(report.warnings), std::vector<std::string>{});
}

// One twenty-sided throw; faces is how many of its 20 results succeed.
struct OddsCase {
  std::int64_t modifier;
  std::int64_t bonus;
  std::int64_t dc;
  int faces;
};

// A face succeeds when face + modifier + bonus reaches the DC, so the count is 21 - (dc - modifier
// - bonus), held between 0 and 20. For modifier 2, bonus 3 and DC 7 that is 21 - 2 = 19. The last
// two rows use the limits of the integer type, where this plain arithmetic would overflow: the
// largest DC minus -4, for one, does not fit.
TEST(DiceOddsTest, CountsTheFacesThatReachTheDifficulty) {
  const OddsCase cases[] = {
      {0, 0, 10, 11},   // 10..20
      {0, 0, 11, 10},
      {2, 3, 6, 20},    // DC = 1 + 5: every face
      {2, 3, -4, 20},   // far below
      {2, 3, 7, 19},    // only a 1 fails
      {0, 3, 23, 1},    // only a 20
      {0, 3, 24, 0},    // DC > 20 + bonus: none
      {-5, 0, 16, 0},
      {-1, 0, 1, 19},
      {0, 0, std::numeric_limits<std::int64_t>::min(), 20},
      {-4, 0, std::numeric_limits<std::int64_t>::max(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(successfulFaces(c.modifier, c.bonus, c.dc), c.faces)
        << "modifier " << c.modifier << " bonus " << c.bonus << " dc " << c.dc;
  }
}

// Dexterity 15 gives a modifier of 2 and stealth adds 3, so the DC of 12 needs a 7. The faces 7 to
// 20 are 14 of 20, or 70 percent. The check names the attribute DEX and the hero's document calls
// it dexterity; the two have to be matched for the modifier to count.
TEST_F(AuthoringTest, OddsUseTheHerosModifierAndSkillBonus) {
  Protagonist hero = Protagonist::fromDocument(
      R"({"name": "Wren", "attributes": {"dexterity": 15}, "skills": {"stealth": 3}})");
  const CheckReport report = check({}, hero);
  EXPECT_EQ(report.heroName, "Wren");
  ASSERT_EQ(report.checks.size(), 1u);
  const DiceCheckOdds& odds = report.checks[0];
  EXPECT_EQ(odds.modifier, 2);
  EXPECT_EQ(odds.skillBonus, 3);
  EXPECT_EQ(odds.dc, 12);
  EXPECT_EQ(odds.successfulFaces, 14);  // a 7 or better
  EXPECT_DOUBLE_EQ(odds.percent(), 70.0);
  const json::object row = odds.toJson();
  // as_int64 throws on a floating-point value, so the report must store the percentage as an
  // integer although percent() returns a double.
  EXPECT_EQ(row.at("percent").as_int64(), 70);
  EXPECT_EQ(row.at("skill").as_string(), "stealth");
}

// The loader has to turn each cause into CampaignSourceError: a folder that does not exist, a hero
// that is not found, and a manifest that is not valid JSON. The broken manifest comes last because
// it spoils the folder for the steps before it.
TEST_F(AuthoringTest, UnknownCampaignOrCharacterIsASourceError) {
  const Environment environment = environmentFor(documents.path());
  EXPECT_THROW(loadAuthoringCampaign(environment, (folder / "none").string()),
               CampaignSourceError);
  writeCampaign(folder.path());
  const CampaignManifest campaign = loadAuthoringCampaign(environment, test::pathText(folder.path()));
  EXPECT_THROW(authoringHero(environment, campaign, std::string("Nobody")), CampaignSourceError);
  test::writeFile(folder / "campaign.json", "{ nope");
  EXPECT_THROW(loadAuthoringCampaign(environment, test::pathText(folder.path())), CampaignSourceError);
}

// The walk's report without its timing, which differs from run to run.
json::object withoutTiming(json::object report) {
  report.erase("seconds");
  report.erase("turns_per_second");
  return report;
}

// Of the 40 games, 20 start in each chapter. Those of chapter one all end in completion or death;
// those of chapter two are all cut off after 50 turns.
TEST_F(AuthoringTest, WalkCoversTheCampaignAndRepeatsWithItsSeed) {
  // Games take the chapters in turn: a fresh start of chapter two has no
  // door_open flag, so those games wait in the yard until the turn limit.
  const WalkReport first = walk({.runs = 40, .seed = 7, .maxTurns = 50});
  EXPECT_TRUE(first.isClean()) << json::serialize(first.toJson());
  EXPECT_EQ(first.completions + first.deathCount(), 20u);
  EXPECT_GT(first.completions, 0u);
  EXPECT_EQ(first.cutOff, 20u);
  ASSERT_EQ(first.chapters.size(), 2u);
  EXPECT_EQ(first.chapters[0].nodesTotal, 4u);
  // The four nodes are start, found, hurt and hall, so among these games the search must both
  // succeed and fail.
  EXPECT_EQ(first.chapters[0].nodesVisited(), 4u);
  // The road counts as visited only because games from chapter one carry door_open across into
  // chapter two.
  EXPECT_EQ(first.chapters[1].nodesVisited(), 2u);
  EXPECT_EQ(first.chapters[1].choicesTotal, 2u);
  EXPECT_EQ(first.longestGame, 50u);
  // The games cut off account for 20 * 50 = 1000 turns; those of chapter one must add to that.
  EXPECT_GT(first.turns, 20u * 50u);

  // The campaign is written again and the environment is new, so an equal report shows that the
  // seed in the options fixes the whole walk.
  const WalkReport again = walk({.runs = 40, .seed = 7, .maxTurns = 50});
  EXPECT_EQ(json::serialize(withoutTiming(again.toJson())),
            json::serialize(withoutTiming(first.toJson())));
  // Only the seed differs, so an equal report would mean that it is ignored.
  const WalkReport other = walk({.runs = 40, .seed = 8, .maxTurns = 50});
  EXPECT_NE(json::serialize(withoutTiming(other.toJson())),
            json::serialize(withoutTiming(first.toJson())));

  // The walk plays on a folder of its own: the documents folder it was given stays empty.
  EXPECT_EQ(test::filesBelow(documents.path()), std::vector<std::string>{});
}

// With the dice fixed, one branch of the search is closed. Success never enters hurt, so there is
// no damage and no death. Failure never enters found, so nobody gets the key and the hall door
// stays shut; games that start in chapter two lack door_open, so no game completes.
TEST_F(AuthoringTest, WalkDiceDecideEveryCheck) {
  const WalkReport succeed = walk({.runs = 10, .seed = 1, .dice = WalkDice::Succeed, .maxTurns = 30});
  EXPECT_EQ(succeed.chapters[0].unvisitedNodes, std::vector<std::string>{"hurt"});
  EXPECT_EQ(succeed.deathCount(), 0u);
  const WalkReport fail = walk({.runs = 10, .seed = 1, .dice = WalkDice::Fail, .maxTurns = 30});
  EXPECT_EQ(fail.chapters[0].unvisitedNodes, (std::vector<std::string>{"found"}));
  EXPECT_EQ(fail.completions, 0u);
  EXPECT_FALSE(fail.isClean());
}

// Half of the 60 games start in chapter one, and the edits leave them three ways to end: the
// search kills in hurt, the bad choice fails at start, and the hall leads only to the pit, since
// its door stays locked without the key. Such a game is over after two turns at most, far below
// the limit of 40.
TEST_F(AuthoringTest, WalkReportsStuckGamesDeathsAndFailedTurns) {
  const WalkReport report = walk(
      {.runs = 60, .seed = 3, .dice = WalkDice::Fail, .maxTurns = 40},
      {.chapterOne = [](json::object& s) {
        // The search always fails and kills; the hall leads to a pit; a third
        // choice is a dice check without its details.
        choice(s, "start", 1)["roll_details"].as_object()["failure_actions"] =
            json::parse(R"([{"type": "DEAL_DAMAGE", "value": 1000}])");
        // Added at the end, so search keeps position 1 for the edit above.
        node(s, "start")["choices"].as_array().emplace_back(
            json::parse(R"({"id": "bad", "type": "roll", "target_node": "hall"})"));
        choice(s, "hall", 1)["target_node"] = "pit";
        s["nodes"].as_object()["pit"] = json::parse(R"({"id": "pit", "text": "Dark."})");
      }});
  // Results are grouped by place with a count, so many deaths in hurt make one entry. The death is
  // listed under hurt, the node the failed check leads to, not under start, where the choice was
  // made.
  ASSERT_EQ(report.deaths.size(), 1u);
  EXPECT_EQ(report.deaths[0].node, "hurt");
  ASSERT_EQ(report.stuck.size(), 1u);
  EXPECT_EQ(report.stuck[0].node, "pit");
  ASSERT_EQ(report.failedTurns.size(), 1u);
  EXPECT_EQ(report.failedTurns[0].node, "start");
  EXPECT_EQ(report.failedTurns[0].choice, "bad");
  // Every game of chapter one ends in one of the three; those of chapter two wait.
  EXPECT_EQ(report.deathCount() + report.stuckCount() + report.failedTurns[0].count, 30u);
  // The other half waits in the yard without door_open until the turn limit.
  EXPECT_EQ(report.cutOff, 30u);
  EXPECT_FALSE(report.isClean());
}

}  // namespace
}  // namespace tavrune
