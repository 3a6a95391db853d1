#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace tavrune {

// Source of uniform random integers for dice. Injectable so that tests can
// script rolls; the program uses an unpredictably seeded generator.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [low, high], both inclusive; low <= high.
  virtual std::uint64_t between(std::uint64_t low, std::uint64_t high) = 0;
};

// A 64-bit Mersenne Twister; seeded from std::random_device unless a seed is given.
class SeededRandomSource final : public RandomSource {
 public:
  SeededRandomSource() : generator_(std::random_device{}()) {}
  explicit SeededRandomSource(std::uint64_t seed) : generator_(seed) {}

  std::uint64_t between(std::uint64_t low, std::uint64_t high) override {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(generator_);
  }

 private:
  std::mt19937_64 generator_;
};

}  // namespace tavrune
