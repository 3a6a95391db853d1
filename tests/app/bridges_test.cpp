// The bridges from C++: list models under QAbstractItemModelTester, loading
// and invalidation, state publication, and failures kept from the event loop.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <filesystem>
#include <stdexcept>

#include "app/support/asset_locator.h"
#include "app/support/record_maps.h"
#include "app_test_fixture.h"

using tavrune::test::AppTestFixture;

namespace {

// Dice that fail, standing for any exception thrown inside a turn.
class ThrowingRandomSource final : public tavrune::RandomSource {
 public:
  std::uint64_t between(std::uint64_t, std::uint64_t) override {
    throw std::runtime_error("dice fell off the table");
  }
};

}  // namespace

class BridgesTest : public QObject {
  Q_OBJECT

 private slots:
  // A picture file is named by an absolute path only: a relative one, even
  // one that exists under the working folder, is shown as missing, so what a
  // screen shows never depends on where the program was started.
  void pictureFilesAreNamedByAbsolutePathsOnly() {
    AppTestFixture fixture;
    QVERIFY(fixture.writeFile("pics/hero.jpg", "not checked here"));
    const QString absolute = fixture.documentsPath() + "/pics/hero.jpg";
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fixture.documentsPath()));
    const bool relativeFound = tavrune::AssetLocator::fileExists("pics/hero.jpg");
    const QUrl relativeSource = tavrune::AssetLocator::fileSource("pics/hero.jpg");
    QVERIFY(QDir::setCurrent(started));
    QVERIFY(!relativeFound);
    QVERIFY(relativeSource.isEmpty());
    QVERIFY(tavrune::AssetLocator::fileExists(absolute));
    QCOMPARE(tavrune::AssetLocator::fileSource(absolute), QUrl::fromLocalFile(absolute));
  }

  void campaignListLoadsAndReloadsAfterInvalidate() {
    AppTestFixture fixture;
    auto& campaigns = fixture.campaignListProvider();
    QAbstractItemModelTester tester(&campaigns, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&campaigns, &tavrune::CampaignListProvider::loadFinished);

    QVERIFY(campaigns.loading());  // first use starts the load
    QVERIFY(finished.wait(5000));
    QVERIFY(!campaigns.loading());
    QVERIFY(campaigns.loaded());
    QCOMPARE(campaigns.rowCount(), 2);  // the two shipped fixture campaigns

    // A campaign installed meanwhile shows only after an invalidation.
    QVERIFY(fixture.installCampaign("crypt"));
    QCOMPARE(campaigns.rowCount(), 2);
    campaigns.invalidate();
    QVERIFY(campaigns.loading());
    QCOMPARE(campaigns.rowCount(), 2);  // old rows stay while reloading
    QVERIFY(finished.wait(5000));
    QCOMPARE(campaigns.rowCount(), 3);
    const QVariantMap first = campaigns.data(campaigns.index(0), tavrune::CampaignListProvider::CampaignRole).toMap();
    QCOMPARE(first.value("id").toString(), QStringLiteral("crypt"));
    QCOMPARE(campaigns.data(campaigns.index(0), Qt::DisplayRole).toString(), QStringLiteral("The Crypt"));
  }

  void aSupersededLoadIsDropped() {
    AppTestFixture fixture;
    auto& campaigns = fixture.campaignListProvider();
    QSignalSpy finished(&campaigns, &tavrune::CampaignListProvider::loadFinished);
    QVERIFY(campaigns.loading());
    QVERIFY(fixture.installCampaign("crypt"));
    campaigns.invalidate();  // the first load's result must not count
    QVERIFY(finished.wait(5000));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(campaigns.rowCount(), 3);
  }

  // A list the window prefetched is there at once for the first reader when
  // its worker is done: nothing sees it loading, the model is not reset, and
  // loadFinished still follows from the event loop, once. A load started
  // after the prefetch replaces it, unread.
  void aPrefetchedListIsThereForTheFirstReader() {
    AppTestFixture fixture;
    auto& campaigns = fixture.campaignListProvider();
    QSignalSpy finished(&campaigns, &tavrune::CampaignListProvider::loadFinished);
    QSignalSpy status(&campaigns, &tavrune::CampaignListProvider::statusChanged);
    QSignalSpy resets(&campaigns, &QAbstractItemModel::modelReset);
    campaigns.prefetch();
    QThreadPool::globalInstance()->waitForDone();  // done, its news not yet delivered
    QVERIFY(!campaigns.loading());
    QVERIFY(campaigns.loaded());
    QCOMPARE(campaigns.rowCount(), 2);
    QVERIFY(finished.wait(5000));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(status.count(), 0);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(campaigns.rowCount(), 2);

    AppTestFixture later;
    auto& superseded = later.campaignListProvider();
    QSignalSpy laterFinished(&superseded, &tavrune::CampaignListProvider::loadFinished);
    superseded.prefetch();
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(later.installCampaign("crypt"));
    superseded.invalidate();
    QVERIFY(superseded.loading());
    QCOMPARE(superseded.rowCount(), 0);
    QVERIFY(laterFinished.wait(5000));
    QTest::qWait(50);
    QCOMPARE(laterFinished.count(), 1);
    QCOMPARE(superseded.rowCount(), 3);
  }

  void uninstallRemovesOnlyDownloadedCampaigns() {
    AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("crypt"));
    auto& campaigns = fixture.campaignListProvider();
    QVERIFY(!fixture.campaignListProvider().deleteCampaign(fixture.campaign("ember_road")));
    QVERIFY(campaigns.deleteCampaign(fixture.campaign("crypt")));
    QVERIFY(!std::filesystem::exists(fixture.environment().documentsDir / "Tavrune/campaigns/crypt"));
    QVERIFY(!campaigns.deleteCampaign(QVariantMap{{"id", "crypt"}}));  // no record: refused
  }

  void rosterMembersLoadOnceUntilTheFamilyIsInvalidated() {
    AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("crypt"));
    auto& family = fixture.characterListProvider();
    const QVariant crypt = fixture.campaign("crypt");
    tavrune::CharacterList* roster = family.forCampaign(crypt);
    QAbstractItemModelTester tester(roster, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(family.forCampaign(fixture.campaign("crypt")), roster);  // same campaign, same member
    QVERIFY(family.forCampaign(QVariant()) != roster);
    QTRY_VERIFY(roster->loaded());
    QCOMPARE(roster->count(), 1);
    QCOMPARE(roster->data(roster->index(0), Qt::DisplayRole).toString(), QStringLiteral("Ann"));

    // A saved character with the hero's roster key replaces the hero.
    QVERIFY(fixture.writeFile("Tavrune/characters/ann.json",
                              R"({"name": " ANN ", "health": {"current": 3, "max": 12}})"));
    QVERIFY(fixture.writeFile("Tavrune/characters/bo.json", R"({"name": "Bo"})"));
    QTest::qWait(50);
    QCOMPARE(roster->count(), 1);  // cached until invalidated
    QSignalSpy finished(roster, &tavrune::CharacterList::loadFinished);
    family.invalidate();
    QVERIFY(finished.wait(5000));
    QCOMPARE(roster->count(), 2);
    QVERIFY(roster->findByName(QStringLiteral("ann")).isValid());
    QCOMPARE(roster->findByName(QStringLiteral("ann")).toMap().value("health").toMap().value("current").toInt(), 3);
  }

  void publicationEmitsOnlyWhatChanged() {
    AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("crypt"));
    auto& provider = fixture.gameControllerProvider();
    QSignalSpy state(&provider, &tavrune::GameControllerProvider::stateChanged);
    QSignalSpy inGame(&provider, &tavrune::GameControllerProvider::isInGameChanged);
    QSignalSpy campaign(&provider, &tavrune::GameControllerProvider::activeCampaignChanged);
    QSignalSpy node(&provider, &tavrune::GameControllerProvider::currentNodeIdChanged);
    QVERIFY(fixture.startCampaign("crypt", "Ann"));
    QVERIFY(state.count() >= 1);
    QCOMPARE(inGame.count(), 1);
    QCOMPARE(campaign.count(), 1);
    QCOMPARE(provider.currentNodeId(), QStringLiteral("gate"));
    QCOMPARE(provider.gameState().currentNodeId, "gate");

    campaign.clear();
    inGame.clear();
    node.clear();
    const QVariant outcome = provider.makeChoice(fixture.choice("enter").toMap().value("index").toInt());
    QVERIFY(!outcome.isValid());  // not a dice check
    QCOMPARE(provider.currentNodeId(), QStringLiteral("hall"));
    QCOMPARE(node.count(), 1);
    QCOMPARE(campaign.count(), 0);
    QCOMPARE(inGame.count(), 0);
    QVERIFY(provider.playerState().toMap().value("flagValues").toMap().value("entered").toBool());
  }

  void failuresBecomeLastErrorAndNeverEscape() {
    AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("crypt"));
    auto& provider = fixture.gameControllerProvider();
    QSignalSpy errors(&provider, &tavrune::GameControllerProvider::lastErrorChanged);

    provider.startCampaignWithCharacter(fixture.campaign("crypt"), QStringLiteral("nine"),
                                        fixture.character("Ann"));
    QVERIFY(provider.lastError().contains("nine"));
    QVERIFY(!provider.isInGame());

    QVERIFY(fixture.startCampaign("crypt", "Ann"));
    QVERIFY(provider.lastError().isEmpty());

    // An exception thrown inside a turn is caught at the bridge.
    const_cast<tavrune::Environment&>(fixture.environment()).random =
        std::make_shared<ThrowingRandomSource>();
    tavrune::GameController controller(fixture.environment());
    tavrune::GameControllerProvider throwing(controller);
    throwing.startCampaignWithCharacter(fixture.campaign("crypt"), QStringLiteral("one"),
                                        fixture.character("Ann"));
    QVERIFY(throwing.isInGame());
    const int sneak = [&] {
      for (const auto& choice : throwing.allCurrentChoices()) {
        if (choice.toMap().value("id") == "sneak") return choice.toMap().value("index").toInt();
      }
      return -1;
    }();
    QVERIFY(!throwing.makeChoice(sneak).isValid());
    QVERIFY(throwing.lastError().contains("dice fell off the table"));
    QCOMPARE(throwing.currentNodeId(), QStringLiteral("gate"));
    QVERIFY(errors.count() >= 1);

    // A save that failed in the background is announced every time.
    errors.clear();
    provider.reportSaveMessage(QStringLiteral("Progress could not be saved: disk full"));
    provider.reportSaveMessage(QStringLiteral("Progress could not be saved: disk full"));
    QCOMPARE(errors.count(), 2);
    QCOMPARE(provider.lastError(), QStringLiteral("Progress could not be saved: disk full"));
  }

  // The last session is read off the interface thread; a player who starts a
  // game or opens something meanwhile keeps it.
  void theResumeArrivesLaterAndYieldsToThePlayer() {
    AppTestFixture fixture;
    QVERIFY(fixture.installCampaign("crypt"));
    auto& provider = fixture.gameControllerProvider();
    QVERIFY(fixture.startCampaign("crypt", "Ann"));
    provider.exitToMenu();

    provider.autoResumeLastSession();
    QVERIFY(provider.resuming());
    QVERIFY(!provider.isInGame());  // the library stays on screen meanwhile
    QTRY_VERIFY(provider.isInGame());
    QVERIFY(!provider.resuming());
    QCOMPARE(provider.gameState().activeCampaign->id, "crypt");
    provider.exitToMenu();

    // The player starts another campaign before the resume arrives.
    provider.autoResumeLastSession();
    QVERIFY(fixture.startCampaign("ember_road", "Ann"));
    QTRY_VERIFY(!provider.resuming());
    QTest::qWait(50);
    QCOMPARE(provider.gameState().activeCampaign->id, "ember_road");
    provider.exitToMenu();

    // The player opens something in the library.
    provider.autoResumeLastSession();
    provider.cancelResume();
    QTRY_VERIFY(!provider.resuming());
    QTest::qWait(50);
    QVERIFY(!provider.isInGame());
  }
};

QTEST_GUILESS_MAIN(BridgesTest)
#include "bridges_test.moc"
