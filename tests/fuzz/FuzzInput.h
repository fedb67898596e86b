// Reads a fuzzer's bytes as a stream of small decisions. Past the end every read returns 0, so any
// input, however short, is a complete script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kivfuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }

  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

  uint32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return value;
  }

  // A value in [low, high], both ends included.
  int32_t Range(int32_t low, int32_t high) {
    const uint64_t span = static_cast<uint64_t>(int64_t{high} - low) + 1;
    return static_cast<int32_t>(low + static_cast<int64_t>(Word() % span));
  }

  // Mostly small values around 0, now and then one near the ends of the int32 range, where the
  // overflows are.
  int32_t Coordinate(int32_t typical) {
    switch (Byte() % 8) {
      case 0:
        return static_cast<int32_t>(Word());
      case 1:
        return Byte() % 2 ? INT32_MAX - Range(0, 4) : INT32_MIN + Range(0, 4);
      default:
        return Range(-typical, 2 * typical);
    }
  }

  // Ordinary values, and now and then a NaN, an infinity, a huge value or a denormal.
  double Real(double typical) {
    switch (Byte() % 10) {
      case 0: {
        const uint32_t high = Word(), low = Word();
        const uint64_t bits = uint64_t{high} << 32 | low;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 1: {
        static const double kSpecial[] = {__builtin_nan(""), __builtin_inf(), -__builtin_inf(), 1e300, -1e300,
                                          4.9e-324,          2147483648.0,    -2147483649.0};
        return kSpecial[Byte() % (sizeof kSpecial / sizeof kSpecial[0])];
      }
      default:
        return (static_cast<int32_t>(Word()) / 2147483648.0) * typical;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace kivfuzz
