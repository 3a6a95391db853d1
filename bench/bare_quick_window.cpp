// The yardstick of the first-frame benchmark: the smallest Qt Quick program,
// a window of the same size and colour as Tavrune's, on the same Qt.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(
import QtQuick
Window { visible: true; width: 1280; height: 800; color: "#0B1120"; title: "Bare" }
)");
  return QGuiApplication::exec();
}
