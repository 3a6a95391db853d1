#pragma once

// Work off the user-interface thread: runInBackground runs a function on a
// thread pool (Qt's global pool unless another is given) and hands its result
// (or the text of the exception it threw) back to the user-interface thread,
// where it is dropped when the receiving object is gone by then. Progress
// posted from the work arrives the same way. The core functions run there must
// be re-entrant.
//
// The global pool has as many threads as the machine has cores and loads the
// lists; work that may wait long on something outside the program (the
// network) runs on a pool of its own so that it never holds those threads.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace tavrune {

template <class Result>
struct BackgroundResult {
  std::optional<Result> value;  // present when the work returned
  QString error;                // the exception's text otherwise
};

// Calls receive(args...) on the user-interface thread, unless context is gone.
template <class Function>
void postToUiThread(const QPointer<QObject>& context, Function function) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [context, function = std::move(function)]() mutable {
        if (context) function();
      },
      Qt::QueuedConnection);
}

template <class Work, class Done>
void runInBackground(QThreadPool& pool, QObject* context, Work work, Done done) {
  using Result = std::invoke_result_t<Work>;
  QPointer<QObject> guard(context);
  pool.start(
      [guard, work = std::move(work), done = std::move(done)]() mutable {
        BackgroundResult<Result> result;
        try {
          result.value.emplace(work());
        } catch (const std::exception& exception) {
          result.error = QString::fromUtf8(exception.what());
        } catch (...) {
          result.error = QStringLiteral("Unknown error");
        }
        postToUiThread(guard, [done = std::move(done), result = std::move(result)]() mutable {
          done(std::move(result));
        });
      });
}

template <class Work, class Done>
void runInBackground(QObject* context, Work work, Done done) {
  runInBackground(*QThreadPool::globalInstance(), context, std::move(work), std::move(done));
}

}  // namespace tavrune
