// What only Windows does: the known folder "Documents", replacing a file with
// MoveFileExW, and UTF-16 file names for characters with letters outside ASCII.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "services/atomic_file.h"
#include "services/character_storage_service.h"
#include "services/environment.h"
#include "services/name_keys.h"
#include "support/storage_fixture.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::readFile;
using test::ScopedEnvironment;
using test::StorageFixture;
using test::TempDir;
using test::writeFile;

// The names of a folder's entries exactly as the system holds them (UTF-16).
std::vector<std::wstring> wideNames(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// Points the user's known folder "Documents" elsewhere for one test, as a
// moved or synchronised Documents folder does (the "Personal" entry of the
// user's shell folders), and restores it after.
class RedirectedDocuments {
 public:
  explicit RedirectedDocuments(const std::filesystem::path& folder) {
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(key_, L"Personal", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      original_.resize(size);
      hadValue_ = ::RegQueryValueExW(key_, L"Personal", nullptr, &type_, original_.data(), &size) ==
                  ERROR_SUCCESS;
    }
    const std::wstring& text = folder.native();
    redirected_ =
        ::RegSetValueExW(key_, L"Personal", 0, REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  RedirectedDocuments(const RedirectedDocuments&) = delete;
  RedirectedDocuments& operator=(const RedirectedDocuments&) = delete;
  ~RedirectedDocuments() {
    if (key_ == nullptr) return;
    if (hadValue_) {
      ::RegSetValueExW(key_, L"Personal", 0, type_, original_.data(),
                       static_cast<DWORD>(original_.size()));
    } else if (redirected_) {
      ::RegDeleteValueW(key_, L"Personal");
    }
    ::RegCloseKey(key_);
  }
  bool redirected() const { return redirected_; }

 private:
  static constexpr const wchar_t* kShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  HKEY key_ = nullptr;
  DWORD type_ = REG_EXPAND_SZ;
  std::vector<BYTE> original_;
  bool hadValue_ = false;
  bool redirected_ = false;
};

TEST(WindowsPlatformTest, DocumentsFolderFollowsTheKnownFolder) {
  TempDir temp;
  // "Dokumente Émile": the folder's name is not ANSI-safe everywhere.
  const auto documents = temp.path() / L"Dokumente \u00C9mile";
  std::filesystem::create_directories(documents);
  RedirectedDocuments redirect(documents);
  ASSERT_TRUE(redirect.redirected());

  EXPECT_TRUE(std::filesystem::equivalent(platform::documentsFolder(), documents));
  ScopedEnvironment variables;
  variables.set("TAVRUNE_DOCUMENTS_DIR", std::nullopt);
  EXPECT_TRUE(std::filesystem::equivalent(platformDocumentsDir(), documents));
  // The variable still takes precedence, as on Linux.
  variables.set("TAVRUNE_DOCUMENTS_DIR", test::pathText(temp.path()));
  EXPECT_EQ(platformDocumentsDir(), temp.path());
}

TEST(WindowsPlatformTest, AtomicWriteReplacesAnExistingFileAndLeavesNoTemporary) {
  TempDir temp;
  const auto file = temp / "ser_aldric.json";
  writeFile(file, "{\"level\":1,\"old\":\"longer text than the new one\"}");

  AtomicWriteHooks hooks;
  hooks.beforeRename = [&](const std::filesystem::path& temporary) {
    // Until the move, the old file is whole and the new bytes wait beside it.
    EXPECT_EQ(readFile(file), "{\"level\":1,\"old\":\"longer text than the new one\"}");
    EXPECT_EQ(readFile(temporary), "{\"level\":2}");
  };
  writeFileAtomically(file, std::string_view("{\"level\":2}"), hooks);
  EXPECT_EQ(readFile(file), "{\"level\":2}");
  EXPECT_EQ(wideNames(temp.path()), std::vector<std::wstring>{L"ser_aldric.json"});

  // A file that a reader holds open for a moment is replaced once it is closed.
  HANDLE reader = ::CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::CloseHandle(reader);
  });
  EXPECT_NO_THROW(writeFileAtomically(file, std::string_view("{\"level\":3}")));
  closer.join();
  EXPECT_EQ(readFile(file), "{\"level\":3}");
  EXPECT_EQ(wideNames(temp.path()), std::vector<std::wstring>{L"ser_aldric.json"});
}

TEST(WindowsPlatformTest, CharacterWithLettersOutsideAsciiRoundTripsThroughItsFileName) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // "Émile Ørsted", with a portrait in a folder whose name is not ASCII either.
  const std::string name = "\xC3\x89mile \xC3\x98rsted";
  const auto pictures = fixture.temp.path() / L"Bilder \u00D8";
  writeFile(pictures / L"\u00E9mile.png", "portrait bytes");
  Protagonist hero;
  hero.name = name;
  hero.portraitAsset = test::pathText(pictures / L"\u00E9mile.png");

  const Protagonist saved = service.saveCharacter(hero);

  // The file names on disk carry the real letters, not their ANSI bytes.
  std::wstring stem = platform::pathFromUtf8(fileStem(name)).wstring();
  ASSERT_NE(stem.find(L"rsted"), std::wstring::npos);
  EXPECT_EQ(stem.find(L'\u00C3'), std::wstring::npos);
  auto names = wideNames(fixture.charactersDir());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{stem + L".jpg", stem + L".json"}));
  EXPECT_EQ(saved.portraitAsset, test::pathText(fixture.charactersDir() / (stem + L".jpg")));

  const auto loaded = service.loadSavedUserCharacters();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, name);
  EXPECT_EQ(loaded[0].portraitAsset, saved.portraitAsset);
  EXPECT_EQ(readFile(platform::pathFromUtf8(loaded[0].portraitAsset)), "portrait bytes");
}

TEST(WindowsPlatformTest, NamesThatWindowsRefusesAsFileNamesStillSaveAndLoad) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // ":" would write into a hidden stream of "ser", "con" names the console.
  const std::vector<std::string> names = {"Who?", "Ser: Aldric", "Con", "nul", "A<b>|c*\"d"};
  for (const auto& name : names) {
    Protagonist hero;
    hero.name = name;
    service.saveCharacter(hero);
  }
  auto files = wideNames(fixture.charactersDir());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::wstring>{L"a_b__c__d.json", L"con_.json", L"nul_.json",
                                              L"ser__aldric.json", L"who_.json"}));
  std::vector<std::string> loaded;
  for (const auto& character : service.loadSavedUserCharacters()) loaded.push_back(character.name);
  std::sort(loaded.begin(), loaded.end());
  auto expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(itemSlug("Con"), "con_");
}

TEST(WindowsPlatformTest, PathsAreWrittenWithForwardSlashes) {
  EXPECT_EQ(platform::utf8FromPath(std::filesystem::path(L"C:\\Users\\\u00C9mile\\Documents")),
            "C:/Users/\xC3\x89mile/Documents");
  EXPECT_EQ(platform::pathFromUtf8("C:/Users/\xC3\x89mile").native(), L"C:/Users/\u00C9mile");
}

}  // namespace
}  // namespace tavrune
