// The network module's loader: a module that is missing, is not a library,
// lacks the entry points or belongs to another build is refused with a text
// for the store (every time it is asked, never a crash), a folder that is
// not absolute is never searched, and the build's own module loads once and
// serves the store's requests.

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/store/network_module.h"
#include "app_test_fixture.h"

using tavrune::NetworkModule;
using tavrune::NetworkModuleError;

class NetworkModuleTest : public QObject {
  Q_OBJECT

 private slots:
  void refusesAModuleItCannotUse_data() {
    QTest::addColumn<QString>("content");  // what lies where the module should be
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QString() << "its network module %1 is missing.";
    QTest::newRow("not a library") << "text" << "its network module could not be loaded (";
    QTest::newRow("no entry points") << TAVRUNE_TEST_NOT_A_MODULE
                                     << "%1 is not a network module of Tavrune.";
    QTest::newRow("another build") << TAVRUNE_TEST_STALE_MODULE
                                   << "its network module %1 belongs to another build (tavrune "
                                      "0.0.0 stale; this program is tavrune ";
  }

  void refusesAModuleItCannotUse() {
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    NetworkModule module(folder.path());
    if (content == "text") {
      QFile file(module.path());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a library\n");
    } else if (!content.isEmpty()) {
      QVERIFY(QFile::copy(content, module.path()));
    }
    const QString expected = "The campaign store is unavailable: " +
                             (reason.contains("%1") ? reason.arg(module.path()) : reason);
    // A second request tries again and fails the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        module.client();
        QFAIL("the module was accepted");
      } catch (const NetworkModuleError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(expected), error.what());
      }
    }
  }

  // The module is looked for in the program's folder, never in the working
  // folder: a folder that is unknown or relative is refused.
  void searchesOnlyAnAbsoluteFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("unknown") << QString();
    QTest::newRow("relative") << ".";
  }

  void searchesOnlyAnAbsoluteFolder() {
    QFETCH(QString, folder);
    QTemporaryDir working;
    QVERIFY(QFile::copy(QStringLiteral(TAVRUNE_BUILD_BUNDLE "/") + NetworkModule::fileName(),
                        working.filePath(NetworkModule::fileName())));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(working.path());
    NetworkModule module(folder);
    try {
      module.client();
      QDir::setCurrent(previous);
      QFAIL("a module was loaded from the working folder");
    } catch (const NetworkModuleError& error) {
      QDir::setCurrent(previous);
      QVERIFY2(QString::fromUtf8(error.what()).contains("the program's folder is unknown"),
               error.what());
    }
  }

  void loadsTheBuildsModuleOnce() {
    NetworkModule module(QStringLiteral(TAVRUNE_BUILD_BUNDLE));
    QElapsedTimer timer;
    timer.start();
    const auto client = module.client();
    qInfo("network module loaded in %.1f ms", timer.nsecsElapsed() / 1e6);
    QVERIFY(client);
    QCOMPARE(module.client().get(), client.get());

    // Its client reaches a server: the fixture's development server, through
    // the module's own copy of the network code, logging into our log.
    tavrune::test::AppTestFixture fixture;
    QVERIFY(fixture.serveCampaign("server/fogbound_ferry", "fogbound_ferry"));
    tavrune::ApiConfig config("http://127.0.0.1:9", fixture.campaignServerUrl().toStdString());
    config.setUseProduction(false);
    const auto catalog = client->fetchRemoteCatalog(fixture.environment(), config,
                                                    std::chrono::seconds(5), {});
    QCOMPARE(catalog.size(), std::size_t{1});
    config.setUseProduction(true);
    QVERIFY(client->fetchRemoteCatalog(fixture.environment(), config, std::chrono::seconds(5), {})
                .empty());
    QVERIFY(fixture.debugLines().join('\n').contains("Failed to fetch remote catalog from "
                                                     "http://127.0.0.1:9"));
  }
};

QTEST_GUILESS_MAIN(NetworkModuleTest)

#include "network_module_test.moc"
