/*
 * Runs the command-line program as a separate process and judges it from outside, by exit codes,
 * output, error text and the files it leaves. Each test has its own temporary documents folder,
 * which is how a character or campaign saved by one run reaches the next. The fixture starts with
 * one campaign in place, while the server tests install theirs from the program's own server.
 * Tests of colour, wrapping, progress lines and interactive play put the program on a terminal,
 * since its behaviour differs when it writes to a pipe.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "models/character.h"
#include "models/json_helpers.h"
#include "support/process.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

// GoogleTest builds a new fixture for each test, so progress saved in one test is not seen by
// another.
class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    // The recursive copy creates the crypt folder itself but not the folders above it.
    std::filesystem::create_directories(documents / "Tavrune/campaigns");
    std::filesystem::copy(test::dataDir() / "campaigns/crypt",
                          documents / "Tavrune/campaigns/crypt",
                          std::filesystem::copy_options::recursive);
  }

  // Puts the bundle option ahead of the command, so {"campaigns"} becomes --bundle, the path,
  // campaigns. The documents folder goes through the environment here; other tests pass it as
  // --documents, so both ways are exercised.
  test::ProcessResult cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--bundle", bundle.path().string()});
    return test::runProcess(TAVRUNE_CLI, arguments,
                            {{"TAVRUNE_DOCUMENTS_DIR", documents.path().string()}});
  }

  // Parses the last line of the output. In "a\n{}\n" the last character that is not a line break
  // is at 3 and the break before it at 1, so parsing starts at 2; the trailing line break is
  // whitespace to the parser. With no earlier break it starts at 0.
  static json::object lastJson(const test::ProcessResult& result) {
    const auto end = result.out.find_last_not_of('\n');
    const auto start = result.out.rfind('\n', end);
    return json::parse(result.out.substr(start == std::string::npos ? 0 : start + 1)).as_object();
  }

  // Reads the character from disk, so checks on it prove what was saved and not just what was
  // printed. A run must have written the file first, or readFile throws.
  Protagonist savedAnn() const {
    return Protagonist::fromJson(
        test::parseObject(test::readFile(documents / "Tavrune/characters/ann.json")));
  }

  test::TempDir documents;
  test::TempDir bundle;  // an empty bundle: only the downloaded fixture campaign is installed
};

TEST_F(CliTest, ListsCampaignsAndCharacters) {
  const auto campaigns = cli({"campaigns"});
  ASSERT_EQ(campaigns.exitCode, 0) << campaigns.err;
  const auto list = json::parse(campaigns.out).as_array();
  ASSERT_EQ(list.size(), 1u);
  const auto& crypt = list[0].as_object();
  EXPECT_EQ(crypt.at("id"), "crypt");
  EXPECT_EQ(crypt.at("bundled"), false);
  // Comparing the serialized text fixes the order of the keys as well as their values.
  EXPECT_EQ(json::serialize(crypt.at("chapters").as_array()[1]),
            R"({"id":"two","number":1,"title":"Two","path":"chapter_02"})");

  const auto characters = cli({"characters"});
  ASSERT_EQ(characters.exitCode, 0) << characters.err;
  const auto roster = json::parse(characters.out).as_array();
  ASSERT_FALSE(roster.empty());
  // Looks only at the last entry, so other characters may come before Ann.
  EXPECT_EQ(roster.back().as_object().at("name"), "Ann");
}

// The two runs are separate processes, so the second can know the campaign, the character and the
// position only from what the first left in the documents folder.
TEST_F(CliTest, PlaysThroughTwoChaptersToCompletionAndResumes) {
  // The padded, upper-case name must still lead to the character saved in ann.json.
  const auto first =
      cli({"play", "--campaign", "crypt", "--character", " ANN ", "--choose", "enter", "--json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto state = lastJson(first);
  EXPECT_EQ(state.at("node"), "hall");
  EXPECT_EQ(state.at("moves"), 1);
  EXPECT_EQ(state.at("chapter"), "chapter_01");
  EXPECT_EQ(state.at("error"), nullptr);
  EXPECT_EQ(savedAnn().campaignProgress.find("crypt")->currentNodeId, "hall");

  // Names neither campaign nor character. The first choice is given by its number and the second
  // by its id.
  const auto resumed = cli({"resume", "--choose", "#1", "--choose", "escape", "--json"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  state = lastJson(resumed);
  EXPECT_EQ(state.at("chapter"), "chapter_02");
  EXPECT_EQ(state.at("chapter_title"), "Two");
  EXPECT_EQ(state.at("node"), "out");
  EXPECT_EQ(state.at("description"), "Free.");
  // The list belongs to the current chapter: hall, reached in the first one, is no longer in it.
  EXPECT_EQ(state.at("visited"), json::parse(R"(["deep","out"])"));
  EXPECT_EQ(state.at("player").as_object().at("wealth"), 15);

  // Kept in a variable because progress refers into it; a temporary would be gone by the next
  // line.
  const auto ann = savedAnn();
  const auto& progress = *ann.campaignProgress.find("crypt");
  EXPECT_TRUE(progress.isCompleted);
  EXPECT_EQ(progress.currentChapter, "chapter_02");
  ASSERT_EQ(ann.completionLogs.size(), 1u);
  EXPECT_EQ(ann.completionLogs[0].campaignId, "crypt");
  EXPECT_EQ(test::readFile(documents / "last_session.json"),
            R"({"last_character":"Ann","last_campaign_id":"crypt"})");
}

// Both runs must start from the same state for the same seed to mean the same roll.
TEST_F(CliTest, SeededRollsAreReproducible) {
  std::string rolls[2];
  for (auto& roll : rolls) {
    const auto result = test::runProcess(
        TAVRUNE_CLI, {"--bundle", bundle.path().string(), "--documents", documents.path().string(),
                      "play", "--campaign", "crypt", "--character", "Ann", "--chapter", "one",
                      "--seed", "42", "--choose", "sneak", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto state = lastJson(result);
    // Without this, two runs that rolled nothing would compare equal and the test would pass.
    ASSERT_TRUE(state.at("last_roll").is_object());
    roll = json::serialize(state.at("last_roll"));
    // Removes the saved character, so that the second run does not continue from where the first
    // one left off.
    std::filesystem::remove_all(documents / "Tavrune/characters");
  }
  EXPECT_EQ(rolls[0], rolls[1]);
}

// Covers the codes a script can act on: 1 for a wrong command line, 2 for a campaign, character or
// chapter that is not found, 3 for a choice that cannot be made, 4 for a turn that failed. Each
// message must also name the cause on standard error.
TEST_F(CliTest, ExitCodesTellWhatWentWrong) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // The cases run in order on one documents folder, so a later case can meet a character that an
  // earlier one saved.
  const Case cases[] = {
      {{"play", "--campaign", "crypt"}, 1, "--character"},
      {{"fly"}, 1, "unknown command"},
      {{"play", "--campaign", "nope", "--character", "Ann"}, 2, "nope"},
      {{"play", "--campaign", "crypt", "--character", "Zed"}, 2, "Zed"},
      {{"play", "--campaign", "crypt", "--character", "Ann", "--chapter", "nine"}, 2, "nine"},
      {{"play", "--campaign", "crypt", "--character", "Ann", "--choose", "descend"},
       3,
       "choice 'descend' is not available at node 'gate'"},
      {{"play", "--campaign", "crypt", "--character", "Ann", "--choose", "#99"}, 3, "#99"},
      {{"play", "--campaign", "crypt", "--character", "Ann", "--choose", "void", "--choose",
        "enter", "--json"},
       4,
       "StoryNode nowhere not found inside story campaign."},
  };
  for (const auto& c : cases) {
    const auto result = cli(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0] << " " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // A failed turn still prints the state, with its error, and makes no later choice.
  const auto failed = cli({"play", "--campaign", "crypt", "--character", "Ann", "--choose", "void",
                           "--choose", "enter", "--json"});
  const auto state = lastJson(failed);
  EXPECT_EQ(state.at("node"), "gate");
  EXPECT_TRUE(state.at("error").is_string());
  // Neither choice counted. Had enter been made after the failure, the state would show hall and
  // one move, as in the first run of the two-chapter test.
  EXPECT_EQ(state.at("moves"), 0);
}

TEST_F(CliTest, RestartThatCannotBeSavedExitsAsAFailedTurn) {
  // Ann resumes with nothing to copy, dies, and restarts: the restart brings
  // back the rope, whose picture cannot be copied into a folder that is a file.
  test::writeFile(documents / "Tavrune/characters/ann.json", R"({"name": "Ann",
      "health": {"current": 5, "max": 5}, "campaign_progress": {"crypt": {
      "current_chapter": "chapter_01", "current_node_id": "gate", "visited_node_ids": ["gate"]}}})");
  // Takes the name of the character's folder with a plain file, so nothing can be copied into it.
  test::writeFile(documents / "Tavrune/characters/ann", "not a folder");
  const auto result = cli({"play", "--campaign", "crypt", "--character", "Ann", "--choose", "trap",
                           "--choose", "restart_chapter", "--json"});
  EXPECT_EQ(result.exitCode, 4) << result.err;
  EXPECT_NE(result.err.find("tavrune-cli: Progress could not be saved: "), std::string::npos)
      << result.err;
  // The printed state is the restarted one even though it was not saved: back at gate, no moves,
  // and health at 5 of 5 again after the death.
  const auto state = lastJson(result);
  EXPECT_EQ(state.at("node"), "gate");
  EXPECT_EQ(state.at("moves"), 0);
  EXPECT_EQ(state.at("player").as_object().at("protagonist").as_object().at("health"),
            json::parse(R"({"current":5,"max":5})"));
}

// Without --json the same turn is printed as a page to read, with a heading, the room's text and
// numbered choices.
TEST_F(CliTest, TextOutputShowsRoomChoicesAndLockReasons) {
  const auto result =
      cli({"play", "--campaign", "crypt", "--character", "Ann", "--choose", "enter"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("== HALL =="), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("1) Descend"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("A hall."), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
}

// The lines a player reads on the terminal: without escape sequences and the
// carriage returns the terminal adds.
std::vector<std::string> screenLines(const std::string& output) {
  // Matches only colour and style sequences, those ending in m. Any other sequence would stay in
  // the text and count towards a line's width.
  static const std::regex escape("\x1b\\[[0-9;]*m");
  std::string text = std::regex_replace(output, escape, "");
  std::erase(text, '\r');
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Text after the last line break, such as a prompt waiting for input, still becomes a line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns of a line of narrow characters (all the shipped campaign has).
std::size_t columnsOf(const std::string& line) {
  std::size_t columns = 0;
  // Counts every byte except UTF-8 continuation bytes, whose top two bits are 10. For é, stored as
  // C3 A9, C3 counts and A9 does not, which gives one column.
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
  return columns;
}

// Splits at any whitespace, so line breaks and indentation disappear: {"A stone", "stair"} and {"A
// stone stair"} give the same three words.
std::vector<std::string> wordsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const auto& line : lines) {
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
  }
  return words;
}

// On a terminal the story wraps at the terminal's width, read again at every
// turn: no line is wider than the terminal, and the words are exactly those
// of the same game on a terminal too wide to wrap, so none was cut. The
// heading is bold and the check caption dim, unless NO_COLOR is set.
TEST(CliTerminalTest, StoryWrapsAtTheTerminalWidthWithoutCuttingAWord) {
  // Holds the width next to the text because the terminal is resized in the middle of a game.
  struct Page {
    std::string text;
    std::size_t columns;
  };
  // Plays one fixed sequence of inputs and returns five pages, one for each prompt and one for the
  // ending, so pages of two games can be compared by index.
  const auto play = [](unsigned short columns, unsigned short resizedTo,
                       std::optional<std::string> noColor) {
    test::TempDir documents;
    // COLUMNS is unset so that a value inherited from the developer's shell cannot stand in for
    // the terminal's real width. NO_COLOR is likewise unset when no value is given.
    test::TerminalProcess player(
        TAVRUNE_CLI,
        {"--bundle", TAVRUNE_SOURCE_DIR, "--documents", documents.path().string(), "play",
         "--campaign", "sunken_vault", "--character", "Tamsin Harrow"},
        {{"TERM", "xterm-256color"}, {"NO_COLOR", noColor}, {"COLUMNS", std::nullopt}}, columns);
    // Each page ends with this prompt. Waiting for it before typing keeps the output of one turn
    // out of the next page.
    const std::string prompt = "(q to leave): ";
    std::vector<Page> pages;
    pages.push_back({player.readUntil(prompt), columns});
    player.type("2\n");  // study the tide-marks
    pages.push_back({player.readUntil(prompt), columns});
    // The page before has been read up to its prompt, so it was laid out at the old width; the new
    // width applies from the next turn.
    player.resize(resizedTo);
    player.type("1\n");  // down the stair
    pages.push_back({player.readUntil(prompt), resizedTo});
    player.type("2\n");  // along the colonnade, to a dice check
    pages.push_back({player.readUntil(prompt), resizedTo});
    player.type("q\n");
    std::string rest;
    // An ASSERT macro returns without a value and cannot be used in a lambda that returns the
    // pages.
    EXPECT_EQ(player.wait(&rest), 0) << rest;
    EXPECT_NE(rest.find("Progress saved."), std::string::npos) << rest;
    pages.push_back({rest, resizedTo});
    return pages;
  };

  // The first game narrows from 80 to 40 columns with styling on. The second is 1000 wide
  // throughout and sets NO_COLOR, so it serves as the unwrapped reference and as the check for
  // plain output.
  const std::vector<Page> wrapped = play(80, 40, std::nullopt);
  const std::vector<Page> unwrapped = play(1000, 1000, "1");
  std::vector<std::string> wrappedLines;
  std::vector<std::string> unwrappedLines;
  // The widest line at each width the terminal had.
  std::map<std::size_t, std::size_t> widest;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    for (const auto& line : screenLines(wrapped[i].text)) {
      EXPECT_LE(columnsOf(line), wrapped[i].columns) << "page " << i << ": " << line;
      // A width seen for the first time starts at 0 in the map.
      widest[wrapped[i].columns] = std::max(widest[wrapped[i].columns], columnsOf(line));
      wrappedLines.push_back(line);
    }
    for (const auto& line : screenLines(unwrapped[i].text)) unwrappedLines.push_back(line);
    EXPECT_EQ(unwrapped[i].text.find('\x1b'), std::string::npos) << unwrapped[i].text;
  }
  // Compares the words of the whole game in order, so a word that was split, lost or repeated by
  // wrapping shows up.
  EXPECT_EQ(wordsOf(wrappedLines), wordsOf(unwrappedLines));
  // Each width was used to its end, and the narrowed terminal was followed.
  EXPECT_GE(widest[80], 76u);
  // Together with the limit checked in the loop, this puts the widest line between 36 and 40
  // columns, so lines are not broken much too early either.
  EXPECT_GE(widest[40], 36u);
  // Makes sure that the narrow game really wrapped; otherwise the word comparison would prove
  // little.
  EXPECT_GT(wrappedLines.size(), unwrappedLines.size());
  EXPECT_NE(wrapped[0].text.find("\x1b[1m== EBB STAIR ==\x1b[0m"), std::string::npos)
      << wrapped[0].text;
  // Page 3 is the one reached through the colonnade, where a choice carries a dice check.
  EXPECT_NE(wrapped[3].text.find("\x1b[2m[Check: DEXTERITY"), std::string::npos) << wrapped[3].text;
}

}  // namespace
}  // namespace tavrune

namespace tavrune {
namespace {

// Follows a campaign from the server's catalogue through installing and listing to playing, with a
// documents folder that starts empty.
TEST(CliServerTest, ServedCampaignInstallsListsAndPlays) {
  test::TempDir documents;
  test::TempDir bundle;
  // Port 0 lets the system pick a free port, so test runs side by side do not collide. If an
  // assertion ends the test early, the destructor stops the server.
  test::BackgroundProcess server(
      TAVRUNE_CLI, {"serve", (test::dataDir() / "campaigns").string(), "--port", "0"});
  // Reading this line also waits until the server has announced its port, before any client is
  // started.
  const std::string portLine = server.readLine();
  ASSERT_TRUE(portLine.starts_with("port ")) << portLine;
  // Drops the five characters of "port ", so "port 40123" gives 40123.
  const std::string url = "http://127.0.0.1:" + portLine.substr(5);
  auto cli = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--bundle", bundle.path().string(), "--documents",
                                         documents.path().string()});
    return test::runProcess(TAVRUNE_CLI, arguments);
  };

  // The row of the fixture campaign "crypt" among every campaign of the folder.
  auto cryptRow = [&](const std::string& catalogue) {
    // Held in a variable because the loop refers into it; the matching row is returned as a copy.
    const json::value rows = json::parse(catalogue);
    for (const auto& row : rows.as_array()) {
      if (row.as_object().at("id") == "crypt") return row.as_object();
    }
    ADD_FAILURE() << "no crypt in " << catalogue;
    return json::object{};
  };
  auto catalog = cli({"catalog", "--server", url});
  ASSERT_EQ(catalog.exitCode, 0) << catalog.err;
  // On a missing key the subscript yields null, which is not equal to false, so an absent field
  // fails the check.
  EXPECT_EQ(cryptRow(catalog.out)["installed"], false);

  const auto install = cli({"install", "crypt", "--server", url});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  // A file of the second chapter shows that the install went beyond the manifest and the first
  // chapter.
  EXPECT_TRUE(std::filesystem::exists(documents / "Tavrune/campaigns/crypt/chapter_02/story.json"));

  catalog = cli({"catalog", "--server", url});
  EXPECT_EQ(cryptRow(catalog.out)["installed"], true);
  EXPECT_EQ(cryptRow(catalog.out)["current"], true);

  const auto listed = cli({"campaigns"});
  EXPECT_NE(listed.out.find((documents / "Tavrune/campaigns/crypt").string()), std::string::npos)
      << listed.out;
  const auto played =
      cli({"play", "--campaign", "crypt", "--character", "Ann", "--choose", "enter", "--json"});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  EXPECT_NE(played.out.find(R"("node":"hall")"), std::string::npos);

  const auto sync = cli({"sync", "--server", url});
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  // Nothing on the server has changed since the install, so sync must leave the campaign alone.
  EXPECT_EQ(sync.out, "{\"reinstalled\":[]}\n");

  const auto missing = cli({"install", "nothing", "--server", url});
  EXPECT_EQ(missing.exitCode, 2);
  // stop() sends SIGTERM, so a result of 0 means that the server ended in an orderly way on the
  // signal.
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace tavrune

namespace tavrune {
namespace {

// install and sync draw one updating progress line on standard error, and
// only when it is a terminal (script(1) gives one).
TEST(CliServerTest, InstallAndSyncShowProgressOnlyOnATerminal) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  test::TempDir documents;
  test::TempDir bundle;
  const std::filesystem::path content = std::filesystem::path(TAVRUNE_SOURCE_DIR) / "content";
  // Returns the server through a unique_ptr because BackgroundProcess can be neither copied nor
  // moved.
  const auto serve = [](const std::filesystem::path& folder) {
    auto server = std::make_unique<test::BackgroundProcess>(
        TAVRUNE_CLI, std::vector<std::string>{"serve", folder.string(), "--port", "0"});
    const std::string portLine = server->readLine();
    EXPECT_TRUE(portLine.starts_with("port ")) << portLine;
    return std::pair{std::move(server), "http://127.0.0.1:" + portLine.substr(5)};
  };
  // script hands its command to a shell as one string, so the folder paths are quoted here, unlike
  // the arguments runProcess passes directly.
  const std::string prefix = std::string(TAVRUNE_CLI) + " --bundle '" + bundle.path().string() +
                             "' --documents '" + documents.path().string() + "' ";
  const auto onTerminal = [&](const std::string& command) {
    // With -e script returns the command's own exit code, -q leaves out its own messages, and the
    // recording goes to /dev/null. The terminal merges both output streams, so progress drawn on
    // standard error is found in out.
    return test::runProcess("/usr/bin/script", {"-qec", prefix + command, "/dev/null"});
  };
  // Runs the same program with its output captured through pipes, for the case without a terminal.
  const auto plain = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--bundle", bundle.path().string(), "--documents",
                                         documents.path().string()});
    return test::runProcess(TAVRUNE_CLI, arguments);
  };

  auto [first, firstUrl] = serve(content / "server");
  const auto drawn = onTerminal("install lamplighters_wager --server " + firstUrl);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
  // The carriage return goes back to the start of the line, so each update draws over the one
  // before.
  EXPECT_NE(drawn.out.find("\rThe Lamplighter's Wager: "), std::string::npos) << drawn.out;
  // The sequence after the percentage clears the rest of the line, so a shorter update leaves no
  // old characters behind.
  EXPECT_NE(drawn.out.find("(100%)\x1b[K"), std::string::npos) << drawn.out;
  const auto quiet = plain({"install", "fogbound_ferry", "--server", firstUrl});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  // Empty, not merely without a percentage: progress must leave no trace when standard error is
  // not a terminal.
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "Installed The Fogbound Ferry into fogbound_ferry\n");
  first->stop();

  // The later version of one campaign: sync installs it again.
  auto [second, secondUrl] = serve(content / "server-v2");
  const auto synced = onTerminal("sync --server " + secondUrl);
  ASSERT_EQ(synced.exitCode, 0) << synced.out;
  EXPECT_NE(synced.out.find("\rlamplighters_wager: "), std::string::npos) << synced.out;
  // Two campaigns are installed by now, but only the one with a later version may be listed.
  EXPECT_NE(synced.out.find(R"({"reinstalled":["lamplighters_wager"]})"), std::string::npos);
  // Looks at the manifest on disk, so the new version must have been written and not just
  // reported.
  EXPECT_NE(test::readFile(documents / "Tavrune/campaigns/lamplighters_wager/campaign.json")
                .find("20261201.0900"),
            std::string::npos);
}

// Interactive play needs a terminal on standard input: script(1) gives it one.
TEST_F(CliTest, InteractivePlayShowsChecksRollsAndSavesOnLeaving) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  const std::string command = std::string(TAVRUNE_CLI) + " --bundle '" + bundle.path().string() +
                              "' --documents '" + documents.path().string() +
                              "' play --campaign crypt --character Ann --seed 3";
  // Types 7, which is no valid choice and brings the request for a number, then 2 to sneak, then q
  // to leave. NO_COLOR keeps style sequences from splitting the caption searched for below.
  const auto result = test::runProcess("/usr/bin/script", {"-qec", command, "/dev/null"},
                                       {{"NO_COLOR", "1"}}, "7\n2\nq\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("2) Sneak  [Check: DEX (stealth) (DC 12)]"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Please enter the number of a choice."), std::string::npos);
  EXPECT_NE(result.out.find("against DC 12: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Progress saved."), std::string::npos);
  // Only the sneak counted as a move, not the rejected 7, and it was saved on leaving.
  EXPECT_EQ(savedAnn().campaignProgress.find("crypt")->moves, 1);
}

// Checks the same campaign by id and by folder, then a damaged copy, so that both outcomes of the
// exit code are seen.
TEST_F(CliTest, CheckReadsAFolderOrAnInstalledIdAndTellsByItsExitCode) {
  const auto byId = cli({"check", "crypt", "--json"});
  const auto byFolder = cli({"check", (documents / "Tavrune/campaigns/crypt").string(), "--json"});
  ASSERT_EQ(byId.out, byFolder.out);
  const json::object report = lastJson(byId);
  EXPECT_EQ(report.at("campaign"), "crypt");
  // The code depends on errors alone; a report that has only warnings still exits with 0.
  EXPECT_EQ(byId.exitCode, report.at("errors").as_array().empty() ? 0 : 1) << byId.out;
  EXPECT_TRUE(report.at("warnings").is_array());
  EXPECT_TRUE(report.at("checks").is_array());

  // One broken choice: exit 1, and the error says where.
  test::TempDir broken;
  // The target folder already exists, so the contents of crypt land directly in it.
  std::filesystem::copy(documents / "Tavrune/campaigns/crypt", broken.path(),
                        std::filesystem::copy_options::recursive);
  json::object story = test::parseObject(test::readFile(broken / "chapter_01/story.json"));
  // Takes whichever node is stored first, so the test does not depend on that node's id.
  auto& firstNode = story.at("nodes").as_object().begin()->value().as_object();
  firstNode.at("choices").as_array().at(0).as_object()["target_node"] = "nowhere";
  test::writeFile(broken / "chapter_01/story.json", json::serialize(story));
  const auto failing = cli({"check", broken.path().string(), "--json"});
  EXPECT_EQ(failing.exitCode, 1) << failing.out << failing.err;
  bool named = false;
  const json::object failed = lastJson(failing);
  for (const auto& error : failed.at("errors").as_array()) {
    // Code and file must match in the same entry; other errors may stand beside it.
    named |= error.at("code") == "missing-node" && error.at("file") == "chapter_01/story.json";
  }
  EXPECT_TRUE(named) << failing.out;
  const auto text = cli({"check", broken.path().string()});
  EXPECT_NE(text.out.find("[missing-node] target_node \"nowhere\""), std::string::npos) << text.out;

  // A folder that does not exist is exit code 2, which keeps it apart from a campaign that was
  // read and found broken.
  const auto missing = cli({"check", (broken / "no_such_folder").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(cli({"check", "crypt", "--character", "Nobody"}).exitCode, 2);
}

TEST_F(CliTest, WalkRepeatsWithItsSeedAndLeavesTheDocumentsAlone) {
  const auto before = test::filesBelow(documents.path());
  const auto first = cli({"walk", "crypt", "--runs", "20", "--seed", "5", "--json"});
  // Either code is a finished walk; the check below ties the code to what the report says.
  ASSERT_TRUE(first.exitCode == 0 || first.exitCode == 1) << first.err;
  json::object report = lastJson(first);
  EXPECT_EQ(report.at("runs"), 20);
  EXPECT_EQ(report.at("seed"), 5);
  EXPECT_EQ(first.exitCode, report.at("clean").as_bool() ? 0 : 1);
  const auto again = cli({"walk", "crypt", "--runs", "20", "--seed", "5", "--json"});
  json::object repeated = lastJson(again);
  // These two fields depend on the speed of the machine and differ between equal walks, so they
  // are removed from both reports before the comparison.
  for (auto* timed : {&report, &repeated}) {
    timed->erase("seconds");
    timed->erase("turns_per_second");
  }
  EXPECT_EQ(json::serialize(repeated), json::serialize(report));
  // Compares the names of files and folders, so a walk that saved a character or left a file
  // behind would be noticed.
  EXPECT_EQ(test::filesBelow(documents.path()), before);

  EXPECT_EQ(cli({"walk", "nowhere"}).exitCode, 2);
  const auto badDice = cli({"walk", "crypt", "--dice", "sometimes"});
  // The message must name the option that was wrong, not just reject the command.
  EXPECT_NE(badDice.err.find("--dice"), std::string::npos) << badDice.err;
}

}  // namespace
}  // namespace tavrune
