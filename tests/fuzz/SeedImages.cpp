// Writes the seeds of the image harnesses into a folder: the pictures the image tests build by
// hand (PNG, BMPs, GIFs of every shape the decoders handle), so that no picture is committed.
#include <cstdio>
#include <string>

#include "window-cores/ImageFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  int n = 0;
  for (const std::string& seed : kivtest::RobustnessSeeds()) {
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size() ||
        std::fclose(file) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
