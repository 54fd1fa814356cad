// A stand-in for the game writing its progress, for the kill test: opens the save file
// with the real store and writes increasing values under a handful of keys for as long as
// it lives, printing "key value" on stdout after each write that the store acknowledged
// (SetInt returned true). The kill test stops it with SIGKILL at a random moment.
//
// usage: popwave_store_writer SAVE_PATH FIRST_VALUE [--small-log]
//   --small-log  checkpoint and restart the log after every 8 log pages, so that kills
//                also land in checkpoints and in writes held back during them.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/storage/sqlite_saved_values.h"

namespace {

const char* const kKeys[] = {"cash", "bestWave", "st", "t0", "t1", "t12", "upgradeGrowth", "menutut"};

bool WriteAll(const char* text, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, text, size);
    if (written <= 0) return false;
    text += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: popwave_store_writer SAVE_PATH FIRST_VALUE [--small-log]\n");
    return 2;
  }
  const std::string path = argv[1];
  long long value = std::atoll(argv[2]);
  SqliteSavedValuesOptions options;
  if (argc > 3 && std::strcmp(argv[3], "--small-log") == 0) {
    options.checkpointAfterPages = 8;
  }
  auto store = SqliteSavedValues::Open(path, options);
  for (size_t i = 0;; ++i, ++value) {
    const char* key = kKeys[i % (sizeof kKeys / sizeof kKeys[0])];
    if (!store->SetInt(key, static_cast<int32_t>(value))) continue;
    char line[64];
    int size = std::snprintf(line, sizeof line, "%s %lld\n", key, value);
    if (!WriteAll(line, static_cast<size_t>(size))) return 1;
  }
}
