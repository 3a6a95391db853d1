#include "services/save_writer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace tavrune {

struct SaveWriter::Shared {
  struct Entry {
    std::string key;
    Save save;
  };

  mutable std::mutex mutex;
  std::condition_variable work;          // the writer waits here for saves
  mutable std::condition_variable idle;  // waiters wait here for the writer to go idle
  std::deque<Entry> queue;
  bool writing = false;
  bool stopping = false;
  // Set when finish ran out of time: nothing waits for the writer any more.
  bool abandoned = false;
  FailureHandler onFailure;
  std::thread::id writerId;
  std::uint64_t written = 0;
  std::uint64_t failed = 0;

  bool isIdle() const { return queue.empty() && !writing; }

  // The writer's loop: one save at a time, in queue order, until stopped and
  // drained.
  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return !queue.empty() || stopping; });
      if (queue.empty()) return;
      Entry entry = std::move(queue.front());
      queue.pop_front();
      writing = true;
      lock.unlock();
      std::string error;
      bool ok = true;
      try {
        entry.save();
      } catch (const std::exception& exception) {
        ok = false;
        error = exception.what();
      } catch (...) {
        ok = false;
        error = "unknown error";
      }
      entry = {};
      lock.lock();
      ok ? ++written : ++failed;
      if (!ok && onFailure) {
        // Called unlocked, so the handler may hand over saves or ask for the
        // counts; a copy keeps it alive if it is replaced meanwhile.
        const FailureHandler handler = onFailure;
        lock.unlock();
        handler(error);
        lock.lock();
      }
      writing = false;
      if (isIdle()) idle.notify_all();
    }
  }
};

SaveWriter::SaveWriter() : shared_(std::make_shared<Shared>()) {
  // The thread shares the state, so a thread left running by finish never
  // outlives what it uses.
  std::thread thread([shared = shared_] { shared->run(); });
  shared_->writerId = thread.get_id();
  thread.detach();
}

SaveWriter::~SaveWriter() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->work.notify_all();
  // On the writer's own thread there is nothing to wait for but itself.
  if (shared_->abandoned || std::this_thread::get_id() == shared_->writerId) return;
  shared_->idle.wait(lock, [&] { return shared_->isIdle(); });
}

void SaveWriter::submit(std::string key, Save save) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->stopping) return;
  auto& queue = shared_->queue;
  std::erase_if(queue, [&](const Shared::Entry& entry) { return entry.key == key; });
  queue.push_back({std::move(key), std::move(save)});
  shared_->work.notify_one();
}

bool SaveWriter::waitUntilIdle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(shared_->mutex);
  if (std::this_thread::get_id() == shared_->writerId) return true;
  return shared_->idle.wait_for(lock, limit, [&] { return shared_->isIdle(); });
}

void SaveWriter::setFailureHandler(FailureHandler handler) {
  std::lock_guard lock(shared_->mutex);
  shared_->onFailure = std::move(handler);
}

bool SaveWriter::finish(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  const bool done = shared_->idle.wait_for(lock, limit, [&] { return shared_->isIdle(); });
  shared_->stopping = true;
  shared_->work.notify_all();
  if (!done) {
    // What is still queued is dropped; the save being written finishes or is
    // cut short with the program, and either way leaves a whole file.
    shared_->queue.clear();
    shared_->abandoned = true;
  }
  return done;
}

void SaveWriter::report(const std::string& message) const {
  FailureHandler handler;
  {
    std::lock_guard lock(shared_->mutex);
    handler = shared_->onFailure;
  }
  if (handler) handler(message);
}

std::uint64_t SaveWriter::writtenCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->written;
}

std::uint64_t SaveWriter::failedCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->failed;
}

}  // namespace tavrune
