/*
 * Checks how a campaign ZIP is unpacked in memory and then laid out as files in an install folder.
 * The decoding cases build an archive with makeZip, pass it to decodePackage, and look at either
 * the returned entries or the text of the PackageError. The writing cases hand entries on to
 * writePackage and read a temporary folder back. Entry names are tested both directly through
 * isSafeEntryName and inside whole archives, which pins the rule itself as well as its use while
 * decoding.
 */
#include "services/package_installer.h"

#include <gtest/gtest.h>

#include "support/network_support.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;
using test::filesBelow;
using test::makeZip;

// The names are deliberately not in alphabetical order: a decoder that sorted them would put
// "art/" first and fail here.
TEST(PackageInstallerTest, DecodesEntriesInStoredOrder) {
  const auto zip = makeZip({{"story/chapter_01/story.json", "{}"},
                            {"campaign.json", R"({"id":"x"})"},
                            {"art/", ""},
                            {"art/empty.png", ""}});
  const auto entries = decodePackage(zip);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "story/chapter_01/story.json");
  EXPECT_EQ(test::asText(entries[0].data), "{}");
  EXPECT_EQ(entries[1].name, "campaign.json");
  EXPECT_FALSE(entries[1].isFolder);
  EXPECT_EQ(test::asText(entries[1].data), R"({"id":"x"})");
  EXPECT_EQ(entries[2].name, "art/");
  // "art/" and "art/empty.png" both carry no data, so an entry can't be taken for a folder just
  // because it is empty.
  EXPECT_TRUE(entries[2].isFolder);
  EXPECT_FALSE(entries[3].isFolder);
  EXPECT_TRUE(entries[3].data.empty());
}

TEST(PackageInstallerTest, LargeEntriesSurviveCompression) {
  std::string big;
  // 7919 % 26 is 15, so the letters run a, p, e, ... and repeat after 26. The largest product,
  // 199999 * 7919 = 1583792081, still fits a 32-bit int.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + (i * 7919) % 26);
  const auto entries = decodePackage(makeZip({{"big.txt", big}}));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(test::asText(entries[0].data), big);
}

TEST(PackageInstallerTest, BytesThatAreNotAZipAreRefused) {
  const std::string text = "<html>not a package</html>";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // Caught by hand instead of with EXPECT_THROW because the message matters too. Only its start is
  // compared, which leaves the detail after the colon free to change.
  try {
    decodePackage(bytes);
    FAIL() << "garbage decoded";
  } catch (const PackageError& error) {
    EXPECT_TRUE(
        std::string(error.what()).starts_with("The campaign package is not a valid ZIP file: "))
        << error.what();
  }
  // Zero bytes are an error, not a package without entries.
  EXPECT_THROW(decodePackage({}), PackageError);
}

struct NameCase {
  const char* name;
  bool safe;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class EntryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNameTest, SafetyOfEntryNames) {
  EXPECT_EQ(isSafeEntryName(GetParam().name), GetParam().safe) << GetParam().name;
}

// Both slashes separate components. ".." is refused only as a whole component, so "..foo/bar..txt"
// passes while "a/.." fails even though it would stay inside the folder. A leading slash or a
// colon anywhere is refused. A lone "." fails, but "./" and "a/." pass.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameTest,
    ::testing::Values(NameCase{"campaign.json", true}, NameCase{"chapter_01/story.json", true},
                      NameCase{"art/", true}, NameCase{"./cover.jpg", true}, NameCase{"./", true},
                      NameCase{"..foo/bar..txt", true}, NameCase{"a/.hidden", true},
                      NameCase{"dir\\file.txt", true}, NameCase{"../evil.txt", false},
                      NameCase{"..", false}, NameCase{"a/../../evil.txt", false},
                      NameCase{"a/..", false}, NameCase{"..\\evil", false},
                      NameCase{"a\\..\\..\\evil", false}, NameCase{"/abs", false},
                      NameCase{"\\abs", false}, NameCase{"\\\\server\\share\\x", false},
                      NameCase{"C:/x", false}, NameCase{"c:x", false}, NameCase{"a/C:/x", false},
                      NameCase{"file.txt:stream", false}, NameCase{"", false}, NameCase{".", false},
                      NameCase{"a/.", true}));

class UnsafePackageTest : public ::testing::TestWithParam<const char*> {};

// One bad name is enough to refuse the package, although the sound campaign.json comes first. The
// message quotes the name as stored, backslashes included.
TEST_P(UnsafePackageTest, WholePackageIsRefused) {
  const auto zip = makeZip({{"campaign.json", "{}"}, {GetParam(), "gotcha"}});
  try {
    decodePackage(zip);
    FAIL() << "accepted " << GetParam();
  } catch (const PackageError& error) {
    EXPECT_EQ(std::string(error.what()),
              std::string("Refused campaign package: unsafe entry name \"") + GetParam() + "\"");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafePackageTest,
                         ::testing::Values("../evil.txt", "/abs", "..\\evil", "C:/x",
                                           "chapter_01/../../evil.txt"));

TEST(PackageInstallerTest, FolderNamesMustBeOneSafeName) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of "a\0b" at 3. As a plain C string it would end at the zero
  // byte and become "a", so the embedded zero would go untested.
  for (std::string_view bad :
       {""sv, "."sv, ".."sv, "a/b"sv, "/abs"sv, "a\\b"sv, "C:"sv, "x:y"sv, "a\0b"sv}) {
    EXPECT_FALSE(isSafeFolderName(bad)) << bad;
    EXPECT_THROW(checkFolderName(bad), PackageError) << bad;
  }
  for (std::string_view good : {"sunken_vault"sv, "My Campaign"sv, "..x"sv, "v1.2"sv}) {
    EXPECT_TRUE(isSafeFolderName(good)) << good;
    EXPECT_NO_THROW(checkFolderName(good));
  }
}

// The limit applies to the sum of the unpacked sizes and is inclusive: 600 + 600 = 1200 passes at
// 1200 and fails at 1199.
TEST(PackageInstallerTest, PackagesOverTheLimitsAreRefusedFromTheirHeaders) {
  const auto zip = makeZip({{"a.bin", std::string(600, '\0')}, {"b.bin", std::string(600, '\0')}});
  EXPECT_EQ(decodePackage(zip, {.maxUncompressedBytes = 1200}).size(), 2u);
  try {
    decodePackage(zip, {.maxUncompressedBytes = 1199});
    FAIL() << "over the size limit";
  } catch (const PackageError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Refused campaign package: it unpacks to more than 1199 bytes");
  }
  EXPECT_THROW(decodePackage(zip, {.maxEntries = 1}), PackageError);
}

TEST(PackageInstallerTest, WritesOverAnExistingFolderWithoutEmptyingIt) {
  test::TempDir dir;
  const fs::path install = dir / "campaigns/sunken_vault";
  test::writeFile(install / "campaign.json", "old manifest");
  // No entry of the new package has this path, so it survives only if the install folder isn't
  // cleared first.
  test::writeFile(install / "chapter_09/story.json", "only in the old install");

  const auto entries = decodePackage(makeZip({{"campaign.json", "new manifest"},
                                              {"chapter_01/story.json", "chapter one"},
                                              {"art/", ""},
                                              {"pictures\\item.png", "png"},
                                              {"empty.txt", ""}}));
  // The package has no entry for chapter_01/ or pictures/, so the writer has to create parent
  // folders itself and treat the backslash as a separator.
  writePackage(entries, install);

  EXPECT_EQ(test::readFile(install / "campaign.json"), "new manifest");
  EXPECT_EQ(test::readFile(install / "chapter_01/story.json"), "chapter one");
  EXPECT_EQ(test::readFile(install / "chapter_09/story.json"), "only in the old install");
  EXPECT_EQ(test::readFile(install / "pictures/item.png"), "png");
  // The full listing also catches leftovers, such as a temporary file or a file with a literal
  // backslash in its name.
  EXPECT_EQ(filesBelow(install),
            (std::vector<std::string>{
                "art/", "campaign.json", "chapter_01/", "chapter_01/story.json", "chapter_09/",
                "chapter_09/story.json", "empty.txt", "pictures/", "pictures/item.png"}));
}

TEST(PackageInstallerTest, WriteRefusesUnsafeEntriesBeforeWritingAnything) {
  test::TempDir dir;
  // Built by hand because decodePackage would already refuse the second name. The sound entry
  // comes first, so checking each name just before writing it would leave campaign.json behind.
  const std::vector<PackageEntry> entries = {
      {"campaign.json", false, {'{', '}'}},
      {"../evil.txt", false, {'x'}},
  };
  EXPECT_THROW(writePackage(entries, dir / "campaigns/x"), PackageError);
  EXPECT_TRUE(filesBelow(dir.path()).empty());
}

TEST(PackageInstallerTest, WriteFailureKeepsWhatWasWritten) {
  test::TempDir dir;
  const fs::path install = dir / "x";
  // "a" is written as a file, so "a/b.txt" cannot get its folder.
  const auto entries =
      decodePackage(makeZip({{"first.txt", "1"}, {"a", "file"}, {"a/b.txt", "2"}}));
  // Entries are written in stored order, so the first two are on disk when the third fails, and
  // nothing is rolled back.
  EXPECT_THROW(writePackage(entries, install), PackageError);
  EXPECT_EQ(test::readFile(install / "first.txt"), "1");
  EXPECT_EQ(test::readFile(install / "a"), "file");
}

}  // namespace
}  // namespace tavrune
