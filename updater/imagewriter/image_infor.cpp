/*
 * Builds the list of images in a tar archive by reading its headers and seeking over the data
 * between them, through an AES stream when the archive is enciphered. get_image_infor rewinds the
 * descriptor and collect_image_infor then loops: read a block, classify it, check its bounds, file
 * it as an entry or a refusal, seek to the next header. The descriptor's position is the state
 * these steps share, so their order matters. An error drops the whole listing instead of returning
 * part of it. Pointers from find_image_entry stay valid until the listing is released.
 */
#include "image_infor.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "tar_format.h"
#include "trace.h"

namespace tolvu {
namespace {

// Octal (blanks and NULs around it), or the base-256 form (first byte 0x80) for large sizes.
bool parse_size_field(const uint8_t* f, uint64_t* out) {
  // In the base-256 form the remaining bytes are one big-endian number: a field ending in 02 00
  // after zeros is 512.
  if (f[0] & 0x80) {
    if (f[0] != 0x80) return false;  // negative or over-wide
    uint64_t v = 0;
    for (size_t i = 1; i < tar::kSizeLength; ++i) {
      // With the top byte in use, the next shift would push bits out, so a size beyond 64 bits is
      // refused rather than wrapped.
      if (v >> 56) return false;
      v = (v << 8) | f[i];
    }
    *out = v;
    return true;
  }
  size_t i = 0;
  while (i < tar::kSizeLength && (f[i] == ' ' || f[i] == '\0')) ++i;
  // Octal "1274" gives 700. Twelve octal digits hold 36 bits, so the sum cannot overflow.
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < tar::kSizeLength && f[i] >= '0' && f[i] <= '7'; ++i, ++digits)
    v = v * 8 + (f[i] - '0');
  // Whatever stopped the digits must be padding up to the field's end: "12 " passes, "128" and
  // "12x" do not.
  for (; i < tar::kSizeLength; ++i)
    if (f[i] != ' ' && f[i] != '\0') return false;
  *out = v;
  return true;  // an empty field is size 0
}

// Stricter than the size field: leading NULs are not skipped and at least one digit is required,
// so a blank checksum marks the header as damaged.
bool parse_checksum_field(const uint8_t* f, uint32_t* out) {
  size_t i = 0;
  while (i < tar::kChecksumLength && f[i] == ' ') ++i;
  uint32_t v = 0;
  size_t digits = 0;
  for (; i < tar::kChecksumLength && f[i] >= '0' && f[i] <= '7'; ++i, ++digits)
    v = v * 8 + (f[i] - '0');
  for (; i < tar::kChecksumLength; ++i)
    if (f[i] != ' ' && f[i] != '\0') return false;
  *out = v;
  return digits > 0;
}

// An absolute name, or one with a ".." component.
bool leaves_its_folder(const std::string& name) {
  if (!name.empty() && name[0] == '/') return true;
  // Compares whole components, so "a/../b" is caught at its second one while "a..b" passes.
  for (size_t at = 0; at <= name.size();) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    if (name.compare(at, end - at, "..") == 0) return true;
    at = end + 1;
  }
  return false;
}

// Reads one header block: 1 read, 0 end of archive (no bytes), -1 error (read error or a
// partial block).
int read_header(image_infor* listing, uint8_t* block) {
  ssize_t n;
  if (listing->aes) {
    n = read_crypto_ase_file(listing->aes, block, tar::kBlock);
  } else {
    do n = read(listing->fd, block, tar::kBlock);
    while (n < 0 && errno == EINTR);
    // read() may return less than was asked, so a short block is topped up. Zero bytes are left
    // alone, since they mean the archive ended between blocks.
    if (n > 0 && static_cast<size_t>(n) < tar::kBlock) {
      ssize_t more = read_full(listing->fd, block + n, tar::kBlock - static_cast<size_t>(n));
      n = more < 0 ? -1 : n + more;
    }
  }
  if (n < 0) return -1;
  if (n == 0) return 0;
  if (static_cast<size_t>(n) != tar::kBlock) {
    errno = EIO;
    TW_ERROR("truncated tar header (%zd bytes)", n);
    return -1;
  }
  return 1;
}

bool collect_image_infor(image_infor* listing) {
  struct stat st;
  // For something other than a regular file, such as a block device, st_size does not give the
  // length, so the bounds checks below are left out.
  bool sized = fstat(listing->fd, &st) == 0 && S_ISREG(st.st_mode);
  uint8_t block[tar::kBlock];
  for (;;) {
    int r = read_header(listing, block);
    if (r < 0) {
      TW_ERROR("failed to read tar header");
      return false;
    }
    if (r == 0) return true;  // archive without end-of-archive blocks
    tar_header h;
    if (!classify_tar_header(block, &h)) {
      errno = EINVAL;
      TW_ERROR("damaged tar header");
      return false;
    }
    if (h.kind == tar_header_kind::none) return true;
    if (h.kind == tar_header_kind::directory) continue;
    // The header has just been consumed, so the position is where the data begins: 512 for a first
    // header at 0. With a cipher stream this holds only while the stream reads no further than the
    // header.
    off_t here = lseek(listing->fd, 0, SEEK_CUR);
    if (here < 0) {
      TW_ERROR("failed to seek");
      return false;
    }
    uint64_t offset = static_cast<uint64_t>(here);
    const uint64_t archive_size = sized ? static_cast<uint64_t>(st.st_size) : 0;
    // Subtracting avoids a wrap in offset + n. In a 2048-byte archive with data at 512, 1536 bytes
    // fit and 1537 do not.
    auto fits = [&](uint64_t n) { return n <= archive_size && offset <= archive_size - n; };
    if (sized && !fits(h.size)) {
      errno = EINVAL;
      TW_ERROR("entry '%s' runs past the end of the archive", h.name.c_str());
      return false;
    }
    // Enciphered data deciphers only in whole blocks: the entry's last block must be there too,
    // or its last bytes would come out wrong.
    if (sized && listing->ciphered &&
        !fits((h.size + kAesBlock - 1) / kAesBlock * static_cast<uint64_t>(kAesBlock))) {
      // A 700-byte entry needs 44 cipher blocks, 704 bytes, so an archive that stops right after
      // byte 700 is refused.
      errno = EINVAL;
      TW_ERROR("enciphered entry '%s' ends inside a block the archive does not hold",
               h.name.c_str());
      return false;
    }
    // Refusals come after the bounds checks and before the skip: a refused entry with a bad size
    // still fails the listing, and a sound one is stepped over like the rest.
    if (h.kind == tar_header_kind::other) {
      listing->refused.push_back({h.name, "not a regular file"});
    } else if (leaves_its_folder(h.name)) {
      listing->refused.push_back({h.name, "a name outside the archive's folder"});
    } else {
      image_entry e;
      e.name = h.name;
      e.size = h.size;
      e.offset = offset;
      listing->entries.push_back(std::move(e));
    }
    // Data is padded to whole blocks: after 700 bytes the next header lies 1024 further on.
    // Seeking past the end of a file succeeds, so missing padding after the last entry shows up as
    // a normal end at the next read.
    uint64_t skip = tar::padded(h.size);
    if (skip > INT64_MAX - offset ||
        lseek(listing->fd, static_cast<off_t>(offset + skip), SEEK_SET) < 0) {
      TW_ERROR("failed to seek");
      return false;
    }
  }
}

void print_image_infor(const image_infor* listing) {
  for (const auto& e : listing->entries)
    TW_TRACE("'%s' size %llu offset %llu", e.name.c_str(), static_cast<unsigned long long>(e.size),
             static_cast<unsigned long long>(e.offset));
}

}  // namespace

bool classify_tar_header(const uint8_t* b, tar_header* out) {
  *out = tar_header();
  if (b[tar::kNameOffset] == 0) return true;  // end of archive
  uint32_t stored = 0;
  if (!parse_checksum_field(b + tar::kChecksumOffset, &stored)) return false;
  // Some tar writers summed the header as signed characters, so either sum is accepted. They
  // differ only with bytes from 0x80 up: 0xE9 counts as 233 or as -23.
  if (stored != tar::header_checksum(b) &&
      static_cast<int32_t>(stored) != tar::header_checksum_signed(b))
    return false;
  out->ustar = memcmp(b + tar::kMagicOffset, "ustar", tar::kMagicLength) == 0;
  if (!parse_size_field(b + tar::kSizeOffset, &out->size)) return false;
  // A name may fill its field without a closing NUL, so the search for one is bounded.
  size_t len = strnlen(reinterpret_cast<const char*>(b + tar::kNameOffset), tar::kNameMax);
  out->name.assign(reinterpret_cast<const char*>(b + tar::kNameOffset), len);
  char type = static_cast<char>(b[tar::kTypeOffset]);
  if (type == tar::kTypeRegular || type == tar::kTypeRegularOld) {
    out->kind = tar_header_kind::regular;
  } else if (type == tar::kTypeDirectory) {
    out->kind = tar_header_kind::directory;
    out->name += '/';
    out->size = 0;  // nothing to skip over
  } else {
    // The size is kept here, because extension records carry data that must be skipped.
    out->kind = tar_header_kind::other;  // links, devices, FIFOs, extension records: skipped
  }
  return true;
}

// The caller owns the result and frees it with release_image_infor. The descriptor must be
// seekable, is moved by the listing and has to stay open while the listing's stream is in use.
image_infor* get_image_infor(int fd, int ciphered, const uint8_t* key) {
  if (lseek(fd, 0, SEEK_SET) < 0) {
    TW_ERROR("can't open aes tar");
    return nullptr;
  }
  auto* listing = new (std::nothrow) image_infor();
  if (!listing) return nullptr;
  listing->fd = fd;
  listing->ciphered = ciphered;
  TW_TRACE("fd %d, with_chiper %d,len_buf %d", fd, ciphered, static_cast<int>(tar::kBlock));
  if (ciphered) {
    listing->aes = open_aes_stream(fd, key, kAesKeyLength, tar::kBlock, aes_seek_kind::by_lseek);
    if (!listing->aes) {
      TW_ERROR("can't open aes tar");
      delete listing;
      return nullptr;
    }
  }
  if (!collect_image_infor(listing)) {
    TW_ERROR("failed to get tar information");
    // The destructor closes the cipher stream along with the partial listing.
    delete listing;
    return nullptr;
  }
  print_image_infor(listing);
  return listing;
}

void release_image_infor(image_infor* listing) { delete listing; }

// Case is ignored and the first match in archive order wins, so "BOOT.IMG" finds "boot.img" and a
// later duplicate is not reached.
const image_entry* find_image_entry(const image_infor* listing, const std::string& name) {
  if (!listing) return nullptr;
  for (const auto& e : listing->entries)
    if (strcasecmp(e.name.c_str(), name.c_str()) == 0) return &e;
  return nullptr;
}

}  // namespace tolvu
