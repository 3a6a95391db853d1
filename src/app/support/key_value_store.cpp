/*
 * Keeps named boxes of key-value pairs in one SQLite file, a table for each box, with box_kinds
 * remembering the kind a box was made with. A store is opened first, openBox then checks the kind
 * and creates the table, and the boxes run their statements over the store's connection. The local
 * Statement class turns SQLite errors into exceptions; at start-up openStartupStore catches them,
 * logs one line and returns null.
 */
#include "app/support/key_value_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace tavrune {

namespace {

// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // When prepare fails SQLite leaves statement_ null, so nothing leaks although a throwing
  // constructor skips the destructor.
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes, so text
  // may go away before step runs.
  void bindText(int index, std::string_view text) {
    check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void bind(int index, const BoxValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
      check(sqlite3_bind_null(statement_, index));
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      check(sqlite3_bind_int64(statement_, index, *number));
    } else if (const auto* real = std::get_if<double>(&value)) {
      check(sqlite3_bind_double(statement_, index, *real));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      bindText(index, *text);
    } else {
      const auto& bytes = std::get<std::vector<std::uint8_t>>(value);
      check(sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
  }
  // True while a row is there.
  bool step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  std::string text(int column) const {
    // The text is fetched before its byte count because fetching may convert the value. A null
    // column gives an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  BoxValue value(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
      case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
      case SQLITE_TEXT:
        return text(column);
      case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        return std::vector<std::uint8_t>(
            data, data + sqlite3_column_bytes(statement_, column));
      }
      default:
        return std::monostate{};
    }
  }

 private:
  void check(int result) const {
    if (result != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// SQLite cannot bind a table name as a parameter, so the name goes into the SQL text and must not
// contain quotes.
bool validBoxName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFileName;
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr);
  if (result != SQLITE_OK) {
    // A failed open can still leave a handle to close, and the message belongs to that handle, so
    // the text is copied first.
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close(db);
    throw std::runtime_error(reason + " (" + file.string() + ")");
  }
  // From here the store owns db, so a throw below closes it through the destructor.
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, file));
  sqlite3_busy_timeout(db, 2000);
  try {
    // SQLite opens lazily: reading the schema proves the file is a database
    // that can be written. A damaged file fails here and stays untouched.
    store->execute("CREATE TABLE IF NOT EXISTS box_kinds (name TEXT PRIMARY KEY, kind TEXT NOT NULL) STRICT");
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + " (" + file.string() + ")");
  }
  return store;
}

KeyValueStore::~KeyValueStore() { sqlite3_close(db_); }

void KeyValueStore::execute(const std::string& sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string reason = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw std::runtime_error(reason);
  }
}

KeyValueBox& KeyValueStore::openBox(std::string_view name, BoxKind kind) {
  if (!validBoxName(name)) throw std::runtime_error("invalid box name: " + std::string(name));
  // boxes_ holds pointers to the boxes, so a reference handed out earlier stays valid when the
  // vector grows.
  for (auto& box : boxes_) {
    if (box->name() == name) {
      if (box->kind() != kind) throw std::runtime_error("box " + box->name() + " has another kind");
      return *box;
    }
  }
  const std::string kindText = kind == BoxKind::Text ? "text" : "untyped";
  {
    Statement select(db_, "SELECT kind FROM box_kinds WHERE name = ?1");
    select.bindText(1, name);
    if (select.step() && select.text(0) != kindText) {
      throw std::runtime_error("box " + std::string(name) + " holds " + select.text(0) + " values");
    }
  }
  // The box joins boxes_ only at the end, so a failing statement leaves the list as it was. In a
  // STRICT table an ANY column keeps each value in the type it was bound with.
  auto box = std::unique_ptr<KeyValueBox>(new KeyValueBox(*this, std::string(name), kind));
  // The name is checked above, so it is safe inside the statement text.
  execute("CREATE TABLE IF NOT EXISTS " + box->table() + " (key TEXT PRIMARY KEY, value " +
          (kind == BoxKind::Text ? "TEXT NOT NULL" : "ANY") + ") STRICT");
  Statement insert(db_, "INSERT OR IGNORE INTO box_kinds (name, kind) VALUES (?1, ?2)");
  insert.bindText(1, name);
  insert.bindText(2, kindText);
  insert.step();
  boxes_.push_back(std::move(box));
  return *boxes_.back();
}

void KeyValueStore::inTransaction(const std::function<void()>& work) {
  const std::size_t boxesBefore = boxes_.size();
  // IMMEDIATE takes the write lock now, so a competing writer shows before work runs. Calls do not
  // nest: SQLite refuses a BEGIN inside a transaction.
  execute("BEGIN IMMEDIATE");
  try {
    work();
    execute("COMMIT");
  } catch (...) {
    // A failed COMMIT lands here too. ROLLBACK's own result is ignored, so the first exception is
    // the one passed on. With 2 boxes open before and a third opened by work, the resize destroys
    // the third and ends references to it.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    boxes_.resize(boxesBefore);
    throw;
  }
}

std::string KeyValueBox::table() const { return "\"box_" + name_ + "\""; }

void KeyValueBox::put(std::string_view key, const BoxValue& value) {
  // Without this check the TEXT column would silently turn a number into text: 5 would come back
  // as "5".
  if (kind_ == BoxKind::Text && !std::holds_alternative<std::string>(value)) {
    throw std::invalid_argument("box " + name_ + " holds text values only");
  }
  Statement statement(store_->db_,
                      "INSERT OR REPLACE INTO " + table() + " (key, value) VALUES (?1, ?2)");
  statement.bindText(1, key);
  statement.bind(2, value);
  statement.step();
}

std::optional<BoxValue> KeyValueBox::get(std::string_view key) const {
  Statement statement(store_->db_, "SELECT value FROM " + table() + " WHERE key = ?1");
  statement.bindText(1, key);
  // No row gives nullopt, whereas a stored null gives a filled optional that holds monostate.
  if (!statement.step()) return std::nullopt;
  return statement.value(0);
}

bool KeyValueBox::remove(std::string_view key) {
  Statement statement(store_->db_, "DELETE FROM " + table() + " WHERE key = ?1");
  statement.bindText(1, key);
  statement.step();
  // The count is that of the latest change on this connection; key is the primary key, so it is 1
  // or 0.
  return sqlite3_changes(store_->db_) > 0;
}

std::vector<std::string> KeyValueBox::keys() const {
  // Replacing a key gives its row a new rowid, so it moves to the end: put a, b, then a again
  // lists b, a.
  Statement statement(store_->db_, "SELECT key FROM " + table() + " ORDER BY rowid");
  std::vector<std::string> keys;
  while (statement.step()) keys.push_back(statement.text(0));
  return keys;
}

std::unique_ptr<KeyValueStore> openStartupStore(const std::filesystem::path& documents,
                                                const std::function<void(std::string_view)>& log) {
  if (documents.empty()) {
    log("[KeyValueStore] No documents folder; starting without the key-value store");
    return nullptr;
  }
  try {
    std::filesystem::create_directories(documents);
    // open has already committed box_kinds by itself. If the transaction below throws, unwinding
    // closes the store before the catch logs.
    auto store = KeyValueStore::open(documents);
    // A first start creates the boxes: one commit, not one durable commit
    // per box before the first frame.
    store->inTransaction([&] {
      store->openBox(StartupBoxes::kCharacters, BoxKind::Text);
      store->openBox(StartupBoxes::kCampaigns, BoxKind::Text);
      store->openBox(StartupBoxes::kAssets, BoxKind::Untyped);
      store->openBox(StartupBoxes::kSession, BoxKind::Text);
      store->openBox(StartupBoxes::kSettings, BoxKind::Text);
    });
    return store;
  } catch (const std::exception& error) {
    log(std::string("[KeyValueStore] Starting without the key-value store: ") + error.what());
    return nullptr;
  }
}

}  // namespace tavrune
