#pragma once
// Seedable random numbers. With a fixed seed (the command line's --seed) every run draws the same.
#include <cstdint>
#include <random>

namespace pb {

class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : generator_(seed) {}
  void Seed(uint64_t seed) { generator_.seed(seed); }
  // An integer in [min, max_exclusive); min when the range is empty.
  int Range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, max_exclusive - 1)(generator_);
  }
  // A float in [min, max].
  float RangeFloat(float min, float max) { return std::uniform_real_distribution<float>(min, max)(generator_); }
  // A float in [0, 1).
  double Value() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator_); }

 private:
  std::mt19937_64 generator_;
};

}  // namespace pb
