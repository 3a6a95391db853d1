// Saves must never lose a character: a save killed at any moment, or one that
// runs out of disk space, leaves the previous files readable.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

#include "models/character.h"
#include "models/json_helpers.h"
#include "support/process.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

class SaveSafetyTest : public ::testing::Test {
 protected:
  SaveSafetyTest() {
    std::filesystem::create_directories(documents / "Tavrune/campaigns");
    std::filesystem::copy(test::dataDir() / "campaigns/crypt",
                          documents / "Tavrune/campaigns/crypt",
                          std::filesystem::copy_options::recursive);
  }

  // A play with many turns: every turn saves the character and the session.
  std::vector<std::string> longPlay() const {
    std::vector<std::string> arguments = {
        "--bundle", bundle.path().string(), "--documents", documents.path().string(),
        "play",     "--campaign",           "crypt",       "--character",
        "Ann"};
    for (int turn = 0; turn < 5; ++turn) {
      arguments.insert(arguments.end(), {"--choose", "enter", "--choose", "back"});
    }
    return arguments;
  }

  // Starts the terminal player with its output thrown away; limits the size of
  // any file it writes when fileSizeLimit is set.
  pid_t spawn(const std::vector<std::string>& arguments,
              std::optional<rlim_t> fileSizeLimit = std::nullopt) const {
    const pid_t child = fork();
    if (child != 0) return child;
    if (fileSizeLimit) {
      // A write past the limit then fails with EFBIG, as on a full disk.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    freopen("/dev/null", "r", stdin);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {const_cast<char*>(TAVRUNE_CLI)};
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(TAVRUNE_CLI, argv.data());
    _exit(127);
  }

  static int waitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::filesystem::path characterFile() const { return documents / "Tavrune/characters/ann.json"; }
  std::filesystem::path sessionFile() const { return documents / "last_session.json"; }

  // Both files exist, are whole JSON documents and read as what they hold.
  void expectReadableFiles() const {
    const Protagonist ann = Protagonist::fromDocument(test::readFile(characterFile()));
    EXPECT_EQ(ann.name, "Ann");
    const json::object session = parseJsonObject(test::readFile(sessionFile()));
    EXPECT_TRUE(session.at("last_character").is_string());
    EXPECT_TRUE(session.at("last_campaign_id").is_string());
  }

  test::TempDir documents;
  test::TempDir bundle;
};

TEST_F(SaveSafetyTest, SavesKilledAtRandomMomentsLeaveWholeFiles) {
  // The first play writes both files; every later one replaces them.
  ASSERT_EQ(waitFor(spawn(longPlay())), 0);
  expectReadableFiles();

  // Kill moments are spread over the length of the quickest of a few whole plays.
  long playMicros = std::numeric_limits<long>::max();
  for (int run = 0; run < 3; ++run) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(spawn(longPlay())), 0);
    playMicros = std::min<long>(playMicros, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count());
  }

  const char* configured = std::getenv("TAVRUNE_KILL_ITERATIONS");
  const int iterations = configured != nullptr ? std::atoi(configured) : 200;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> delay(0, std::max<long>(playMicros, 1000));
  int killedMidway = 0;
  // Every play begins at the gate, where the scripted choices are available:
  // after a kill the files are put back to the state a whole play leaves.
  const std::string character = test::readFile(characterFile());
  const std::string session = test::readFile(sessionFile());
  for (int iteration = 0; iteration < iterations; ++iteration) {
    test::writeFile(characterFile(), character);
    test::writeFile(sessionFile(), session);
    const pid_t child = spawn(longPlay());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    if (waitFor(child) == 128 + SIGKILL) ++killedMidway;
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    ASSERT_NO_THROW(expectReadableFiles());
  }
  // Many kills must land while the program runs, or the test proves nothing.
  EXPECT_GT(killedMidway, iterations / 4);
  std::cout << "[ killed ] " << killedMidway << " of " << iterations
            << " plays killed mid-way (a play takes " << playMicros / 1000 << " ms)\n";
}

TEST_F(SaveSafetyTest, FullDiskKeepsThePreviousFilesAndTheGameGoesOn) {
  ASSERT_EQ(waitFor(spawn(longPlay())), 0);
  const std::string character = test::readFile(characterFile());
  const std::string session = test::readFile(sessionFile());

  // Every file write now fails part-way: the play ends as a turn that could
  // not be saved (exit status 4) instead of claiming success.
  EXPECT_EQ(waitFor(spawn(longPlay(), rlim_t{16})), 4);
  EXPECT_EQ(test::readFile(characterFile()), character);
  EXPECT_EQ(test::readFile(sessionFile()), session);
  // No half-written temporary file is left behind to be read as a character.
  for (const auto& entry : std::filesystem::directory_iterator(documents / "Tavrune/characters")) {
    EXPECT_FALSE(entry.path().filename().string().find(".tmp") != std::string::npos)
        << entry.path();
  }
}

TEST_F(SaveSafetyTest, ReadOnlyCharactersFolderKeepsThePreviousFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root; the full-disk test covers root";
  ASSERT_EQ(waitFor(spawn(longPlay())), 0);
  const std::string character = test::readFile(characterFile());
  std::filesystem::permissions(documents / "Tavrune/characters",
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(waitFor(spawn(longPlay())), 0);
  EXPECT_EQ(test::readFile(characterFile()), character);
}

}  // namespace
}  // namespace tavrune
