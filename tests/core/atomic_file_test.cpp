/*
 * Checks that writeFileAtomically either puts a complete file in place or leaves the old one, and
 * that failed reads, writes and copies throw filesystem_error. The bytes go to a temporary file
 * beside the target, then the beforeRename hook runs, then the rename replaces the target, so a
 * hook that throws stands for an interruption at the last moment. The write tests run once with
 * the durable flag off and once with it on, and list the folder afterwards to catch a forgotten
 * temporary.
 */
#include "services/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavrune {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Sorted because directory_iterator gives no fixed order, and the tests compare the whole list.
std::vector<std::string> folderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Both kinds of write (flushed to disk, and not flushed, for throwaway
// folders) replace files whole and clean up after themselves.
class AtomicWriteTest : public testing::TestWithParam<bool> {
 protected:
  // Sets only the flag and leaves beforeRename at its default; a test that wants an interruption
  // fills that in on its own copy.
  AtomicWriteHooks hooks() const { return {.durable = GetParam()}; }
};

INSTANTIATE_TEST_SUITE_P(Durability, AtomicWriteTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Durable") : std::string("NotFlushed");
                         });

TEST_P(AtomicWriteTest, CreatesAndReplacesWholeFileWithoutLeftovers) {
  TempDir temp;
  const auto file = temp / "hero.json";
  writeFileAtomically(file, std::string_view("{\"name\":\"Ser Aldric\",\"level\":12}"), hooks());
  EXPECT_EQ(readFile(file), "{\"name\":\"Ser Aldric\",\"level\":12}");

  // A shorter text replaces the whole file: nothing of the longer one remains.
  writeFileAtomically(file, std::string_view("{}"), hooks());
  EXPECT_EQ(readFile(file), "{}");

  // The zero byte would cut short code that treats the data as a C string; the expected value
  // passes its length, 4, for the same reason.
  const std::vector<std::uint8_t> bytes{0xFF, 0xD8, 0x00, 0xD9};
  writeFileAtomically(temp / "picture.jpg", bytes, hooks());
  EXPECT_EQ(readFile(temp / "picture.jpg"), std::string("\xFF\xD8\0\xD9", 4));

  EXPECT_EQ(folderNames(temp.path()), (std::vector<std::string>{"hero.json", "picture.jpg"}));
}

TEST_P(AtomicWriteTest, WriteInterruptedBeforeRenameLeavesOldFileReadable) {
  TempDir temp;
  const auto file = temp / "hero.json";
  writeFile(file, "{\"name\":\"old\"}");

  // Filled by the hook, so it also proves that the hook ran: were it still empty, the later check
  // that the temporary is gone would pass without testing anything.
  std::filesystem::path seenTemporary;
  AtomicWriteHooks interrupted = hooks();
  interrupted.beforeRename = [&](const std::filesystem::path& temporary) {
    seenTemporary = temporary;
    // The new bytes are complete in the temporary file before it replaces the target.
    EXPECT_EQ(readFile(temporary), "{\"name\":\"new\"}");
    // In the target's own folder the rename stays on one file system, which it needs to replace
    // the file in one step.
    EXPECT_EQ(temporary.parent_path(), temp.path());
    throw std::runtime_error("power cut");
  };
  EXPECT_THROW(writeFileAtomically(file, std::string_view("{\"name\":\"new\"}"), interrupted),
               std::runtime_error);

  ASSERT_FALSE(seenTemporary.empty());
  EXPECT_FALSE(std::filesystem::exists(seenTemporary));
  EXPECT_EQ(readFile(file), "{\"name\":\"old\"}");
  EXPECT_EQ(folderNames(temp.path()), std::vector<std::string>{"hero.json"});
}

TEST_P(AtomicWriteTest, FailureIsReportedAndLeavesNoTemporary) {
  TempDir temp;
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(temp / "taken.json" / "inside");
  EXPECT_THROW(writeFileAtomically(temp / "taken.json", std::string_view("{}"), hooks()),
               std::filesystem::filesystem_error);
  EXPECT_EQ(folderNames(temp.path()), std::vector<std::string>{"taken.json"});
  EXPECT_TRUE(std::filesystem::is_directory(temp / "taken.json" / "inside"));

  // A missing parent folder is an error too; the write does not create it.
  EXPECT_THROW(writeFileAtomically(temp / "missing" / "a.json", std::string_view("{}"), hooks()),
               std::filesystem::filesystem_error);
}

// A folder needs its own case, since some systems let a folder be opened as a stream and fail only
// at the read. The text with a zero byte must come back with all 3 bytes.
TEST(AtomicFileTest, ReadWholeFileRejectsMissingFilesAndFolders) {
  TempDir temp;
  EXPECT_THROW(readWholeFile(temp / "missing.json"), std::filesystem::filesystem_error);
  EXPECT_THROW(readWholeFile(temp.path()), std::filesystem::filesystem_error);
  writeFile(temp / "a.bin", std::string("a\0b", 3));
  EXPECT_EQ(readWholeFile(temp / "a.bin"), std::string("a\0b", 3));
}

// Source and target are the same file here, so emptying the target before the source is read would
// lose the picture.
TEST(AtomicFileTest, CopyOntoItselfKeepsTheBytes) {
  TempDir temp;
  const auto file = temp / "portrait.jpg";
  writeFile(file, "picture bytes");
  copyFileAtomically(file, file);
  EXPECT_EQ(readFile(file), "picture bytes");

  copyFileAtomically(file, temp / "copy.jpg");
  EXPECT_EQ(readFile(temp / "copy.jpg"), "picture bytes");
  EXPECT_THROW(copyFileAtomically(temp / "missing.jpg", temp / "other.jpg"),
               std::filesystem::filesystem_error);
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(std::filesystem::exists(temp / "other.jpg"));
}

}  // namespace
}  // namespace tavrune
