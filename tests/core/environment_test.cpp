/*
 * Checks where the documents folder is taken from and how a time stamp is written. The folder
 * tests set environment variables through a ScopedEnvironment and ask platformDocumentsDir() for
 * the result; the first one lays each stronger source over weaker ones that are still in place.
 * The last test puts a fixed clock into an Environment instead.
 */
#include "services/environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "models/json_helpers.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::TempDir;
using test::ScopedEnvironment;
using test::writeFile;

#ifndef _WIN32
TEST(EnvironmentTest, DocumentsFolderComesFromOverrideThenUserDirsThenHome) {
  TempDir home;
  ScopedEnvironment variables;
  variables.set("HOME", home.path().string());
  variables.set("XDG_CONFIG_HOME", std::nullopt);
  variables.set("XDG_DOCUMENTS_DIR", std::nullopt);
  variables.set("TAVRUNE_DOCUMENTS_DIR", std::nullopt);

  EXPECT_EQ(platformDocumentsDir(), home / "Documents");

  // With XDG_CONFIG_HOME unset the file is looked for under .config, and $HOME inside the quoted
  // value is expanded.
  writeFile(home / ".config/user-dirs.dirs",
            "# written by the desktop\n"
            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
  EXPECT_EQ(platformDocumentsDir(), home / "My Papers");

  // The file under .config still exists, so /srv/papers can only come from the folder that
  // XDG_CONFIG_HOME names.
  writeFile(home / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
  variables.set("XDG_CONFIG_HOME", (home / "config").string());
  EXPECT_EQ(platformDocumentsDir(), std::filesystem::path("/srv/papers"));

  variables.set("XDG_DOCUMENTS_DIR", "/data/documents");
  EXPECT_EQ(platformDocumentsDir(), std::filesystem::path("/data/documents"));

  variables.set("TAVRUNE_DOCUMENTS_DIR", (home / "override").string());
  EXPECT_EQ(platformDocumentsDir(), home / "override");

  // A relative folder is taken from the working folder once, at start-up.
  variables.set("TAVRUNE_DOCUMENTS_DIR", "papers");
  EXPECT_EQ(platformDocumentsDir(), std::filesystem::current_path() / "papers");
}
#endif

TEST(EnvironmentTest, DocumentsOverrideKeepsLettersOutsideAscii) {
  TempDir temp;
  ScopedEnvironment variables;
  // The two escaped bytes are one UTF-8 letter, which must come back unchanged.
  variables.set("TAVRUNE_DOCUMENTS_DIR", test::pathText(temp.path()) + "/Dokumente \xC3\x89mile");
  EXPECT_EQ(test::pathText(platformDocumentsDir()),
            test::pathText(temp.path()) + "/Dokumente \xC3\x89mile");
}

TEST(EnvironmentTest, TimeStampUsesTheInjectedClock) {
  Environment environment;
  // This lies 123456 microseconds past a whole second, hence the ending checked below.
  const auto when =
      std::chrono::system_clock::time_point(std::chrono::microseconds(1'700'000'000'123'456));
  environment.clock = [when] { return when; };
  EXPECT_EQ(environment.timeStamp(), timeStamp(when));
  EXPECT_TRUE(environment.timeStamp().ends_with(".123456"));
}

}  // namespace
}  // namespace tavrune
