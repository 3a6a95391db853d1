/*
 * Checks AssetBundle on two kinds of root: the bundle folder of the test data, whose files are
 * also read directly for comparison, and temporary folders that a test fills itself. A key is a
 * path relative to the root, written with forward slashes and beginning with assets/; the loaders,
 * contains and filePath take that form and listKeys returns it. Loaders answer a bad key with
 * AssetNotFound, while contains answers it with false.
 */
#include "services/asset_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavrune {
namespace {

using test::dataDir;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(AssetBundleTest, LoadsTextAndBytesByKey) {
  const AssetBundle bundle(dataDir() / "bundle");
  EXPECT_EQ(bundle.loadText("assets/registry.json"),
            readFile(dataDir() / "bundle/assets/registry.json"));
  const std::string picture = readFile(dataDir() / "bundle/assets/characters/ser_aldric.jpg");
  const auto bytes = bundle.loadBytes("assets/characters/ser_aldric.jpg");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), picture);
  EXPECT_TRUE(bundle.contains("assets/campaigns/ember_road/chapter_01/story.json"));
  EXPECT_EQ(bundle.filePath("assets/registry.json"), dataDir() / "bundle/assets/registry.json");
}

// The file is rewritten between two loads through one bundle, and the second load must still
// return the text read first. A new bundle on the same root has nothing cached and reads "second",
// so the cache belongs to the object, not to the path.
TEST(AssetBundleTest, TextIsServedFromCacheForTheBundlesLife) {
  TempDir temp;
  writeFile(temp / "assets/note.txt", "first");
  const AssetBundle bundle(temp.path());
  EXPECT_EQ(bundle.loadText("assets/note.txt"), "first");
  writeFile(temp / "assets/note.txt", "second");
  EXPECT_EQ(bundle.loadText("assets/note.txt"), "first");
  EXPECT_EQ(AssetBundle(temp.path()).loadText("assets/note.txt"), "second");
}

TEST(AssetBundleTest, KeysThatNameNoAssetOrLeaveTheBundleAreRefused) {
  TempDir temp;
  writeFile(temp / "secret.txt", "outside");
  writeFile(temp / "assets/inside.txt", "inside");
  const AssetBundle bundle(temp.path());
  // Joining an absolute path to a root with the filesystem / operator discards the root, so this
  // key needs a case of its own.
  const std::string absolute = test::pathText(temp / "secret.txt");
  // secret.txt does exist in the root, so a check for existence alone would accept it and both
  // detours through "..".
  for (const std::string& key :
       {std::string("assets/missing.txt"), std::string("assets"), std::string("assets/"),
        std::string("secret.txt"), std::string("assets/../secret.txt"),
        std::string("assets/sub/../../secret.txt"), std::string("assets\\..\\secret.txt"),
        std::string("assets/.."), absolute}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(bundle.loadText(key), AssetNotFound);
    EXPECT_THROW(bundle.loadBytes(key), AssetNotFound);
    EXPECT_FALSE(bundle.contains(key));
  }
  // The name looks like a file's, so the refusal has to come from what is on disk.
  std::filesystem::create_directories(temp / "assets/folder.json");
  EXPECT_THROW(bundle.loadText("assets/folder.json"), AssetNotFound);
}

// Keys compare as whole strings: chapter_01 comes before character.jpg (p before r), and that
// before character.json (p before s). A file added to the data bundle must be added here in its
// sorted place.
TEST(AssetBundleTest, ListsEveryFileAsSortedKeys) {
  const AssetBundle bundle(dataDir() / "bundle");
  const std::vector<std::string> expected{
      "assets/campaigns/ember_road/campaign.json",
      "assets/campaigns/ember_road/chapter_01/story.json",
      "assets/campaigns/ember_road/character.jpg",
      "assets/campaigns/ember_road/character.json",
      "assets/campaigns/ember_road/img/brass_key.jpg",
      "assets/campaigns/ember_road/img/ember_shard.jpg",
      "assets/campaigns/glass_harbor/campaign.json",
      "assets/campaigns/glass_harbor/chapter_01/story.json",
      "assets/campaigns/glass_harbor/heroes/captain.json",
      "assets/characters/broken.json",
      "assets/characters/character.jpg",
      "assets/characters/ser_aldric.jpg",
      "assets/characters/ser_aldric.json",
      "assets/characters/wren_hollow.json",
      "assets/registry.json",
  };
  EXPECT_EQ(bundle.listKeys(), expected);

  // With no assets folder at all the list is empty and nothing is thrown.
  TempDir empty;
  EXPECT_TRUE(AssetBundle(empty.path()).listKeys().empty());
}

}  // namespace
}  // namespace tavrune
