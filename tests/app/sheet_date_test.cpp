// The date rule of the character sheet: ISO 8601 with and without zone, in
// local time, and the fallback for text that does not read.

#include "app/characters/sheet_date.h"

#include <QtTest>
#include <ctime>

class SheetDateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Central European time, an hour east of UTC in winter and two in summer
    // (a POSIX rule, so that no time-zone database is needed).
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
  }

  void formats_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("microseconds") << "2025-03-04T05:06:07.123456"
                                  << "2025-03-04 05:06";
    QTest::newRow("no fraction") << "2025-03-04T05:06:07"
                                 << "2025-03-04 05:06";
    QTest::newRow("fraction not rounded up") << "2025-03-04T05:06:59.9996"
                                             << "2025-03-04 05:06";
    QTest::newRow("utc to local") << "2025-03-04T05:06:07Z"
                                  << "2025-03-04 06:06";
    QTest::newRow("offset to local") << "2025-03-04T23:30:00.5-02:00"
                                     << "2025-03-05 02:30";
    QTest::newRow("summer time") << "2025-07-01T12:00:00+00:00"
                                 << "2025-07-01 14:00";
    QTest::newRow("year as a plain number") << "0099-01-02T03:04:05"
                                            << "99-01-02 03:04";
    QTest::newRow("unreadable") << "Tuesday.5T"
                                << " uesday";
    QTest::newRow("unreadable without point") << "soonTomorrow"
                                              << "soon omorrow";
    QTest::newRow("month 13") << "2025-13-04T05:06:07.1"
                              << "2025-13-04 05:06:07";
    QTest::newRow("missing") << ""
                             << "";
  }

  void formats() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(tavrune::sheetDate(text), shown);
  }
};

QTEST_GUILESS_MAIN(SheetDateTest)
#include "sheet_date_test.moc"
