/*
 * Decides how long a reader's mutation loop runs and produces the damaged input for each round. A
 * test keeps one FuzzBudget and calls NextRound until it returns false; for each round it builds a
 * new Mutator from the seed and round number, so a single round can be repeated without running
 * those before it. The budget also copies the reader's name and the round into file-level
 * variables, because the crash filter receives nothing but the exception. They are shared, so only
 * one budget should be alive at a time.
 */
#include "fuzz/wine/Mutator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kivlib/core/Platform.h"

namespace kivfuzz {

namespace {

const char* g_reader = nullptr;
int g_round = -1;

// A crash ends the program before GoogleTest could say where; this says which input it was.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "fuzz: %s crashed in round %d (seed %s), exception 0x%08lx\n",
               g_reader ? g_reader : "?", g_round,
               std::getenv("KIV_FUZZ_SEED") ? std::getenv("KIV_FUZZ_SEED") : "default",
               static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
  std::fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;
}

uint64_t Now() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

const uint32_t kInterestingWords[] = {0,           1,           0x7F,   0x80,       0xFF,
                                      0x7FFF,      0x8000,      0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                      0xFFFFFFFFu, 0xFFFFFFFEu, 0x10000};

}  // namespace

FuzzBudget::FuzzBudget(const char* reader) {
  const char* seconds = std::getenv("KIV_FUZZ_SECONDS");
  const char* seed = std::getenv("KIV_FUZZ_SEED");
  seconds_ = seconds ? std::atof(seconds) : 0;
  rounds_ = seconds_ > 0 ? 0 : kDefaultRounds;
  seed_ = seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : kDefaultSeed;
  started_ = Now();
  g_reader = reader;
  SetUnhandledExceptionFilter(ReportCrash);
}

FuzzBudget::~FuzzBudget() {
  std::printf("fuzz: %s ran %d rounds\n", g_reader, round_ + 1);
  g_reader = nullptr;
  g_round = -1;
}

bool FuzzBudget::NextRound() {
  // In timed runs only the clock counts and rounds_ is not looked at. Otherwise round_ starts at
  // -1, so a budget of 100000 gives rounds 0 to 99999.
  if (seconds_ > 0 ? (Now() - started_) / 1000.0 >= seconds_ : round_ + 1 >= rounds_) return false;
  g_round = ++round_;
  return true;
}

Mutator::Mutator(uint32_t seed, int round, std::vector<std::string> tokens)
    : random_(seed * 2654435761u ^ static_cast<uint32_t>(round)), tokens_(std::move(tokens)) {
  // AnyToken indexes the list and one mutation reads a token's first character, so the list is
  // never left empty.
  if (tokens_.empty()) tokens_.push_back(std::string(1, '\0'));
}

std::string Mutator::Mutate(const std::string& input) {
  std::string output = input;
  const uint32_t steps = 1 + Below(4);
  for (uint32_t i = 0; i < steps; ++i) MutateOnce(output);
  return output;
}

void Mutator::MutateOnce(std::string& s) {
  // The position may equal the length: inserting there appends, erasing removes nothing, and the
  // cases that write to s[at] check it first.
  const uint32_t at = Below(static_cast<uint32_t>(s.size()) + 1);
  switch (Below(8)) {
    case 0:
      if (at < s.size()) s[at] = static_cast<char>(s[at] ^ (1 << Below(8)));
      break;
    case 1: {
      // A little-endian or big-endian field of 1, 2 or 4 bytes set to a boundary value.
      const uint32_t word = kInterestingWords[Below(sizeof kInterestingWords / sizeof kInterestingWords[0])];
      const uint32_t width = 1u << Below(3);
      const bool big = Chance(2);
      // For 0x8000 and width 2, big-endian order writes 80 00 and little-endian 00 80; a field
      // that runs past the end is cut short.
      for (uint32_t i = 0; i < width && at + i < s.size(); ++i)
        s[at + i] = static_cast<char>(word >> (8 * (big ? width - 1 - i : i)));
      break;
    }
    case 2:
      s.insert(at, AnyToken());
      break;
    case 3:
      s.erase(at, Below(16) + 1);
      break;
    case 4:
      if (!s.empty()) s.insert(at, s.substr(Below(static_cast<uint32_t>(s.size())), Below(32) + 1));
      break;
    case 5:
      s.resize(at);
      break;
    case 6:
      if (at < s.size()) s[at] = static_cast<char>(Below(256));
      break;
    default:
      // A run of one byte: long names, deep nesting, long numbers.
      s.insert(at, std::string(Below(300) + 1, Chance(2) ? AnyToken()[0] : static_cast<char>(Below(256))));
      break;
  }
}

// The seed list must not be empty: Below(0) returns 0, which would index past its end.
std::string MutatedSeed(Mutator& mutator, const std::vector<std::string>& seeds) {
  return mutator.Mutate(seeds[mutator.Below(static_cast<uint32_t>(seeds.size()))]);
}

}  // namespace kivfuzz
