#pragma once

// The key-value store of named boxes: one SQLite database in a folder, one
// table per box. A text box holds text values; an untyped box holds any of
// null, integer, real, text or bytes. The store is opened at start-up and
// kept open; nothing else in the program depends on what the boxes hold.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace tavrune {

// A value of an untyped box.
using BoxValue =
    std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

enum class BoxKind { Text, Untyped };

class KeyValueStore;

// One open box; valid while its store lives.
class KeyValueBox {
 public:
  const std::string& name() const { return name_; }
  BoxKind kind() const { return kind_; }

  // Stores a value under key (replacing any). A text box takes text only:
  // another kind of value there throws std::invalid_argument.
  void put(std::string_view key, const BoxValue& value);
  std::optional<BoxValue> get(std::string_view key) const;
  bool remove(std::string_view key);
  std::vector<std::string> keys() const;

 private:
  friend class KeyValueStore;
  KeyValueBox(KeyValueStore& store, std::string name, BoxKind kind)
      : store_(&store), name_(std::move(name)), kind_(kind) {}
  std::string table() const;

  KeyValueStore* store_;
  std::string name_;
  BoxKind kind_;
};

class KeyValueStore {
 public:
  // The database file in the folder given to open.
  static constexpr std::string_view kFileName = "tavrune_boxes.sqlite3";

  // Opens (creating when missing) the store in folder. Throws
  // std::runtime_error with SQLite's reason when the folder cannot hold it or
  // the file is not a database. A file that is not a database is left as it is.
  static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& folder);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens a box, creating its table when missing; the same name gives the
  // same box. Box names are letters, digits and "_". Throws std::runtime_error
  // on failure or when the box exists with the other kind.
  KeyValueBox& openBox(std::string_view name, BoxKind kind);

  // Runs work inside one transaction, so that what it writes reaches the disk
  // with one durable commit (creating several boxes costs one commit, not one
  // each). When work throws, everything it did is rolled back (boxes it
  // opened included) and the exception passes on.
  void inTransaction(const std::function<void()>& work);

  const std::filesystem::path& file() const { return file_; }

 private:
  friend class KeyValueBox;
  KeyValueStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
  void execute(const std::string& sql) const;

  sqlite3* db_;
  std::filesystem::path file_;
  std::vector<std::unique_ptr<KeyValueBox>> boxes_;
};

// The boxes of the program, opened in order at start-up: the four the
// program has always had, then the reader's settings (text values).
struct StartupBoxes {
  static constexpr std::string_view kCharacters = "tavrune_characters";
  static constexpr std::string_view kCampaigns = "tavrune_campaigns";
  static constexpr std::string_view kAssets = "tavrune_assets";
  static constexpr std::string_view kSession = "tavrune_session";
  static constexpr std::string_view kSettings = "tavrune_settings";
};

// Opens the store in the documents folder and its boxes. On any failure
// (no documents folder, a read-only folder, a damaged file) writes one line
// through log and returns null: the program starts without the store, whose
// contents nothing depends on. Never deletes or rewrites an existing file.
std::unique_ptr<KeyValueStore> openStartupStore(const std::filesystem::path& documents,
                                                const std::function<void(std::string_view)>& log);

}  // namespace tavrune
