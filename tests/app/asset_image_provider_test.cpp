// Pictures of the bundle for QML: a requested size is the box the picture
// covers, and only the part of the picture that box shows is decoded.

#include "app/support/asset_image_provider.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <filesystem>

using tavrune::AssetImageProvider;

class AssetImageProviderTest : public QObject {
  Q_OBJECT

 private slots:
  void shownPart_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("part");
    // A cover on a wide card: a band of rows (194 shown, half as many again kept).
    QTest::newRow("cover on a card")
        << QSize(1200, 800) << QSize(1240, 200) << QRect(0, 254, 1200, 291);
    // A wide scene in a square box: the middle columns.
    QTest::newRow("scene in a square")
        << QSize(1280, 720) << QSize(740, 740) << QRect(100, 0, 1080, 720);
    QTest::newRow("same proportions") << QSize(512, 512) << QSize(36, 36) << QRect(0, 0, 512, 512);
    QTest::newRow("margin never leaves the picture")
        << QSize(1280, 720) << QSize(1000, 600) << QRect(0, 0, 1280, 720);
    QTest::newRow("no box") << QSize(100, 80) << QSize() << QRect(0, 0, 100, 80);
  }

  void shownPart() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QRect, part);
    QCOMPARE(AssetImageProvider::shownPart(picture, box), part);
  }

  // The decoded band is the middle of the picture: its top is the upper
  // half's colour, its bottom the lower half's.
  void aRequestedBoxDecodesOnlyItsBand() {
    QTemporaryDir root;
    const auto folder = std::filesystem::path(root.path().toStdString()) / "assets";
    std::filesystem::create_directories(folder);
    QImage picture(300, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 300, 100, Qt::red);
    painter.fillRect(0, 100, 300, 100, Qt::blue);
    painter.end();
    QVERIFY(picture.save(QString::fromStdString((folder / "band.jpg").string()), "JPEG", 95));

    AssetImageProvider provider(std::make_shared<tavrune::AssetBundle>(root.path().toStdString()));
    QSize size;
    const QImage whole = provider.requestImage(QStringLiteral("assets/band.jpg"), &size, QSize());
    QCOMPARE(whole.size(), QSize(300, 200));
    QCOMPARE(size, QSize(300, 200));

    const QImage band =
        provider.requestImage(QStringLiteral("assets/band.jpg"), &size, QSize(600, 100));
    QCOMPARE(band.size(), QSize(300, 75));
    QCOMPARE(size, band.size());
    QVERIFY(qRed(band.pixel(150, 2)) > 200 && qBlue(band.pixel(150, 2)) < 60);
    QVERIFY(qBlue(band.pixel(150, 72)) > 200 && qRed(band.pixel(150, 72)) < 60);

    QVERIFY(
        provider.requestImage(QStringLiteral("assets/missing.jpg"), &size, QSize(10, 10)).isNull());
  }
};

QTEST_MAIN(AssetImageProviderTest)
#include "asset_image_provider_test.moc"
