// The reader's settings and reading aloud: every setting survives a restart
// through the key-value store, stored values that do not read fall back to
// their defaults, the desktop's wish for reduced motion yields to the
// reader's own choice, and the narrator is handed each turn's scene in
// reading order (through a recording narrator, so no audio is needed).

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "app/reading/reading_settings.h"
#include "app/reading/speech_narrator.h"
#include "app/reading/story_narration.h"
#include "app/support/key_value_store.h"
#include "app_test_fixture.h"

using namespace tavrune;

namespace {

// Checks ReadingSettings alone over a real store, then the text that StoryNarration and
// SpeechNarrator build, and last the whole chain in a running game. Settings start at defaults,
// take stored values when a box is attached, and write each later change to that box as text. In
// the chain, a turn or a switch of reading aloud makes the narration hand a list of parts to the
// fixture's narrator, which records readings, stops and the rate for the tests to count. The
// helper here builds a choice map with the four keys the narration reads.
QVariantMap choice(const QString& text, bool available, const QString& caption = {},
                   const QString& lock = {}) {
  return {{"text", text}, {"available", available}, {"checkCaption", caption}, {"lockText", lock}};
}

}  // namespace

class ReadingTest : public QObject {
  Q_OBJECT

 private slots:
  void everySettingIsKeptAcrossStarts() {
    QTemporaryDir folder;
    const std::filesystem::path dir = folder.path().toStdString();
    std::vector<std::string> lines;
    const auto log = [&](std::string_view line) { lines.emplace_back(line); };
    {
      // The settings hold a pointer to a box owned by this store, so the store is declared first
      // and destroyed last.
      auto store = openStartupStore(dir, log);
      QVERIFY(store);
      ReadingSettings settings(nullptr);
      settings.attach(&store->openBox(StartupBoxes::kSettings, BoxKind::Text), log);
      // Two steps up from the default: 100 to 110, then 110 to 125, the size expected after the
      // restart.
      settings.enlargeText();
      settings.enlargeText();
      settings.setReadAloud(true);
      // A Text box holds only strings, so the rate makes a round trip through text, sign and
      // fraction included.
      settings.setSpeechRate(-0.3);
      settings.setReducedMotion(true);
      settings.setHighContrast(true);
    }
    auto store = openStartupStore(dir, log);
    ReadingSettings settings(nullptr);
    settings.attach(&store->openBox(StartupBoxes::kSettings, BoxKind::Text), log);
    QCOMPARE(settings.textSizePercent(), 125);
    QCOMPARE(settings.readAloud(), true);
    QCOMPARE(settings.speechRate(), -0.3);
    QCOMPARE(settings.reducedMotion(), true);
    QCOMPARE(settings.highContrast(), true);
    // Covers both starts: neither opening the store, writing the settings nor reading them back
    // may log a line.
    QVERIFY(lines.empty());
    // The four boxes the program always had are still there, untouched.
    for (auto box : {StartupBoxes::kCharacters, StartupBoxes::kCampaigns, StartupBoxes::kSession}) {
      QVERIFY(store->openBox(box, BoxKind::Text).keys().empty());
    }
  }

  void textSizeMovesInStepsBetween80And200() {
    ReadingSettings settings(nullptr);
    QCOMPARE(settings.textSizePercent(), 100);
    QList<int> sizes;
    // Five presses climb from 100 to 200; the other three must stay at the top step without
    // wrapping round.
    for (int i = 0; i < 8; ++i) {
      settings.enlargeText();
      sizes.append(settings.textSizePercent());
    }
    QCOMPARE(sizes, (QList<int>{110, 125, 150, 175, 200, 200, 200, 200}));
    sizes.clear();
    // Seven presses go from 200 down to 80, passing 90, which the climb from 100 never touched;
    // the last three stay there.
    for (int i = 0; i < 10; ++i) {
      settings.shrinkText();
      sizes.append(settings.textSizePercent());
    }
    QCOMPARE(sizes, (QList<int>{175, 150, 125, 110, 100, 90, 80, 80, 80, 80}));
    settings.resetTextSize();
    // The scale is the percentage as a factor, so 100 percent gives 1.0.
    QCOMPARE(settings.textScale(), 1.0);
  }

  // Two kinds of bad value are told apart: a number off the steps or out of range is moved to an
  // allowed one silently, while text that is no usable number or flag gives the default and one
  // log line.
  void storedValuesThatDoNotReadKeepTheirDefaults_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged");
    // 130 lies 5 from the 125 step and 20 from 150, so it reads as 125.
    QTest::newRow("size between steps") << "text_size" << "130" << "125" << false;
    QTest::newRow("size too large") << "text_size" << "1000" << "200" << false;
    QTest::newRow("size negative") << "text_size" << "-5" << "80" << false;
    QTest::newRow("size not a number") << "text_size" << "huge" << "100" << true;
    // The whole text must be a number; a leading 150 is not enough.
    QTest::newRow("size with trailing text") << "text_size" << "150%" << "100" << true;
    QTest::newRow("flag not a flag") << "read_aloud" << "yes" << "false" << true;
    QTest::newRow("rate beyond fastest") << "speech_rate" << "7" << "1" << false;
    // Number parsers commonly accept "nan", so it needs a refusal of its own; limiting it to a
    // range by comparisons would not catch it.
    QTest::newRow("rate not finite") << "speech_rate" << "nan" << "0" << true;
    QTest::newRow("contrast empty") << "high_contrast" << "" << "false" << true;
  }

  void storedValuesThatDoNotReadKeepTheirDefaults() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(bool, logged);
    QTemporaryDir folder;
    auto store = KeyValueStore::open(folder.path().toStdString());
    auto& box = store->openBox(StartupBoxes::kSettings, BoxKind::Text);
    box.put(key.toStdString(), stored.toStdString());
    std::vector<std::string> lines;
    ReadingSettings settings(nullptr);
    settings.attach(&box, [&](std::string_view line) { lines.emplace_back(line); });
    // Brings settings of different types to text for one comparison: a flag becomes "true" or
    // "false", and a rate of 1.0 becomes "1". A key not named here falls to the last branch, so a
    // row for a new setting needs its own branch.
    const QString value = key == "text_size"     ? QString::number(settings.textSizePercent())
                          : key == "read_aloud"  ? QVariant(settings.readAloud()).toString()
                          : key == "speech_rate" ? QString::number(settings.speechRate())
                                                 : QVariant(settings.highContrast()).toString();
    QCOMPARE(value, expected);
    QCOMPARE(lines.size(), logged ? std::size_t{1} : std::size_t{0});
    if (logged) QVERIFY(QString::fromStdString(lines[0]).startsWith("[ReadingSettings] "));
    // Reading never writes: what was stored stays until the reader changes it.
    QCOMPARE(std::get<std::string>(*box.get(key.toStdString())), stored.toStdString());
  }

  void aFailedWriteKeepsTheSettingForTheRunAndSaysSo() {
    QTemporaryDir folder;
    auto store = KeyValueStore::open(folder.path().toStdString());
    auto& box = store->openBox(StartupBoxes::kSettings, BoxKind::Text);
    std::vector<std::string> lines;
    ReadingSettings settings(nullptr);
    settings.attach(&box, [&](std::string_view line) { lines.emplace_back(line); });
    // Another program holds the database's write lock.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(store->file().c_str(), &other), SQLITE_OK);
    // With no busy wait, a lock that cannot be had fails the next statement at once instead of
    // delaying the test.
    sqlite3_busy_timeout(other, 0);
    // An exclusive transaction keeps the store's own connection from writing until the rollback
    // below.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The write fails inside this call, yet nothing is thrown: the new value holds in memory and
    // the failure goes to the log.
    settings.setHighContrast(true);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(settings.highContrast(), true);
    QCOMPARE(lines.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(lines[0]).startsWith("[ReadingSettings] Could not keep high_contrast"));
  }

  void theDesktopsWishYieldsToTheReadersChoice() {
    ReadingSettings fresh(nullptr);
    // No box is attached and nothing was chosen, so the desktop's wish takes effect.
    fresh.applyDesktopReducedMotion(true);
    QCOMPARE(fresh.reducedMotion(), true);

    QTemporaryDir folder;
    auto store = KeyValueStore::open(folder.path().toStdString());
    auto& box = store->openBox(StartupBoxes::kSettings, BoxKind::Text);
    // A stored "false" equals the default in value but counts as a choice, so the desktop must not
    // override it.
    box.put("reduced_motion", std::string("false"));
    ReadingSettings chosen(nullptr);
    chosen.attach(&box, nullptr);
    chosen.applyDesktopReducedMotion(true);
    QCOMPARE(chosen.reducedMotion(), false);

    ReadingSettings changedByHand(nullptr);
    // Sets the value it already has. The setter must still note that the reader chose, so an early
    // return for an unchanged value would break this case.
    changedByHand.setReducedMotion(false);
    changedByHand.applyDesktopReducedMotion(true);
    QCOMPARE(changedByHand.reducedMotion(), false);
  }

  void aSceneIsReadPlaceTextThenNumberedChoices() {
    const QVariantList choices{
        choice("Walk to the mill race", true),
        choice("Climb the wheel", true, "Check: STRENGTH (DC 12)"),
        choice("Force the door", false, "Check: STRENGTH (DC 14)", "The door is barred."),
        choice("Unlock the cellar", false, {}, "Requires: brass_key"),
        choice("Wait", false),
    };
    // Numbers follow the position in the list, so locked choices keep theirs and the spoken number
    // matches the choice's place. The scene text is trimmed at its ends but keeps its inner blank
    // line. A check caption comes before the lock, and a choice that is unavailable without a
    // reason ends in a bare "Locked".
    QCOMPARE(StoryNarration::readingOf("Mill Yard", "  The mill stands silent.\n\nRain.  ", choices),
             (QStringList{"Mill Yard", "The mill stands silent.\n\nRain.", "1: Walk to the mill race",
                          "2: Climb the wheel. Check: STRENGTH (DC 12)",
                          "3: Force the door. Check: STRENGTH (DC 14). Locked: The door is barred.",
                          "4: Unlock the cellar. Locked: Requires: brass_key", "5: Wait. Locked"}));
    // No room name and no text: only the choices.
    QCOMPARE(StoryNarration::readingOf("", " ", {choice("Go", true)}), QStringList{"1: Go"});
    // The engine hears one text, a sentence and a line per part.
    QCOMPARE(SpeechNarrator::utterance({"Mill Yard", "It rains.", "", "1: Go", "2: Stay?"}),
             QString("Mill Yard.\nIt rains.\n1: Go.\n2: Stay?"));
  }

  void everyTurnIsReadWhileReadingAloudIsOn() {
    test::AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("old_mill"));
    auto& narrator = fixture.narrator();
    auto& settings = fixture.readingSettings();
    auto& game = fixture.gameControllerProvider();

    QVERIFY(fixture.startCampaign("old_mill", "Wren"));
    QVERIFY(narrator.readings.isEmpty());  // off by default

    settings.setReadAloud(true);  // turning it on reads the scene in view
    QCOMPARE(narrator.readings.size(), 1);
    const QStringList yard = narrator.readings.last().toStringList();
    // Compares with a reading built from the game's present state, so the test holds the narration
    // to what is in view; the literal lines below then pin the wording.
    QCOMPARE(yard, StoryNarration::readingOf(game.currentRoomName(), game.situationPlainText(),
                                             game.allCurrentChoices()));
    QCOMPARE(yard.first(), game.currentRoomName());
    QVERIFY(yard.contains("1: Walk to the mill race"));
    QVERIFY(yard.contains("4: Force the door. Check: STRENGTH (DC 14). Locked: The door is barred."));

    // The game counts choices from 0 and the reading from 1, so this takes the choice read as "1:
    // Walk to the mill race".
    game.makeChoice(0);  // walk: a new node, read in place of the last
    QCOMPARE(narrator.readings.size(), 2);
    const QStringList race = narrator.readings.last().toStringList();
    // Looks for a part equal to the whole sentence; the check for -1 must come before text + 1 is
    // used as an index.
    const auto text = race.indexOf("The race runs dark and fast.");
    QVERIFY(text >= 0);
    QCOMPARE(race.value(text + 1), QString("1: Back to the yard"));

    fixture.storyNarration().readAgain();  // R
    QCOMPARE(narrator.readings.size(), 3);
    // Reading again hands over the same parts as a new reading, without any turn being played.
    QCOMPARE(narrator.readings[2], narrator.readings[1]);

    settings.setSpeechRate(0.5);
    QCOMPARE(narrator.rate, 0.5);

    // Earlier steps may have stopped the narrator too, so the checks below count from here.
    const int stops = narrator.stops;
    settings.setReadAloud(false);
    QCOMPARE(narrator.stops, stops + 1);
    // The game moves on while reading is off, and neither the turn nor an explicit request to read
    // again may reach the narrator.
    game.makeChoice(0);
    fixture.storyNarration().readAgain();
    QCOMPARE(narrator.readings.size(), 3);  // nothing read while off

    settings.setReadAloud(true);
    QCOMPARE(narrator.readings.size(), 4);
    game.exitToMenu();  // leaving the game silences it
    // One stop came from switching off and one from leaving the game, so switching on again and
    // the silent turn added none.
    QCOMPARE(narrator.stops, stops + 2);
  }
};

QTEST_GUILESS_MAIN(ReadingTest)
#include "reading_test.moc"
