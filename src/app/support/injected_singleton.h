#pragma once

// QML singletons over objects that main (or a test) creates: the composition
// root hands each bridge to the QML engine with installSingleton before any QML
// loads; the bridge's static create() fetches it back from that engine. Nothing
// is global: every engine has its own objects, and the creator owns them.

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>

namespace tavrune {

template <class Bridge>
void installSingleton(QQmlEngine& engine, Bridge& bridge) {
  engine.setProperty(Bridge::staticMetaObject.className(), QVariant::fromValue<QObject*>(&bridge));
}

template <class Bridge>
Bridge* injectedSingleton(QQmlEngine* engine) {
  auto* bridge = qobject_cast<Bridge*>(
      engine->property(Bridge::staticMetaObject.className()).template value<QObject*>());
  if (!bridge) {
    qFatal("%s was not installed on the QML engine before it was used",
           Bridge::staticMetaObject.className());
  }
  // The creator keeps it; the engine must never delete it.
  QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
  return bridge;
}

}  // namespace tavrune
