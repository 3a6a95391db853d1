#pragma once

// One thread that writes saves in the order they were handed over, so that a
// turn never waits for the disk. A save handed over while an older save of the
// same file still waits replaces that one (and takes its place at the end of
// the queue, behind everything handed over before it); the save being written
// is never replaced or overtaken. Each save is the caller's own atomic,
// durable write: the writer only decides when it runs.
//
// Readers of the files it writes wait until it is idle first (bounded), so a
// read sees every save handed over before it. A save that fails is passed to
// the failure handler on the writer's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrune {

class SaveWriter {
 public:
  using Save = std::function<void()>;
  // Called on the writer's thread with the text of the exception a save
  // threw, or with a message a save reported.
  using FailureHandler = std::function<void(const std::string& error)>;

  SaveWriter();
  // Waits for the saves handed over, without a time limit; call finish first
  // to bound the wait.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Hands a save over. key names the file it writes: a waiting save with the
  // same key is dropped in its favour. Ignored once the writer has finished.
  void submit(std::string key, Save save);

  // Waits until every save handed over so far is written (or has failed);
  // false when limit passed first. Returns true at once on the writer's own
  // thread, whose saves are already in order.
  bool waitUntilIdle(std::chrono::milliseconds limit) const;

  void setFailureHandler(FailureHandler handler);
  // Hands a message for the player (not a failure) to the same handler; for
  // saves that finish but have something to tell.
  void report(const std::string& message) const;

  // Waits up to limit for the saves handed over, then stops the thread; later
  // saves are ignored. False when saves were still unwritten: the thread is
  // then left to finish them on its own while the program ends.
  bool finish(std::chrono::milliseconds limit);

  // How many saves were written and how many failed, since the start.
  std::uint64_t writtenCount() const;
  std::uint64_t failedCount() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavrune
