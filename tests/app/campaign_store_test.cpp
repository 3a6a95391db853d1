// The store's state against the project's own development campaign server on
// 127.0.0.1: catalogue rows, installation with progress and cancellation,
// failures, the silent re-installation, requests that stop when the sheet
// closes or the program quits, and the lists that load while downloads stall.

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/store/campaign_store_session.h"
#include "app_test_fixture.h"
#include "authoring/site_publisher.h"
#include "support/network_support.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

using tavrune::ApiConfig;
using tavrune::CampaignServerProvider;
using tavrune::CampaignStoreSession;
using tavrune::test::AppTestFixture;

namespace {

QVariant role(const CampaignStoreSession& session, int row, CampaignStoreSession::Role which) {
  return session.data(session.index(row), which);
}

// Looks a row up by its key, so the tests depend on no order of the catalogue. The result is -1
// when no row has the key, and a row number is looked up again for each new session.
int rowOf(const CampaignStoreSession& session, const QString& key) {
  for (int row = 0; row < session.rowCount(); ++row) {
    if (role(session, row, CampaignStoreSession::KeyRole).toString() == key) return row;
  }
  return -1;
}

// A file that cannot be opened gives an empty string rather than an exception, so a missing
// manifest shows up as a failed search in the caller.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Every test function runs between init() and cleanup(), with a fixture of its own. The session is
// not made in init(): most tests call openStore(), while those that need another server, or a spy
// in place before the first refresh, build it themselves.
class CampaignStoreTest : public QObject {
  Q_OBJECT

 private:
  // The session keeps using a server provider that belongs to the fixture, so it has to go first.
  // Members are destroyed in reverse order of declaration, and cleanup() follows the same order by
  // hand.
  std::unique_ptr<AppTestFixture> fixture;
  std::unique_ptr<CampaignStoreSession> session;

  std::filesystem::path campaignsDir() const {
    return std::filesystem::path(fixture->documentsPath().toStdString()) / "Tavrune/campaigns";
  }

  // A session on the development server whose catalogue and installed
  // versions have arrived.
  void openStore() {
    session = std::make_unique<CampaignStoreSession>();
    // The tester is a child of the session it watches, so it is deleted with it, and a broken
    // model signal is reported as a failure of the running test.
    new QAbstractItemModelTester(
        session.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, session.get());
    session->setServer(&fixture->campaignServerProvider());
    // The spy has to exist before refresh(), or a signal sent early would be missed and the last
    // wait below would time out.
    QSignalSpy versions(session.get(), &CampaignStoreSession::rowsRefreshed);
    session->refresh();
    // Loading must be visible as soon as refresh() returns. Otherwise the wait for its end would
    // succeed at once, before anything had been fetched.
    QVERIFY(session->catalogLoading());
    QTRY_VERIFY(!session->catalogLoading());
    QTRY_VERIFY(versions.count() > 0);
  }

 private slots:
  void init() {
    fixture = std::make_unique<AppTestFixture>();
    // The fixture's campaigns are offered by the development server, so the provider is switched
    // to it before any session asks for a catalogue.
    fixture->campaignServerProvider().setUseProduction(false);
    QVERIFY(fixture->serveCampaign("server/lamplighters_wager", "lamplighters_wager"));
    QVERIFY(fixture->serveCampaign("server/fogbound_ferry", "fogbound_ferry"));
  }

  // Dropping the session first ends the requests it started, so the waits on the two pools are
  // short even in tests that throttle the server. The fixture, and the documents folder with it,
  // goes only when both pools are idle.
  void cleanup() {
    session.reset();
    // Work still running on the pools writes into the documents folder.
    fixture->campaignServerProvider().networkPool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    fixture.reset();
  }

  void rowsShowTheCatalogueAndWhatIsInstalled() {
    // The id differs from the server's key in its capitals and the spaces around it, and must
    // still count as the same campaign. The version is the one the server offers, so the row is
    // installed and nothing has to be fetched.
    QVERIFY(fixture->writeFile("Tavrune/campaigns/lamplighters_wager/campaign.json",
                               R"({"id":" Lamplighters_Wager ","version":"20260905.1200"})"));
    openStore();
    QCOMPARE(session->count(), 2);
    const int wager = rowOf(*session, "lamplighters_wager");
    const int ferry = rowOf(*session, "fogbound_ferry");
    QVERIFY(wager >= 0 && ferry >= 0);
    QCOMPARE(role(*session, wager, CampaignStoreSession::TitleRole).toString(),
             "The Lamplighter's Wager");
    QVERIFY(role(*session, wager, CampaignStoreSession::BylineRole)
                .toString()
                .contains(QString::fromUtf8(" \u2022 ")));
    QCOMPARE(role(*session, wager, CampaignStoreSession::CoverUrlRole).toString(),
             fixture->campaignServerUrl() + "/api/campaigns/lamplighters_wager/cover");
    QCOMPARE(role(*session, wager, CampaignStoreSession::InstalledRole).toBool(), true);
    QCOMPARE(role(*session, ferry, CampaignStoreSession::InstalledRole).toBool(), false);
    QCOMPARE(role(*session, ferry, CampaignStoreSession::BusyRole).toBool(), false);
    // The same version is never re-installed.
    QTRY_VERIFY(!session->syncing());
  }

  void installShowsMovingProgressWhileTheUiKeepsRunning() {
    fixture->setServerRate(200 * 1024);  // the package takes about a second
    openStore();
    const int ferry = rowOf(*session, "fogbound_ferry");
    QSignalSpy succeeded(session.get(), &CampaignStoreSession::installSucceeded);
    QList<double> fractions;
    // Values are kept only while the installation runs. A reset of the fraction after the end
    // would otherwise add a lower value at the back and break the ordering check below.
    connect(session.get(), &CampaignStoreSession::progressChanged, this, [&] {
      if (session->installing()) fractions.append(session->progressFraction());
    });
    int ticks = 0;
    // The ticker measures whether this thread stays free. One second at 10 ms allows about 100
    // ticks; asking for 20 leaves room for a slow machine, while a download that blocked the
    // thread would let through hardly any.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);

    session->install(ferry);
    QVERIFY(session->installing());
    QCOMPARE(role(*session, ferry, CampaignStoreSession::BusyRole).toBool(), true);
    QVERIFY(!role(*session, rowOf(*session, "lamplighters_wager"), CampaignStoreSession::BusyRole)
                 .toBool());
    // The call must have no effect: the count of successes stays at one, and the progress values
    // stay those of a single, rising download.
    session->install(rowOf(*session, "lamplighters_wager"));  // refused while one runs
    QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 10000);

    QVERIFY2(ticks >= 20, qPrintable(QString("the event loop turned only %1 times").arg(ticks)));
    int between = 0;
    // Only values strictly between the ends count as movement: 0, 0.2, 0.5, 0.9, 1 gives 3, while
    // a jump from 0 straight to 1 gives 0.
    for (double fraction : fractions) between += fraction > 0.0 && fraction < 1.0 ? 1 : 0;
    QVERIFY2(between >= 3, qPrintable(QString("progress values: %1").arg(fractions.size())));
    QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    QVERIFY(std::filesystem::exists(campaignsDir() / "fogbound_ferry/campaign.json"));
    QVERIFY(!session->installing());
    QCOMPARE(session->progressText(), QString());
    // The row turns to installed only once the installed versions have been read again, which may
    // be after installSucceeded, so this check waits where the ones above do not.
    QTRY_COMPARE(role(*session, ferry, CampaignStoreSession::InstalledRole).toBool(), true);
  }

  void cancelledInstallLeavesNothingBehind() {
    // The low rate keeps the package on its way long enough for the cancellation to meet a running
    // download.
    fixture->setServerRate(50 * 1024);
    openStore();
    QSignalSpy cancelled(session.get(), &CampaignStoreSession::installCancelled);
    QSignalSpy failed(session.get(), &CampaignStoreSession::installFailed);
    session->install(rowOf(*session, "lamplighters_wager"));
    // Waiting for the first progress makes sure that data has arrived, so the test covers stopping
    // in the middle and not merely before the start.
    QTRY_VERIFY(session->progressFraction() > 0.0);
    QVERIFY(session->progressText().contains(" of "));
    session->cancelInstall();
    QTRY_COMPARE(cancelled.count(), 1);
    // A cancellation is reported by its own signal and must not also appear as a failure.
    QCOMPARE(failed.count(), 0);
    QVERIFY(!session->installing());
    QVERIFY(!std::filesystem::exists(campaignsDir() / "lamplighters_wager"));
  }

  void failedInstallGivesTheErrorAndTheRowBack() {
    openStore();
    // The campaign is withdrawn after the catalogue has arrived: the row is still there to
    // install, but its package now answers 404.
    QVERIFY(fixture->withdrawCampaign("fogbound_ferry"));
    QSignalSpy failed(session.get(), &CampaignStoreSession::installFailed);
    const int ferry = rowOf(*session, "fogbound_ferry");
    session->install(ferry);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             "Failed to download campaign package from " + fixture->campaignServerUrl() +
                 "/api/campaigns/fogbound_ferry/download (Status 404)");
    QVERIFY(!session->installing());
    QCOMPARE(role(*session, ferry, CampaignStoreSession::BusyRole).toBool(), false);
    QCOMPARE(role(*session, ferry, CampaignStoreSession::InstalledRole).toBool(), false);
  }

  void divergentVersionsAreReinstalledSilently() {
    // Installed in the later version; the server offers the older one.
    QVERIFY(fixture->writeFile("Tavrune/campaigns/lamplighters_wager/campaign.json",
                               R"({"id":"lamplighters_wager","version":"20261201.0900"})"));
    session = std::make_unique<CampaignStoreSession>();
    session->setServer(&fixture->campaignServerProvider());
    // The re-installation starts by itself after refresh(), so its spy is attached first. That is
    // why this test does not go through openStore().
    QSignalSpy synced(session.get(), &CampaignStoreSession::syncFinished);
    session->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 10000);
    QCOMPARE(synced.at(0).at(0).toBool(), true);
    const std::string manifest = readText(campaignsDir() / "lamplighters_wager/campaign.json");
    // The server's version replaces a later one, 20261201.0900 giving way to 20260905.1200: what
    // counts is that the versions differ, not which is newer.
    QVERIFY(manifest.find("20260905.1200") != std::string::npos);
    // The test wrote only a manifest, so this chapter can have come only from the downloaded
    // package.
    QVERIFY(std::filesystem::exists(campaignsDir() / "lamplighters_wager/chapter_01/story.json"));
    // The fresh listing holds the server's version: the row is current.
    QTRY_COMPARE(
        role(*session, rowOf(*session, "lamplighters_wager"), CampaignStoreSession::InstalledRole)
            .toBool(),
        true);
  }

  void closingTheSheetStopsItsInstallation() {
    fixture->setServerRate(20 * 1024);
    openStore();
    session->install(rowOf(*session, "fogbound_ferry"));
    QTRY_VERIFY(session->progressFraction() > 0.0);
    // The pointer turns null when the session is destroyed, which shows that reset() deletes it at
    // once, with the download still running.
    QPointer<CampaignStoreSession> gone(session.get());
    session.reset();
    QVERIFY(!gone);
    // The download stops with the sheet; nothing touches the deleted session
    // on the way, and nothing of the package is written.
    QVERIFY(fixture->campaignServerProvider().networkPool().waitForDone(10000));
    // Delivers whatever the finished work has posted to this thread, so a late call into the
    // deleted session would surface here, inside the test.
    QCoreApplication::processEvents();
    QVERIFY(!std::filesystem::exists(campaignsDir() / "fogbound_ferry"));
  }

  // A server that takes every connection and never answers: a download from
  // a row and a re-installation both stall. The library and the roster still
  // load on a global pool of two threads (a two-core machine's), and closing
  // the sheet or quitting ends both requests, leaving the installed campaign
  // as it was.
  void stalledRequestsNeitherHoldTheListsNorTheQuit_data() {
    QTest::addColumn<bool>("quit");
    QTest::newRow("sheet closes") << false;
    QTest::newRow("program quits") << true;
  }

  void stalledRequestsNeitherHoldTheListsNorTheQuit() {
    QFETCH(bool, quit);
    tavrune::test::SilentListener silent;
    tavrune::test::LoopbackServer catalogue;
    // The two entries cause the two stalls. The wager is installed as version 1 and offered as 2,
    // so it is re-installed unasked; the ferry is not installed and waits for install(). Both
    // packages lie on the silent listener.
    const std::string entries =
        "[{\"id\":\"lamplighters_wager\",\"slug\":\"lamplighters_wager\",\"version\":\"2\","
        "\"download_url\":\"" + silent.url("/wager.zip") + "\"},"
        "{\"id\":\"fogbound_ferry\",\"slug\":\"fogbound_ferry\",\"download_url\":\"" +
        silent.url("/ferry.zip") + "\"}]";
    catalogue.server().Get("/api/campaigns",
                           [&](const httplib::Request&, httplib::Response& response) {
                             response.set_content(entries, "application/json");
                           });
    catalogue.start();
    const QString manifest = R"({"id":"lamplighters_wager","version":"1","chapters":[{"id":"c1"}]})";
    QVERIFY(fixture->writeFile("Tavrune/campaigns/lamplighters_wager/campaign.json", manifest));
    QVERIFY(fixture->writeFile("Tavrune/campaigns/lamplighters_wager/c1/story.json", "{}"));

    QThreadPool& lists = *QThreadPool::globalInstance();
    const int listThreads = lists.maxThreadCount();
    lists.setMaxThreadCount(2);
    // A failed check returns from the function early, so a guard restores the thread count;
    // otherwise the tests after this one would run on two threads.
    const auto restoreThreads = qScopeGuard([&] { lists.setMaxThreadCount(listThreads); });

    // Both addresses are the same catalogue, so it does not matter which of the two the provider
    // has selected.
    CampaignServerProvider server(fixture->environment(),
                                  ApiConfig(catalogue.url(), catalogue.url()),
                                  AppTestFixture::networkModule());
    session = std::make_unique<CampaignStoreSession>();
    session->setServer(&server);
    session->refresh();
    QTRY_VERIFY(!session->catalogLoading());
    QCOMPARE(session->count(), 2);
    QTRY_VERIFY(session->syncing());
    QSignalSpy cancelled(session.get(), &CampaignStoreSession::installCancelled);
    session->install(rowOf(*session, "fogbound_ferry"));
    QVERIFY(session->installing());

    QSignalSpy libraryLoaded(&fixture->campaignListProvider(), &tavrune::CampaignListProvider::loadFinished);
    fixture->campaignListProvider().invalidate();
    tavrune::CharacterList* roster = fixture->characterListProvider().forCampaign({});
    QSignalSpy rosterLoaded(roster, &tavrune::CharacterList::loadFinished);
    fixture->characterListProvider().invalidate();
    // If the two stalled requests ran on the global pool, they would hold both of its threads and
    // neither list would ever load.
    QTRY_VERIFY_WITH_TIMEOUT(libraryLoaded.count() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rosterLoaded.count() > 0, 10000);
    QVERIFY(fixture->campaignListProvider().count() > 0);
    QVERIFY(roster->loaded());
    QCOMPARE(roster->error(), QString());
    // Both requests are still waiting on the silent server.
    QVERIFY(session->installing());
    QVERIFY(session->syncing());

    if (quit) {
      // On quitting, the session is still alive when the network work is stopped, so it must hear
      // of the end: the row's download as a cancellation, the re-installation as no longer
      // syncing.
      QVERIFY(server.stopNetworkWork(std::chrono::seconds(10)));
      QTRY_COMPARE(cancelled.count(), 1);
      QTRY_VERIFY(!session->syncing());
      QVERIFY(!session->installing());
    } else {
      session.reset();
      QVERIFY(server.networkPool().waitForDone(10000));
    }
    QCoreApplication::processEvents();
    QCOMPARE(fixture->readFile("Tavrune/campaigns/lamplighters_wager/campaign.json"), manifest);
    QVERIFY(!std::filesystem::exists(campaignsDir() / "fogbound_ferry"));
    // Nobody asked for the re-installation, so its end is looked for in the log. The line is
    // expected for both ways of stopping.
    const auto lines = fixture->log().lines();
    QVERIFY(std::find(lines.begin(), lines.end(),
                      "[CampaignStorageService] Failed to reinstall campaign lamplighters_wager: "
                      "The installation was cancelled.") != lines.end());
  }

  // The sample campaigns published and served by nginx, as players get them:
  // the store installs from the site, opens again on a 304, and refuses a
  // package that differs from its catalogue entry.
  void installsFromAPublishedSiteAndRefusesATamperedPackage() {
    tavrune::test::TempDir work;
    const auto content = AppTestFixture::dataDir().parent_path().parent_path() / "content";
    tavrune::publishSite(fixture->environment(), {content / "server"}, work / "site");
    tavrune::test::NginxServer nginx(work / "site", work / "nginx");
    CampaignServerProvider server(fixture->environment(), ApiConfig(nginx.url(), nginx.url()),
                                  AppTestFixture::networkModule());

    // Each call makes a new session on the same provider, so what the second opening knows of the
    // catalogue does not come from the first session.
    const auto open = [&] {
      session = std::make_unique<CampaignStoreSession>();
      session->setServer(&server);
      QSignalSpy versions(session.get(), &CampaignStoreSession::rowsRefreshed);
      session->refresh();
      QTRY_VERIFY(!session->catalogLoading());
      QTRY_VERIFY(versions.count() > 0);
      QTRY_VERIFY(!session->syncing());
    };
    open();
    QCOMPARE(session->count(), 2);
    const int ferry = rowOf(*session, "fogbound_ferry");
    QVERIFY(role(*session, ferry, CampaignStoreSession::CoverUrlRole)
                .toString()
                .startsWith(QString::fromStdString(nginx.url("/campaigns/fogbound_ferry/cover-"))));
    QSignalSpy succeeded(session.get(), &CampaignStoreSession::installSucceeded);
    session->install(ferry);
    QTRY_COMPARE(succeeded.count(), 1);
    QVERIFY(std::filesystem::exists(campaignsDir() / "fogbound_ferry/chapter_01/story.json"));

    open();
    QCOMPARE(session->count(), 2);
    // The catalogue, the package, then the catalogue again, unchanged.
    const auto requests = nginx.requests(3);
    QCOMPARE(requests.size(), std::size_t{3});
    QCOMPARE(requests.back().uri, std::string("/api/campaigns"));
    // A 304 carries no body, so the two rows counted above were built from a catalogue kept from
    // the first opening.
    QCOMPARE(requests.back().status, 304);

    // One byte of the other package changed on the server.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work / "site")) {
      // With a start position of 0, rfind can match only at the beginning of the name, so this
      // keeps the zip files whose names start with the campaign's key.
      if (entry.path().extension() != ".zip" ||
          entry.path().filename().string().rfind("lamplighters_wager", 0) != 0) {
        continue;
      }
      std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekg(100);
      const char byte = static_cast<char>(file.get());
      // Reading moved the position on to 101, and a file stream needs a seek between reading and
      // writing. Flipping the lowest bit always changes the byte but not the file's size, so only
      // a check of the content can notice it.
      file.seekp(100);
      file.put(static_cast<char>(byte ^ 0x01));
    }
    QSignalSpy failed(session.get(), &CampaignStoreSession::installFailed);
    session->install(rowOf(*session, "lamplighters_wager"));
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(
        failed.at(0).at(0).toString().startsWith("The package does not match its catalogue entry"));
    QVERIFY(!std::filesystem::exists(campaignsDir() / "lamplighters_wager"));
  }

  // Without its network module the store's catalogue gives the reason
  // instead of an empty list, no re-installation runs, and a retry loads the
  // module once it is there.
  void missingNetworkModuleIsTheCatalogueError() {
    fixture->setNetworkModuleMissing(true);
    openStore();
    QCOMPARE(session->count(), 0);
    QVERIFY2(session->catalogError().startsWith(
                 "The campaign store is unavailable: its network module "),
             qPrintable(session->catalogError()));
    QVERIFY(!session->syncing());
    fixture->setNetworkModuleMissing(false);
    // The retry runs on the same session, so a failed load of the module must not be remembered as
    // final.
    session->retry();
    QTRY_VERIFY(!session->catalogLoading());
    QCOMPARE(session->count(), 2);
    QCOMPARE(session->catalogError(), QString());
  }

  void serverChipSwitchesTheWholeRun() {
    openStore();
    auto& server = fixture->campaignServerProvider();
    QCOMPARE(server.addressLabel(), fixture->campaignServerUrl().mid(QString("http://").size()));
    session->toggleServer();
    QVERIFY(server.useProduction());
    QCOMPARE(server.baseUrl(), QString("http://127.0.0.1:9"));
    // Switching starts the new catalogue by itself, with no call to refresh(). The rows of the
    // server left behind must go too, even though the other one delivers none.
    QVERIFY(session->catalogLoading());
    QTRY_VERIFY(!session->catalogLoading());
    QCOMPARE(session->count(), 0);
    session->toggleServer();
    QTRY_VERIFY(!session->catalogLoading());
    QCOMPARE(session->count(), 2);
  }
};

// The session is tested as a plain model without any window, so an application object with an
// event loop but no graphics is enough.
QTEST_GUILESS_MAIN(CampaignStoreTest)

#include "campaign_store_test.moc"
