// Plays the scripted routes of content/PLAYTHROUGH.md through the real
// terminal player on the shipped bundle, so content and engine stay in step:
// every route must end as it says (completed, next chapter or death), and a
// death must restart its chapter.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "models/character.h"
#include "models/json_helpers.h"
#include "services/name_keys.h"
#include "support/process.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

// One scripted route, built by readRoutes and handed to the test as its parameter. The test reads
// name, campaign, character and expect with at(), so a route that lacks one of them throws instead
// of running with a blank value.
struct Route {
  std::map<std::string, std::string> fields;
  std::vector<std::string> choices;  // every chapter's choices, in order
};

// Names the route in test listings.
void PrintTo(const Route& route, std::ostream* out) {
  *out << route.fields.at("name");
}

// Scans the document line by line, collecting only what stands between a line that is exactly
// "```route" and the next bare "```"; other text is skipped. A file that cannot be opened gives an
// empty list.
std::vector<Route> readRoutes() {
  std::ifstream in(std::filesystem::path(TAVRUNE_SOURCE_DIR) / "content/PLAYTHROUGH.md");
  std::vector<Route> routes;
  std::string line;
  bool inRoute = false;
  while (std::getline(in, line)) {
    if (line == "```route") {
      inRoute = true;
      routes.emplace_back();
    } else if (inRoute && line == "```") {
      inRoute = false;
    } else if (inRoute) {
      // Splits at the first colon, so a value may hold further colons. Lines without one are
      // ignored.
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon);
      const std::string value(trimBlanks(std::string_view(line).substr(colon + 1)));
      // Chapter lines go to choices, not to fields: "chapter_01: a b" followed by "chapter_02: c"
      // gives a, b, c. The order is that of the lines; the chapter number is not looked at.
      if (key.starts_with("chapter_")) {
        std::istringstream words(value);
        for (std::string word; words >> word;) routes.back().choices.push_back(word);
      } else {
        routes.back().fields[key] = value;
      }
    }
  }
  return routes;
}

class PlaythroughTest : public ::testing::TestWithParam<Route> {
 protected:
  PlaythroughTest() {
    // The server samples play as downloaded campaigns.
    std::filesystem::create_directories(documents / "Tavrune/campaigns");
    for (const auto& sample : std::filesystem::directory_iterator(
             std::filesystem::path(TAVRUNE_SOURCE_DIR) / "content/server")) {
      std::filesystem::copy(sample.path(),
                            documents / "Tavrune/campaigns" / sample.path().filename(),
                            std::filesystem::copy_options::recursive);
    }
  }

  // Puts the shared options ahead of the subcommand. Each call of one test gets the same documents
  // folder, which lets a later "resume" pick up the game an earlier "play" left there.
  test::ProcessResult cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--bundle", TAVRUNE_SOURCE_DIR, "--documents", documents.path().string()});
    return test::runProcess(TAVRUNE_CLI, arguments);
  }

  // Throws when the output is not a JSON object, so callers check the exit code first. Returns by
  // value because the parsed document is a temporary.
  static json::object stateOf(const test::ProcessResult& result) {
    return json::parse(result.out).as_object();
  }

  // GoogleTest builds a new fixture for each route, so saves never pass from one route to another.
  test::TempDir documents;
};

TEST_P(PlaythroughTest, RouteEndsAsWritten) {
  const Route& route = GetParam();
  const std::string campaign = route.fields.at("campaign");
  const std::string character = route.fields.at("character");
  std::vector<std::string> arguments = {"play",        "--campaign", campaign,
                                        "--character", character,    "--json"};
  // Choices a and b become "--choose a --choose b", keeping their order.
  for (const auto& choice : route.choices) arguments.insert(arguments.end(), {"--choose", choice});
  const auto played = cli(arguments);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const json::object state = stateOf(played);
  const json::object& player = state.at("player").as_object();
  const std::string expect = route.fields.at("expect");

  if (expect == "completed") {
    const Protagonist saved = Protagonist::fromDocument(
        test::readFile(documents / "Tavrune/characters" / (fileStem(character) + ".json")));
    // Must stop the test when empty, since front() below needs an entry.
    ASSERT_FALSE(saved.completionLogs.empty());
    EXPECT_EQ(saved.completionLogs.front().campaignId, campaign);
    EXPECT_TRUE(saved.campaignProgress.find(campaign)->isCompleted);
    EXPECT_GT(
        player.at("protagonist").as_object().at("health").as_object().at("current").as_int64(), 0);
  } else if (expect == "next_chapter") {
    // Checks only that chapter_01 was left, not which chapter was reached. Zero moves means the
    // route has to end on the very choice that crosses over.
    EXPECT_NE(state.at("chapter"), "chapter_01");
    EXPECT_EQ(state.at("moves"), 0);
  } else if (expect == "death") {
    EXPECT_TRUE(state.at("description")
                    .as_string()
                    .ends_with("\n\n**YOU HAVE DIED.** Your health has dropped to 0."));
    // Stops here unless there is exactly one choice, as the next line indexes it.
    ASSERT_EQ(state.at("choices").as_array().size(), 1u);
    EXPECT_EQ(state.at("choices").as_array()[0].as_object().at("id"), "restart_chapter");

    // Restart: the chapter's first node at full health, the starting wealth, no flags.
    const auto restarted = cli({"resume", "--choose", "restart_chapter", "--json"});
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
    const json::object after = stateOf(restarted);
    // Compared with the chapter of the death, so a route may die in a later chapter too.
    EXPECT_EQ(after.at("chapter"), state.at("chapter"));
    EXPECT_EQ(after.at("moves"), 0);
    EXPECT_EQ(after.at("visited").as_array().size(), 1u);
    const auto& hero =
        after.at("player").as_object().at("protagonist").as_object().at("health").as_object();
    EXPECT_EQ(hero.at("current"), hero.at("max"));
    EXPECT_TRUE(after.at("player").as_object().at("flags").as_object().empty());
    EXPECT_EQ(after.at("player").as_object().at("wealth"), 15);
  } else {
    // A misspelt expect value fails the route instead of passing unchecked.
    FAIL() << "unknown expectation " << expect;
  }
}

// The routes are read while tests are being registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Content, PlaythroughTest, ::testing::ValuesIn(readRoutes()),
                         [](const ::testing::TestParamInfo<Route>& info) {
                           std::string name;
                           for (char c : info.param.fields.at("name")) {
                             // GoogleTest wants unique names without spaces or punctuation: "Wolf
                             // - 2" becomes "Wolf2", so names must differ in more than
                             // punctuation. The cast keeps bytes above 127 from reaching isalnum
                             // as negative values, which is undefined.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace tavrune
