// The key-value boxes: typed and untyped values survive a reopen, and a store
// that cannot be opened is reported without touching the user's files.

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/support/key_value_store.h"

using namespace tavrune;

// Runs the store against real files, with a fresh temporary folder for each test. Where
// persistence matters, a first handle writes inside an inner scope and is destroyed there, so a
// second open of the same folder can see only what reached the disk. Box kinds are enforced on
// both sides: a Text box refuses other value types, and a recorded kind refuses a later open as
// the other kind. Startup goes through openStartupStore, which answers failure with an empty
// pointer and one log line, so its tests look at the pointer, the lines and the files.
class KeyValueStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void valuesSurviveReopening() {
    QTemporaryDir folder;
    const std::filesystem::path dir = folder.path().toStdString();
    {
      auto store = KeyValueStore::open(dir);
      auto& text = store->openBox("tavrune_session", BoxKind::Text);
      auto& any = store->openBox("tavrune_assets", BoxKind::Untyped);
      text.put("last", std::string("Ann"));
      text.put("last", std::string("Bo"));  // replaces
      any.put("n", std::int64_t{-7});
      any.put("r", 2.5);
      // The leading zero byte and 255 would be lost or altered if the bytes were handled as text.
      any.put("b", std::vector<std::uint8_t>{0, 255, 1});
      // An empty value is still an entry: it counts among the five keys below, while a key never
      // put reads as nothing.
      any.put("z", std::monostate{});
      any.put("'; DROP TABLE box_kinds; --", std::string("key text is data"));
      // The type is checked at the put, so the wrong value throws here instead of surfacing at a
      // later read.
      QVERIFY_THROWS_EXCEPTION(std::invalid_argument, text.put("n", std::int64_t{1}));
    }
    auto store = KeyValueStore::open(dir);
    auto& text = store->openBox("tavrune_session", BoxKind::Text);
    auto& any = store->openBox("tavrune_assets", BoxKind::Untyped);
    QCOMPARE(std::get<std::string>(*text.get("last")), std::string("Bo"));
    QCOMPARE(std::get<std::int64_t>(*any.get("n")), std::int64_t{-7});
    QCOMPARE(std::get<double>(*any.get("r")), 2.5);
    QVERIFY((std::get<std::vector<std::uint8_t>>(*any.get("b")) == std::vector<std::uint8_t>{0, 255, 1}));
    QVERIFY(std::holds_alternative<std::monostate>(*any.get("z")));
    QCOMPARE(any.keys().size(), std::size_t{5});
    QVERIFY(!text.get("missing"));
    // The result tells whether the key was there, so a second removal of the same key answers
    // false without throwing.
    QVERIFY(text.remove("last"));
    QVERIFY(!text.remove("last"));
    // A box keeps its kind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->openBox("tavrune_session", BoxKind::Untyped));
    // Box names are restricted: one with a space is refused even though no such box exists yet.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->openBox("bad name", BoxKind::Text));
  }

  // What a transaction wrote stays only when it finished: a box opened and a
  // value put before a failure are both gone, after a reopen too.
  void aFailedTransactionLeavesNothingBehind() {
    QTemporaryDir folder;
    const std::filesystem::path dir = folder.path().toStdString();
    {
      auto store = KeyValueStore::open(dir);
      // A callback that returns normally commits, and boxes may be opened inside it.
      store->inTransaction([&] { store->openBox("kept", BoxKind::Text).put("k", std::string("v")); });
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->inTransaction([&] {
        store->openBox("dropped", BoxKind::Text).put("k", std::string("v"));
        // Overwrites a value committed earlier, so the rollback has to restore "v" and not merely
        // drop new rows.
        store->openBox("kept", BoxKind::Text).put("k", std::string("changed"));
        throw std::runtime_error("stop");
      }));
      // The dropped box's kind was not recorded: it opens as the other kind.
      QVERIFY(!store->openBox("dropped", BoxKind::Untyped).get("k"));
    }
    // Reading through a new handle shows that the rollback holds on disk, not just in the first
    // handle's memory.
    auto store = KeyValueStore::open(dir);
    QCOMPARE(std::get<std::string>(*store->openBox("kept", BoxKind::Text).get("k")), std::string("v"));
  }

  void startupOpensTheFourBoxesInOneFile() {
    QTemporaryDir folder;
    std::vector<std::string> lines;
    auto store = openStartupStore(folder.path().toStdString(),
                                  [&](std::string_view line) { lines.emplace_back(line); });
    QVERIFY(store);
    QVERIFY(lines.empty());
    // Checked while the store is still open, so no second visible file may lie beside the database
    // even then.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList{QString::fromLatin1(KeyValueStore::kFileName.data())});
    // Opening a box as a kind other than its recorded one throws, so these calls also check the
    // kinds that startup gave.
    for (const char* box : {"tavrune_characters", "tavrune_campaigns", "tavrune_session"}) {
      store->openBox(box, BoxKind::Text).put("k", std::string("v"));
    }
    store->openBox("tavrune_assets", BoxKind::Untyped).put("k", std::int64_t{1});
  }

  void aStoreThatCannotOpenIsLoggedAndLeftAlone_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("damaged file") << "damaged";
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("no documents folder") << "none";
    QTest::newRow("documents path is a file") << "file";
  }

  void aStoreThatCannotOpenIsLoggedAndLeftAlone() {
    QFETCH(QString, situation);
    QTemporaryDir folder;
    std::filesystem::path dir = folder.path().toStdString();
    // Built before the branches below change dir; the damaged case writes and rereads this path.
    const std::filesystem::path file = dir / KeyValueStore::kFileName;
    const std::string garbage = "this is not a database, but it is the user's file\n";
    if (situation == "damaged") {
      std::ofstream(file) << garbage;
    } else if (situation == "readonly") {
      if (geteuid() == 0) QSKIP("root writes into read-only folders");
      // Replaces all permissions: the folder can be listed and entered, but no file can be created
      // in it.
      std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_exec);
    } else if (situation == "file") {
      dir /= "not_a_folder";
      std::ofstream(dir) << garbage;
    } else {
      dir.clear();
    }
    std::vector<std::string> lines;
    auto store = openStartupStore(dir, [&](std::string_view line) { lines.emplace_back(line); });
    QVERIFY(!store);
    QCOMPARE(lines.size(), std::size_t{1});
    QVERIFY(lines.front().starts_with("[KeyValueStore] "));
    if (situation == "damaged") {
      std::ifstream in(file);
      const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      QCOMPARE(kept, garbage);
    }
    if (situation == "readonly") {
      // Gives the owner full rights again before QTemporaryDir cleans up the folder.
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
  }
};

QTEST_GUILESS_MAIN(KeyValueStoreTest)
#include "key_value_store_test.moc"
