#include "services/save_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrune {
namespace {

using namespace std::chrono_literals;

// Saves that record their names in the order they ran; the first can be held
// on a gate, standing for a save stuck on a slow disk.
class SaveWriterTest : public ::testing::Test {
 protected:
  SaveWriter::Save recording(std::string name) {
    return [this, name = std::move(name)] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  }
  // A save that waits until the gate opens.
  SaveWriter::Save held() {
    return [this] {
      started.set_value();
      gate.get_future().wait();
    };
  }
  std::vector<std::string> written() {
    std::lock_guard lock(mutex);
    return order;
  }

  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> started;
  std::promise<void> gate;
};

TEST_F(SaveWriterTest, WritesInOrderAndALaterSaveReplacesOneStillWaiting) {
  SaveWriter writer;
  writer.submit("slow", held());
  started.get_future().wait();
  // While "slow" is being written: Ann's first save waits, Bo's follows, and
  // Ann's second replaces her first and goes behind Bo's.
  writer.submit("ann", recording("ann 1"));
  writer.submit("bo", recording("bo 1"));
  writer.submit("ann", recording("ann 2"));
  writer.submit("slow", recording("slow 2"));  // never overtakes the one being written
  EXPECT_FALSE(writer.waitUntilIdle(20ms));
  gate.set_value();
  ASSERT_TRUE(writer.waitUntilIdle(5s));
  EXPECT_EQ(written(), (std::vector<std::string>{"bo 1", "ann 2", "slow 2"}));
  EXPECT_EQ(writer.writtenCount(), 4u);
}

TEST_F(SaveWriterTest, EveryFailureReachesTheHandlerAndLaterSavesStillRun) {
  SaveWriter writer;
  std::mutex errorsMutex;
  std::vector<std::string> errors;
  writer.setFailureHandler([&](const std::string& error) {
    std::lock_guard lock(errorsMutex);
    errors.push_back(error);
  });
  auto failing = [] { throw std::runtime_error("disk full"); };
  writer.submit("ann", failing);
  ASSERT_TRUE(writer.waitUntilIdle(5s));
  writer.submit("ann", failing);  // the same failure again is reported again
  writer.submit("bo", recording("bo"));
  ASSERT_TRUE(writer.waitUntilIdle(5s));
  std::lock_guard lock(errorsMutex);
  EXPECT_EQ(errors, (std::vector<std::string>{"disk full", "disk full"}));
  EXPECT_EQ(writer.failedCount(), 2u);
  EXPECT_EQ(written(), std::vector<std::string>{"bo"});
}

TEST_F(SaveWriterTest, ASaveMayReadWhatTheWriterWritesWithoutWaitingForItself) {
  SaveWriter writer;
  std::promise<bool> inner;
  // Storage reads wait for the writer; on the writer's own thread that wait
  // must return at once rather than wait for the save that asks.
  writer.submit("ann", [&] { inner.set_value(writer.waitUntilIdle(10s)); });
  auto answer = inner.get_future();
  ASSERT_EQ(answer.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(answer.get());
}

TEST_F(SaveWriterTest, FinishIsBoundedAndDropsWhatCouldNotBeWritten) {
  SaveWriter writer;
  writer.submit("slow", held());
  started.get_future().wait();
  writer.submit("ann", recording("ann"));
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_FALSE(writer.finish(50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);
  writer.submit("bo", recording("bo"));  // after finishing: ignored
  gate.set_value();
  EXPECT_TRUE(writer.waitUntilIdle(5s));
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(written().empty());
}

TEST_F(SaveWriterTest, FinishWritesEverythingHandedOverWhenThereIsTime) {
  SaveWriter writer;
  for (int i = 0; i < 20; ++i) writer.submit("save " + std::to_string(i), recording(std::to_string(i)));
  EXPECT_TRUE(writer.finish(10s));
  EXPECT_EQ(written().size(), 20u);
}

}  // namespace
}  // namespace tavrune
