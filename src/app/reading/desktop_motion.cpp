/*
 * Puts two separate questions to the settings portal and turns each usable answer into a call of
 * apply. Each question is an asynchronous D-Bus call; its watcher unwraps the reply and hands it
 * to a lambda that checks the type first. The replies are independent, so if both settings exist
 * apply runs twice and the later reply decides.
 */
#include "app/reading/desktop_motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariant>

namespace tavrune {

namespace {

// The portal's Read wraps the value in one or two variants.
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

void readSetting(QObject* context, const QString& group, const QString& key,
                 std::function<void(const QVariant&)> receive) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  message << group << key;
  // Without a running portal the call fails at once instead of starting one.
  message.setAutoStartService(false);
  // context is both the watcher's parent and the receiver of the connection, so destroying context
  // ends the wait and receive is not run. An unanswered call fails after 2000 milliseconds.
  auto* watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(message, 2000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, receive = std::move(receive)] {
                     const QDBusPendingReply<QVariant> reply = *watcher;
                     if (!reply.isError()) receive(unwrapped(reply.value()));
                     // Deleted later because this lambda still runs inside the watcher's own
                     // signal.
                     watcher->deleteLater();
                   });
}

}  // namespace

void askDesktopForReducedMotion(QObject* context, std::function<void(bool reduced)> apply) {
  if (!QDBusConnection::sessionBus().isConnected()) return;
  readSetting(context, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
              [apply](const QVariant& value) {
                if (value.metaType() == QMetaType::fromType<bool>()) apply(!value.toBool());
              });
  readSetting(context, QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
              [apply](const QVariant& value) {
                bool ok = false;
                const double factor = value.toDouble(&ok);
                // Only a factor of exactly 0 counts as reduced: 0.5 gives apply(false).
                if (ok) apply(factor == 0.0);
              });
}

}  // namespace tavrune
