/*
 * Reads a settings file and unpacks it into byte values and an optional list of texts.
 * LoadUiConfig gathers the bytes, and ParseUiConfig walks them once with a bounds-checked cursor:
 * a skipped head, a counted run of values, then one counted run per text. A bad length or an early
 * end stops the walk and keeps what was unpacked before it.
 */
#include "ui_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "kq/user_file.h"

namespace {

// Settings files are small; anything larger is read only this far.
constexpr size_t kUiConfigMaxBytes = 1u << 22;

class UiConfigReader {
 public:
  UiConfigReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - pos_; }
  bool Count(int64_t* v) {
    if (left() < 4) return false;
    uint32_t raw =
        static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    *v = static_cast<int32_t>(raw - kUiConfigBias);
    return true;
  }
  // n scrambled words unscrambled; false (nothing consumed) when they pass the end.
  bool Run(int64_t n, std::string* out) {
    // Halving left() instead of doubling n keeps a huge count from overflowing: with 7 bytes left,
    // 3 words pass and 4 are refused.
    if (n < 0 || static_cast<uint64_t>(n) > left() / 2) return false;
    std::vector<uint16_t> words(static_cast<size_t>(n));
    for (size_t i = 0; i < words.size(); ++i)
      words[i] = static_cast<uint16_t>(data_[pos_ + 2 * i] | data_[pos_ + 2 * i + 1] << 8);
    pos_ += 2 * words.size();
    out->resize(words.size());
    ui_1_load_kq_config_helper(words.data(), static_cast<int>(words.size()),
                               reinterpret_cast<uint8_t*>(out->data()));
    return true;
  }
  void Skip(size_t n) { pos_ = n > size_ ? size_ : n; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

// Gives one byte per word, the low 8 bits after subtracting the key entry. The index restarts with
// each call, so words 0 and 5 of every text share an entry.
void ui_1_load_kq_config_helper(const uint16_t* words, int n, uint8_t* out) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(words[i] - kUiConfigKey[i % 5]);
}

namespace kqnav {

UiConfig ParseUiConfig(const uint8_t* data, size_t size) {
  UiConfig cfg;
  UiConfigReader r(data, size);
  r.Skip(kUiConfigSkip);
  int64_t n = 0;
  if (!r.Count(&n)) return cfg;
  if (n < 0) n = 0;
  std::string bytes;
  if (!r.Run(n, &bytes)) return cfg;
  for (unsigned char c : bytes) cfg.values.push_back(c);
  int64_t m = 0;
  // Without a positive count texts stays unset; with one, entries the loop does not reach stay
  // empty.
  if (!r.Count(&m) || m <= 0) return cfg;
  // Every text takes at least its 4-byte length: no more entries than the bytes left allow.
  const int64_t room = static_cast<int64_t>(r.left() / 4);
  cfg.texts.emplace(static_cast<size_t>(m < room ? m : room));
  for (auto& text : *cfg.texts) {
    int64_t len = 0;
    std::string t;
    if (!r.Count(&len) || len < 0 || !r.Run(len, &t)) break;
    text = std::move(t);
  }
  return cfg;
}

// True means the file was read, not that it was well formed. A read error leaves *out as it was.
bool LoadUiConfig(const char* path, UiConfig* out) {
  if (path == nullptr) return false;
  const int fd = kq::userfile::OpenRead(path);
  if (fd < 0) return false;
  std::vector<uint8_t> buf;
  uint8_t chunk[4096];
  bool ok = true;
  while (buf.size() < kUiConfigMaxBytes) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    buf.insert(buf.end(), chunk, chunk + got);
  }
  close(fd);
  if (!ok) return false;
  *out = ParseUiConfig(buf.data(), buf.size());
  return true;
}

}  // namespace kqnav
