#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "models/random_source.h"

namespace tavrune::test {

// A random source that hands out the values a test queued, in order, each
// clamped into the range asked for. It records every range asked for, and a
// request after the queue is empty fails the test.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<std::uint64_t> values) : values_(values) {}

  void push(std::uint64_t value) { values_.push_back(value); }

  std::uint64_t between(std::uint64_t low, std::uint64_t high) override {
    requests_.emplace_back(low, high);
    if (values_.empty()) {
      ADD_FAILURE() << "ScriptedRandom ran out of values: a number in [" << low << ", " << high
                    << "] was asked for after " << requests_.size() - 1 << " draws";
      return low;
    }
    const std::uint64_t value = values_.front();
    values_.pop_front();
    return std::clamp(value, low, high);
  }

  // Values queued and not yet drawn.
  std::size_t remaining() const { return values_.size(); }
  // Every range asked for, as (low, high), in order.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>>& requests() const { return requests_; }

 private:
  std::deque<std::uint64_t> values_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> requests_;
};

}  // namespace tavrune::test
