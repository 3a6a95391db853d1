/*
 * Checks the file system layer against real files in a temporary folder: conversion between UTF-8
 * names and native paths, creating a file only where nothing exists, and moving one file over
 * another. Each failure case also has to leave existing files as they were.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavrune {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Names as UTF-8 text, the way JSON documents hold them.
class Utf8NameTest : public testing::TestWithParam<const char*> {};

// The name goes to disk through pathFromUtf8 and comes back from a directory listing through
// utf8FromPath, so a loss in either direction shows.
TEST_P(Utf8NameTest, RoundTripsThroughTheFileSystem) {
  TempDir temp;
  const std::string name = GetParam();
  const auto file = temp.path() / platform::pathFromUtf8(name);
  writeFile(file, "bytes");

  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    listed.push_back(platform::utf8FromPath(entry.path().filename()));
  }
  EXPECT_EQ(listed, std::vector<std::string>{name});
  EXPECT_EQ(
      platform::readWholeFile(platform::pathFromUtf8(test::pathText(temp.path()) + "/" + name)),
      "bytes");
}

// These cover UTF-8 sequences of two, three and four bytes; the last needs a surrogate pair where
// paths are UTF-16. A hex escape swallows every hex digit after it, so take care when a letter
// from a to f would follow one.
INSTANTIATE_TEST_SUITE_P(Names, Utf8NameTest,
                         testing::Values("\xC3\xA9mile_\xC3\xB8rsted.json",  // émile_ørsted
                                         "\xE6\x97\xA5\xE8\xA8\x98.json",    // CJK
                                         "\xF0\x9F\x90\x89 dragon.jpg"));    // outside the BMP

TEST(PlatformTest, CreateFileDurablyNeverReplacesWhatExists) {
  TempDir temp;
  EXPECT_TRUE(platform::createFileDurably(temp / "new.json", "{}"));
  EXPECT_EQ(readFile(temp / "new.json"), "{}");

  // Something already there, file or folder, is reported as false; a missing parent folder throws
  // instead.
  EXPECT_FALSE(platform::createFileDurably(temp / "new.json", "other"));
  EXPECT_EQ(readFile(temp / "new.json"), "{}");
  std::filesystem::create_directory(temp / "folder");
  EXPECT_FALSE(platform::createFileDurably(temp / "folder", "other"));

  EXPECT_THROW(platform::createFileDurably(temp / "missing" / "a.json", "{}"),
               std::filesystem::filesystem_error);
}

TEST(PlatformTest, ReplaceFileDurablyMovesOverTheTarget) {
  TempDir temp;
  writeFile(temp / "old.json", "old");
  writeFile(temp / "new.json", "new");
  platform::replaceFileDurably(temp / "new.json", temp / "old.json");
  EXPECT_EQ(readFile(temp / "old.json"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp / "new.json"));

  // A missing source must fail before the target is touched.
  EXPECT_THROW(platform::replaceFileDurably(temp / "missing.json", temp / "old.json"),
               std::filesystem::filesystem_error);
  EXPECT_EQ(readFile(temp / "old.json"), "new");
}

}  // namespace
}  // namespace tavrune
