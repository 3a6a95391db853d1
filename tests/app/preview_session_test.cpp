// The author's preview: a campaign folder edited on disk while it plays, the
// way an editor saves (a new file renamed over the old one, or a write in
// place), followed by the game without losing the player's place.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "app/preview/preview_session.h"
#include "app_test_fixture.h"
#include "authoring/campaign_source.h"

using tavrune::test::AppTestFixture;

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a new file beside the target and renames it over the target.
void saveByRename(const QString& path, const QByteArray& text) {
  const QString scratch = path + QStringLiteral(".saving");
  QFile file(scratch);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(text), text.size());
  file.close();
  QVERIFY(std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) == 0);
}

void saveInPlace(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(text), text.size());
}

QString errorCodes(const tavrune::PreviewSession& session) {
  QStringList codes;
  for (const QVariant& error : session.errors()) {
    const QVariantMap map = error.toMap();
    codes << map.value("file").toString() + " " + map.value("code").toString();
  }
  return codes.join(u',');
}

// Plays the first or last available choice by its index in the node.
QVariant play(tavrune::GameControllerProvider& game, bool last = false) {
  const QVariantList available = game.availableChoices();
  return game.makeChoice(
      (last ? available.last() : available.first()).toMap().value("index").toInt());
}

}  // namespace

class PreviewSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void followsEveryEditAndKeepsTheLastGoodStory() {
    AppTestFixture fixture;
    QTemporaryDir work;
    const QString folder = work.filePath("lantern");
    std::filesystem::copy(AppTestFixture::dataDir() / "campaigns/lantern", folder.toStdString(),
                          std::filesystem::copy_options::recursive);
    const QString storyFile = folder + "/chapter_01/story.json";

    tavrune::PreviewSession session(fixture.environment(), fixture.gameControllerProvider());
    session.setSettleDelay(40);
    const auto& environment = fixture.environment();
    QVERIFY(session.open(folder, [&](const tavrune::CampaignManifest& campaign) {
      return tavrune::authoringHero(environment, campaign, std::nullopt);
    }));
    auto& game = fixture.gameControllerProvider();
    QVERIFY(session.active());
    QVERIFY2(session.errors().isEmpty(), qPrintable(errorCodes(session)));
    QCOMPARE(game.currentNodeId(), "porch");
    QVERIFY(session.nodeIds().contains("hall"));
    QVERIFY(session.flagNames().contains("went_in"));

    // Play a turn, then change the text of the node the player stands on.
    play(game);
    QCOMPARE(game.currentNodeId(), "hall");
    const QByteArray original = readAll(storyFile);
    saveByRename(storyFile, QByteArray(original).replace("The hall is dark.", "The hall is lit."));
    QTRY_COMPARE_WITH_TIMEOUT(game.resolvedDescription(), "The hall is lit.", 3000);
    QCOMPARE(game.currentNodeId(), "hall");
    QCOMPARE(game.moves(), 1);
    QCOMPARE(game.score(), 50);  // went_in is still set
    QVERIFY(session.notice().isEmpty());

    // A half-written document: the errors show, the old story plays on.
    QSignalSpy reloaded(&session, &tavrune::PreviewSession::reloaded);
    saveInPlace(storyFile, "{\"nodes\": {\"porch\": ");
    QTRY_COMPARE_WITH_TIMEOUT(errorCodes(session), "chapter_01/story.json unreadable-document", 3000);
    QCOMPARE(game.resolvedDescription(), "The hall is lit.");
    play(game, true);  // back to the porch
    QCOMPARE(game.currentNodeId(), "porch");
    play(game);
    QCOMPARE(game.currentNodeId(), "hall");

    // Fixed, with the node the player stands on renamed: the errors go and
    // the chapter starts again from its entry node, saying why.
    saveByRename(storyFile, QByteArray(original).replace("\"hall\"", "\"great_hall\""));
    QTRY_COMPARE_WITH_TIMEOUT(session.errors().size(), 0, 3000);
    QCOMPARE(game.currentNodeId(), "porch");
    QVERIFY2(session.notice().contains("hall") && session.notice().contains("porch"),
             qPrintable(session.notice()));
    QVERIFY(session.nodeIds().contains("great_hall"));
    QCOMPARE(game.score(), 50);  // the player keeps their flags

    // A story that points at a node it lacks is an error of the checker's,
    // with the node and choice it stands at; the last good story plays on.
    saveByRename(storyFile, QByteArray(original).replace("\"target_node\": \"road\"",
                                                         "\"target_node\": \"nowhere\""));
    QTRY_VERIFY_WITH_TIMEOUT(errorCodes(session).contains("missing-node"), 3000);
    QVariantMap missing;
    for (const QVariant& error : session.errors()) {
      if (error.toMap().value("code") == "missing-node") missing = error.toMap();
    }
    QCOMPARE(missing.value("node").toString(), "hall");
    QCOMPARE(missing.value("choice").toString(), "leave");
    QVERIFY(session.nodeIds().contains("great_hall"));

    // A broken manifest is reported as such.
    const QString manifestFile = folder + "/campaign.json";
    const QByteArray manifest = readAll(manifestFile);
    saveInPlace(manifestFile, "{\"id\": ");
    QTRY_COMPARE_WITH_TIMEOUT(errorCodes(session), "campaign.json unreadable-document", 3000);
    saveInPlace(manifestFile, manifest);
    saveInPlace(storyFile, original);
    QTRY_COMPARE_WITH_TIMEOUT(session.errors().size(), 0, 3000);
    QCOMPARE(game.currentNodeId(), "porch");

    // A new or changed picture raises the revision the pictures load under.
    const int revision = session.pictureRevision();
    saveByRename(folder + "/chapter_01/porch.jpg", "not really a picture");
    QTRY_VERIFY_WITH_TIMEOUT(session.pictureRevision() > revision, 3000);
    QVERIFY(reloaded.count() >= 4);
  }

  void authorControls() {
    AppTestFixture fixture;
    QTemporaryDir work;
    const QString folder = work.filePath("lantern");
    std::filesystem::copy(AppTestFixture::dataDir() / "campaigns/lantern", folder.toStdString(),
                          std::filesystem::copy_options::recursive);
    tavrune::PreviewSession session(fixture.environment(), fixture.gameControllerProvider());
    const auto& environment = fixture.environment();
    QVERIFY(session.open(folder, [&](const tavrune::CampaignManifest& campaign) {
      return tavrune::authoringHero(environment, campaign, std::nullopt);
    }));
    auto& game = fixture.gameControllerProvider();

    QVERIFY(session.goToNode(" road "));
    QCOMPARE(game.currentNodeId(), "road");
    QVERIFY(!session.goToNode("cellar"));
    QCOMPARE(game.currentNodeId(), "road");

    session.setFlag("went_in", true);
    QCOMPARE(game.score(), 50);
    session.setFlag("went_in", false);
    QCOMPARE(game.score(), 0);

    session.restartChapter();
    QCOMPARE(game.currentNodeId(), "porch");

    // Listen: d20 + 0 against DC 15; the fixture's dice roll 10s.
    QSignalSpy forced(&session, &tavrune::PreviewSession::forcedCheckChanged);
    session.forceNextCheck("success");
    QCOMPARE(session.forcedCheck(), "success");
    const QVariant outcome = play(game, true);
    QVERIFY(outcome.toMap().value("success").toBool());
    QCOMPARE(game.currentNodeId(), "hall");
    QCOMPARE(session.forcedCheck(), "");  // used up by the roll
    QCOMPARE(forced.count(), 2);
  }

  void refusesWhatIsNoCampaignFolder() {
    AppTestFixture fixture;
    QTemporaryDir empty;
    tavrune::PreviewSession session(fixture.environment(), fixture.gameControllerProvider());
    QString error;
    QVERIFY(!session.open(empty.path(), [](const tavrune::CampaignManifest&) {
      return tavrune::Protagonist();
    }, &error));
    QVERIFY2(error.contains("campaign.json"), qPrintable(error));
    QVERIFY(!session.active());

    // A hero asked for by a name that no one has.
    const QString folder = empty.filePath("lantern");
    std::filesystem::copy(AppTestFixture::dataDir() / "campaigns/lantern", folder.toStdString(),
                          std::filesystem::copy_options::recursive);
    const auto& environment = fixture.environment();
    QVERIFY(!session.open(folder, [&](const tavrune::CampaignManifest& campaign) {
      return tavrune::authoringHero(environment, campaign, std::string("Nobody"));
    }, &error));
    QVERIFY2(error.contains("Nobody"), qPrintable(error));
  }
};

QTEST_GUILESS_MAIN(PreviewSessionTest)
#include "preview_session_test.moc"
