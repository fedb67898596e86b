// The Wine side of the fuzzing suite: a mutation loop with a fixed seed over the readers of text
// and archives, for the code that only builds for Windows. Each round mutates one of a reader's
// seeds a few times, and the reader must survive the result; a crash names the reader and round.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kivfuzz {

// How long each reader's loop runs: a fixed number of rounds from a fixed seed, so that CI runs
// the same inputs every time, or (KIV_FUZZ_SECONDS set, as tools/fuzz --minutes does) for that
// many seconds. KIV_FUZZ_SEED starts another sequence.
class FuzzBudget {
 public:
  static constexpr int kDefaultRounds = 100000;
  static constexpr uint32_t kDefaultSeed = 18;

  // The reader's name is printed when a round crashes, with the round's number.
  explicit FuzzBudget(const char* reader);
  ~FuzzBudget();
  FuzzBudget(const FuzzBudget&) = delete;
  FuzzBudget& operator=(const FuzzBudget&) = delete;

  // A reader whose rounds cost more than most runs fewer in the fixed budget.
  void SetRounds(int rounds) {
    if (seconds_ <= 0) rounds_ = rounds;
  }

  // False once the budget is spent; else starts the next round.
  bool NextRound();
  int round() const { return round_; }
  uint32_t seed() const { return seed_; }

 private:
  int round_ = -1;
  int rounds_;
  double seconds_;
  uint64_t started_;
  uint32_t seed_;
};

class Mutator {
 public:
  // Tokens are spliced in whole: the syntax of the reader under test.
  Mutator(uint32_t seed, int round, std::vector<std::string> tokens);

  std::string Mutate(const std::string& input);
  // One more mutation step on the input in place.
  void MutateOnce(std::string& input);

  uint32_t Below(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(random_() % bound); }
  bool Chance(uint32_t one_in) { return Below(one_in) == 0; }
  const std::string& AnyToken() { return tokens_[Below(static_cast<uint32_t>(tokens_.size()))]; }

 private:
  std::mt19937 random_;
  std::vector<std::string> tokens_;
};

// Picks the seed for a round and mutates it.
std::string MutatedSeed(Mutator& mutator, const std::vector<std::string>& seeds);

}  // namespace kivfuzz
