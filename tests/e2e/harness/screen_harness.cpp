// A test program for screens that the application's root does not open yet:
// the same back end as the window (environment, controller, bridges, fonts,
// bundle pictures) under a harness page given on the command line, which
// opens the screens from buttons. Driven from outside by the AT-SPI tests.
//
// Usage: tavrune_screen_harness PAGE.qml

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <cstdio>

#include "app/window_back_end.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavrune_screen_harness PAGE.qml\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  configureWindowApplication();
  WindowBackEnd backEnd(makeWindowEnvironment());
  QQmlApplicationEngine engine;
  backEnd.install(engine);
  engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  return QGuiApplication::exec();
}
