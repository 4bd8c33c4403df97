// Fuzz target of the settings store's reader: the bytes as settings.dat,
// then a save into memory of whatever was accepted.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "DataStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DataStorage store("settings.dat");
  if (store.loadBytes(data, static_cast<uint32_t>(size))) {
    int bytes = 0;
    store.saveData(nullptr, &bytes);
    std::vector<unsigned char> out(static_cast<size_t>(bytes) + 1);
    store.saveData(out.data(), &bytes);
  }
  return 0;
}
