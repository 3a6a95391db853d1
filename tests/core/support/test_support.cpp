/*
 * Gives the tests their working ground: temporary folders, whole-file reading and writing, a
 * generated campaign of two nodes, and guards for process-wide state. The folder and guard classes
 * make their change when constructed or set and undo it in their destructors, so a test that
 * returns early is cleaned up as well. Paths and environment values pass through the platform
 * helpers, which keeps the strings the tests handle in UTF-8.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/platform.h"

namespace tavrune::test {

// Draws random names until one is new. create_directory returns false for a folder that already
// exists, so another test's folder is never taken over; a real error, such as a missing base
// folder, throws at once instead of using up the attempts.
TempDir::TempDir() {
  std::random_device device;
  std::mt19937_64 random(device());
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("tavrune-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("could not create a temporary folder");
}

// Works through error codes, because an exception leaving a destructor would end the whole test
// program.
TempDir::~TempDir() {
  std::error_code ignored;
  // Restore write permission on anything a test made read-only before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator moves on, so a folder has its owner rights back by the time the
    // iterator tries to enter it. Adding the bits keeps the others as they were.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

// Replaces an existing file. Binary mode keeps line breaks exactly as given on every platform.
void writeFile(const std::filesystem::path& file, std::string_view text) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Catches a failed open too: writing to a stream that did not open leaves it failed.
  if (!out) throw std::runtime_error("could not write " + file.string());
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("could not read " + file.string());
  std::ostringstream text;
  // For an empty file this insertion marks text as failed, but str() still returns the empty
  // string.
  text << in.rdbuf();
  return text.str();
}

// Sorts because directory iteration has no defined order. A folder holding only a/b.txt gives "a/"
// and "a/b.txt".
std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.push_back(pathText(entry.path().lexically_relative(folder)) +
                    (entry.is_directory() ? "/" : ""));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The two documents must agree: the chapter's path is the folder the story is written to, the
// choice's target is the second node's id, and the flag it sets has the key of the required
// milestone.
void writeSmallCampaign(const std::filesystem::path& folder, std::string_view id,
                        std::string_view version, std::string_view text) {
  boost::json::object manifest{
      {"id", id},
      {"title", "Campaign " + std::string(id)},
      {"author", "A. Writer"},
      {"version", version},
      {"description", "A short test campaign."},
      {"cover_asset", "cover.jpg"},
      {"chapters",
       boost::json::array{boost::json::object{
           {"id", "chapter_01"}, {"number", 1}, {"title", "One"}, {"path", "chapter_01"}}}}};
  writeFile(folder / "campaign.json", boost::json::serialize(manifest));
  // The id is part of the contents, so campaigns with different ids also have different covers.
  writeFile(folder / "cover.jpg", std::string("\xff\xd8\xff\xe0 cover of ") + std::string(id));
  boost::json::object story{
      {"chapter_title", "One"},
      {"starting_node", "start"},
      {"nodes",
       boost::json::object{
           {"start",
            boost::json::object{
                {"id", "start"},
                {"text", text},
                {"choices",
                 boost::json::array{boost::json::object{
                     {"id", "finish"},
                     {"text", "Go through"},
                     {"target_node", "end"},
                     {"actions", boost::json::array{boost::json::object{{"type", "SET_FLAG"},
                                                                        {"key", "completed"},
                                                                        {"value", true}}}}}}}}},
           {"end",
            boost::json::object{
                {"id", "end"}, {"text", "The end."}, {"choices", boost::json::array{}}}}}},
      {"milestones",
       boost::json::object{{"completed", boost::json::object{{"title", "Through"},
                                                             {"description", "Go through."},
                                                             {"is_required", true}}}}}};
  writeFile(folder / "chapter_01/story.json", boost::json::serialize(story));
}

boost::json::object parseObject(std::string_view text) {
  return boost::json::parse(text).as_object();
}

std::filesystem::path dataDir() {
  return platform::pathFromUtf8(TAVRUNE_TEST_DATA);
}

std::string pathText(const std::filesystem::path& path) {
  return platform::utf8FromPath(path);
}

namespace {

std::optional<std::string> environmentValue(const std::string& name) {
  auto value = platform::environmentPath(name.c_str());
  if (!value) return std::nullopt;
  return platform::utf8FromPath(*value);
}

// No value removes the variable, which lets the destructor below bring back the state of a
// variable that was not set before.
void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // Wide values keep letters outside the ANSI code page; an empty value unsets.
  const std::wstring wideName(name.begin(), name.end());
  const std::wstring wideValue = value ? platform::pathFromUtf8(*value).native() : std::wstring();
  ::_wputenv_s(wideName.c_str(), wideValue.c_str());
#else
  // The final 1 makes setenv replace a value that is already there.
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

}  // namespace

// Undoes the changes newest first. If X was unset and a test set it to "1" and then "2", the saved
// values are none and "1"; going backwards restores "1" and then unsets X, while going forwards
// would leave "1" behind.
ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    setEnvironmentValue(it->first, it->second);
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
  saved_.emplace_back(name, environmentValue(name));
  setEnvironmentValue(name, value);
}

// The old folder is recorded before the change. If the change throws, the destructor does not run
// and the working folder is still the old one.
ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace tavrune::test
