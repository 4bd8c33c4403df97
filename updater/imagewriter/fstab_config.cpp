/*
 * Turns a text file of bracketed sections into an fstab_config. The mount section is read first
 * because it creates the volumes; the global section's order list is then resolved to indexes into
 * them, and its stream flags become the starting flags of each volume. Last, each volume's own
 * section, found by its tag, adjusts that volume. All three readers go through scan_section, which
 * rewinds, so sections may stand in any order in the file, but the source must be seekable.
 */
#include "fstab_config.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "trace.h"
#include "volume.h"

namespace tolvu {
namespace {

struct keyword {
  const char* word;
  uint32_t value;
};

// Searched in this order.
constexpr keyword kKeywords[] = {
    {"tar", kKeyTar},          {"chiper", kKeyChiper},  {"ext4", kKeyExt4},
    {"vemo3", kKeyVemo3},      {"param", kKeyParam},    {"kzq", kKeyKzq},
    {"crital", kPolicyCrital}, {"retry", kPolicyRetry},
};

// A fixed set, independent of the locale; unlike isspace(), it also copes with negative char
// values.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim(const std::string& s, const char* set = " \t\r\n") {
  size_t b = s.find_first_not_of(set);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(set);
  return s.substr(b, e - b + 1);
}

// Empty pieces are dropped, so "a,, b" split at commas gives "a" and "b". Blanks inside a piece
// stay unless they are among the separators.
std::vector<std::string> split(const std::string& s, const char* separators) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= s.size()) {
    size_t end = s.find_first_of(separators, at);
    if (end == std::string::npos) end = s.size();
    std::string w = trim(s.substr(at, end - at));
    if (!w.empty()) words.push_back(w);
    at = end + 1;
  }
  return words;
}

// Section name: characters after "[" up to "]", the end or a line feed, blanks removed.
std::string section_name(const char* p) {
  std::string name;
  for (++p; *p && *p != ']' && *p != '\n'; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r') name += *p;
  return name;
}

// Rewinds and hands every line of the first section whose name begins with `prefix` to `fn`
// (leading white space skipped, empty and "#" lines dropped). fn returns false to fail.
// Result: 1 section found, 0 not found, -1 fn failed.
int scan_section(FILE* source, const std::string& prefix,
                 const std::function<bool(const std::string&)>& fn) {
  rewind(source);
  // fgets leaves the rest of a line longer than 1023 characters for the next call, where it is
  // handled as a line of its own.
  char buf[kLineMax];
  enum { kBefore, kInside } state = kBefore;
  while (fgets(buf, sizeof buf, source)) {
    const char* p = buf;
    while (*p && is_space(*p)) ++p;
    if (*p == '\0' || *p == '#') continue;
    if (*p == '[') {
      // The next header ends the scan, so a later section with a matching name is not read.
      if (state == kInside) return 1;
      // Where one name begins another, file order decides: for the prefix "boot", a "[boot2]"
      // standing before "[boot]" is the one taken.
      if (section_name(p).compare(0, prefix.size(), prefix) == 0) state = kInside;
      continue;
    }
    // The line still carries its line feed, so the callbacks have to trim or split it off.
    if (state == kInside && !fn(p)) return -1;
  }
  return state == kInside ? 1 : 0;
}

// key=value line: true and the trimmed value when the line begins with the key and has "=".
bool key_value(const std::string& line, const char* key, std::string* value) {
  std::string l = line;
  size_t b = l.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  l = l.substr(b);
  // Only the beginning is compared: the key "order" also takes "ordered=x". In a chain of tests, a
  // longer key must come before a shorter one that begins it.
  if (l.compare(0, strlen(key), key) != 0) return false;
  size_t eq = l.find('=');
  if (eq == std::string::npos) return false;
  *value = trim(l.substr(eq + 1));
  return true;
}

// Matches the image name or the tag, and the first volume in mount order wins. It relies on
// volume_count, so the mount section must have been read.
int find_volume(const fstab_config& config, const std::string& word) {
  for (int i = 0; i < config.volume_count; ++i)
    if (config.volumes[i].image == word || config.volumes[i].tag == word) return i;
  return -1;
}

}  // namespace

// 0 stands for both "crital" and an unknown word, so an unrecognised policy makes a volume
// critical, while OR-ing an unknown word into flags adds nothing. Values depend on the field they
// go to: "tar" and "retry" are both 1.
uint32_t keyword_value(const std::string& word) {
  for (const auto& k : kKeywords)
    if (strcasecmp(word.c_str(), k.word) == 0) return k.value;
  return 0;
}

bool parse_buffer_size(const std::string& text, uint32_t* out) {
  std::string t = trim(text);
  if (t.empty()) return false;
  uint64_t unit = 1;
  switch (t.back()) {
    case 'g':
    case 'G':
      unit = 0x40000000;
      break;
    case 'm':
    case 'M':
      unit = 0x100000;
      break;
    case 'k':
    case 'K':
      unit = 0x400;
      break;
    case 'b':
    case 'B':
      unit = 1;
      break;
    default:
      unit = 0;
      break;
  }
  // A unit of 0 means there was no suffix letter, so the last character belongs to the number and
  // is kept.
  if (unit)
    t = trim(t.substr(0, t.size() - 1));
  else
    unit = 1;
  // Ten digits at most keep the product within 64 bits: 9999999999 * 0x40000000 is about 1.07e19,
  // below the limit of about 1.84e19. A wrapped product could otherwise slip under kMaxBufferSize.
  if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
    return false;
  uint64_t value = strtoull(t.c_str(), nullptr, 10) * unit;
  if (value == 0 || value > kMaxBufferSize) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

// Appends to config->volumes, so it expects a fresh config. Returns the number of volumes, or -1
// when the section is missing.
int fstab_read_mount_section(FILE* source, fstab_config* config) {
  int index = 0;
  int found = scan_section(source, "mount", [&](const std::string& line) {
    TW_TRACE_AS("fstab_read_mount_section", " (%d)%s", index++, trim(line, "\r\n").c_str());
    std::vector<std::string> tokens = split(line, " \t\n");
    // A line with fewer than six fields is passed over without failing the read; a seventh field
    // is optional.
    if (tokens.size() < 6) return true;
    volume_entry v;
    v.device = tokens[0];
    v.policy = keyword_value(tokens[1]);
    v.mount_point = tokens[2];
    v.fs_type = tokens[3];
    v.image = tokens[4];
    v.tag = tokens[5];
    if (tokens.size() > 6) v.second_device = tokens[6];
    // A device that cannot be queried is still listed, with both sizes 0.
    if (get_disk_info(v.device.c_str(), &v.disk_size, &v.sector_size, nullptr) < 0) {
      v.disk_size = 0;
      v.sector_size = 0;
    }
    config->volumes.push_back(std::move(v));
    return true;
  });
  // Only a missing section fails; one that is present without usable lines gives a count of 0.
  if (found <= 0) {
    errno = ENOENT;
    config->volume_count = -1;
    return -1;
  }
  config->volume_count = static_cast<int>(config->volumes.size());
  return config->volume_count;
}

// Needs the volumes of the mount section for "order". A missing global section is no error and
// leaves the defaults.
int fstab_read_global_section(FILE* source, fstab_config* config) {
  int found = scan_section(source, "global", [&](const std::string& line) {
    std::string value;
    if (key_value(line, "retry", &value)) {
      config->retry_limit = atoi(value.c_str());
      TW_TRACE_AS("fstab_read_global_section", "found limited retry '%d'", config->retry_limit);
    } else if (key_value(line, "watchdog_timeout", &value)) {
      config->watchdog_timeout = atoi(value.c_str());
      TW_TRACE_AS("fstab_read_global_section", "found watchdog_timeout '%d'",
                  config->watchdog_timeout);
    } else if (key_value(line, "stream_command", &value)) {
      TW_TRACE_AS("fstab_read_global_section", "found command type");
      for (const auto& w : split(value, ",\r\n\t")) {
        // Flags accumulate over words and over repeated lines.
        config->stream_flags |= keyword_value(w);
        TW_TRACE_AS("fstab_read_global_section", "stream_command '%s'", w.c_str());
      }
    } else if (key_value(line, "order", &value)) {
      TW_TRACE_AS("fstab_read_global_section", "[ordered list]");
      std::vector<std::string> words = split(value, ",\r\n\t");
      if (words.empty()) {
        errno = EINVAL;
        TW_ERROR_AS("fstab_read_global_section", "can't find order list.");
        return false;
      }
      for (const auto& w : words) {
        int index = find_volume(*config, w);
        if (index < 0) {
          errno = ENOENT;
          TW_ERROR_AS("fstab_read_global_section", "not found '%s'", w.c_str());
          return false;
        }
        // Checked before the store, so the index stays inside the fixed array: the 30th entry fits
        // and the 31st is refused. Repeated names and further "order" lines also use up entries.
        if (config->order_count >= kMaxOrder) {
          errno = E2BIG;
          TW_ERROR_AS("fstab_read_global_section", "order list holds more than %d volumes",
                      kMaxOrder);
          return false;
        }
        config->order[config->order_count++] = index;
        TW_TRACE_AS("fstab_read_global_section", "add -> %d :: '%s'", index, w.c_str());
      }
    }
    return true;
  });
  return found < 0 ? -1 : 0;
}

// Changes the volume in place and returns scan_section's result. Keys that are absent keep the
// values the caller set; action_command can add flags but not clear them, while a policy line
// replaces the mount line's policy.
int fstab_read_image_section(FILE* source, volume_entry* volume) {
  return scan_section(source, volume->tag, [&](const std::string& line) {
    std::string value;
    image_policy& pol = volume->policy_record;
    if (key_value(line, "buffer_size", &value)) {
      if (!parse_buffer_size(value, &pol.buffer_size)) {
        errno = EINVAL;
        TW_ERROR_AS("fstab_read_image_section", "bad buffer size '%s' for '%s'", value.c_str(),
                    volume->tag.c_str());
        return false;
      }
    } else if (key_value(line, "action_command", &value)) {
      for (const auto& w : split(value, ", \n\t")) {
        // Compares seven characters only, so words that merely begin with "remount" count too. It
        // sets its own field, as the keyword table has no such word.
        if (w.compare(0, 7, "remount") == 0)
          pol.remount = 1;
        else
          pol.flags |= keyword_value(w);
        TW_TRACE_AS("fstab_read_image_section", "action_command '%s'", w.c_str());
      }
    } else if (key_value(line, "policy", &value)) {
      // The volume's criticality ("crital" / "retry"), as on its mount line.
      volume->policy = keyword_value(value);
    }
    return true;
  });
}

bool fstab_establish(FILE* source, fstab_config* config) {
  TW_TRACE("read mount section");
  *config = fstab_config();
  if (fstab_read_mount_section(source, config) < 0) {
    TW_ERROR("can't read mount section.");
    return false;
  }
  if (fstab_read_global_section(source, config) < 0) {
    TW_ERROR("can't read global section.");
    *config = fstab_config();
    return false;
  }
  TW_TRACE("[matching ordered list & get disk's information]");
  for (auto& v : config->volumes) {
    v.policy_record = image_policy();
    // Must precede the volume's own section, which adds to these flags. A global "chiper" (2) with
    // fs type "ext4" (4) gives 6, and action_command=param (32) then makes 38.
    v.policy_record.flags = config->stream_flags | keyword_value(v.fs_type);
    TW_TRACE(" %s :: finding tag '%s' (%s)", v.device.c_str(), v.tag.c_str(), v.fs_type.c_str());
    int found = fstab_read_image_section(source, &v);
    // The reset destroys the volumes this loop runs over, so it must return at once without
    // touching v again.
    if (found < 0) {
      *config = fstab_config();
      return false;
    }
    // A volume without its own section keeps the default buffer size and the flags set above.
    if (found == 0) TW_WARN("can't not fint '%s' section", v.tag.c_str());
    TW_TRACE("[%s] '%s' -> '%s'(%s) (%llu/%ubyte)", v.image.c_str(), v.device.c_str(),
             v.mount_point.c_str(), v.fs_type.c_str(), static_cast<unsigned long long>(v.disk_size),
             v.sector_size);
    TW_TRACE("policy : %u", v.policy);
    TW_TRACE("howto : 0x%08x", v.policy_record.flags);
    TW_TRACE("remount : %u", v.policy_record.remount);
    TW_TRACE("buffer size : %u", v.policy_record.buffer_size);
  }
  TW_TRACE("read global section");
  return true;
}

}  // namespace tolvu
