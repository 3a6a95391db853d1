// The yardsticks of the first-frame benchmark, on the same Qt as Tavrune:
//  - with no argument, the smallest Qt Quick program: a window of the same
//    size and colour as Tavrune's;
//  - with "--controls", the smallest Qt Quick Controls program that looks
//    like anything: the same window in the Material style with one line of
//    text, which needs fonts, the controls' plugins and text shaders.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstring>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const bool controls = argc > 1 && std::strcmp(argv[1], "--controls") == 0;
  QQmlApplicationEngine engine;
  if (controls) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true; width: 1280; height: 800; color: "#0B1120"; title: "Bare controls"
    Label { anchors.centerIn: parent; text: "Campaign Library"; color: "#D4AF37"; font.pixelSize: 18 }
}
)");
  } else {
    engine.loadData(R"(
import QtQuick
Window { visible: true; width: 1280; height: 800; color: "#0B1120"; title: "Bare" }
)");
  }
  return QGuiApplication::exec();
}
