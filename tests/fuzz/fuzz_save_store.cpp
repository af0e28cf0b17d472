// Any bytes as a save file: open it, read everything, save, reopen. Whatever the file was, every
// save the store acknowledged must read back after the reopen.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/save/sqlite_save_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = [] {
    // Each save is synced to disk; a memory-backed folder keeps the runs fast where there is one.
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "pb-fuzz-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return fs::path(pattern);
  }();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  const fs::path file = folder / "save.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  const pb::LocalDateTime now{2024, 1, 2, 3, 4, 5};
  std::map<std::string, pb::SaveValue> acknowledged;
  {
    auto opened = pb::SqliteSaveStore::Open(file, now);
    opened.store->SetOnSave([&](const std::string& key, const pb::SaveValue& value) { acknowledged[key] = value; });
    opened.store->All();
    opened.store->LoadInt("coin");
    opened.store->SaveInt("coin", 1234);
    opened.store->SaveString("name", std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
    opened.store->SaveIntArray("clear_stage", {1, 2, 3});
    opened.store->SaveFloat("bgm", 0.5f);
    for (const auto& [key, value] : opened.store->All()) {
      if (key == "coin" && value != pb::SaveValue(1234)) __builtin_trap();
    }
  }
  auto reopened = pb::SqliteSaveStore::Open(file, now);
  for (const auto& [key, value] : acknowledged) {
    if (reopened.store->Load(key) != value) __builtin_trap();  // an acknowledged save was lost
  }
  return 0;
}
