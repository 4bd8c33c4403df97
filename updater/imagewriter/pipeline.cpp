/*
 * Moves one image from an archive descriptor to a device descriptor through up to four threads.
 * run_pipeline joins the wanted stages with pipes, starts them from the device end back to the
 * archive end and joins them in that same order. End of data travels forward when a stage closes
 * its output; an early stop travels backward when a stage's input is closed and the writer before
 * it gets EPIPE. The stages share one pipe_context, filled before the first thread starts, and
 * report through their own stage_args. write_by_pass does the copying for the output stage and for
 * stages that have nothing to transform.
 */
#include "pipeline.h"

#include <fcntl.h>
#include <sys/types.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <openssl/crypto.h>

#include "aes_stream.h"
#include "crc32.h"
#include "ext4_stream.h"
#include "recovery_pipe.h"
#include "trace.h"

namespace tolvu {
namespace {

// Shared by all stages of one run and not locked: the settings are only read once threads run, and
// `summary` is written by the output stage alone and read after the joins. It must outlive every
// started thread.
struct pipe_context {
  volume_entry* volume = nullptr;
  const char* image_name = "";
  uint64_t entry_size = 0;
  uint8_t key[kAesKeyLength] = {};
  uint64_t disk_size = 0;
  int ciphered = 0;
  write_summary summary;
  // The key copy is wiped on every way out of run_pipeline, since the context is held by a
  // unique_ptr.
  ~pipe_context() { OPENSSL_cleanse(key, sizeof key); }
  // Needs both the caller's request and the volume's flag. With `ciphered` set but the flag clear,
  // the AES stage still runs but only copies, and the input stage may splice.
  bool deciphers() const { return ciphered && (volume->policy_record.flags & kKeyChiper); }
};

// One per stage. `result` is 0, 1 for a failure while running or 2 for a stage that could not
// begin its work; run_pipeline reads it only after joining the thread.
struct stage_args {
  int in = -1;
  int out = -1;
  pipe_context* ctx = nullptr;
  int result = 0;
};

// Resetting to -1 makes a second call harmless. Without it a repeated close could hit an unrelated
// file that has been given the same number.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writing to a regular file: all-zero buffers past the file's old end become holes.
struct output_target {
  int fd = -1;
  bool regular = false;
  // Size of the file when the copy began. Below it a skipped range would keep its old bytes, so
  // zeros there must really be written.
  uint64_t old_end = 0;
  uint64_t pos = 0;
  // True while the last put was a seek, which by itself does not lengthen the file.
  bool extended = false;

  // Anything but a seekable regular file leaves `regular` false, so block devices get every zero
  // written out.
  explicit output_target(int f) : fd(f) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      off_t at = lseek(fd, 0, SEEK_CUR);
      regular = at >= 0;
      old_end = static_cast<uint64_t>(st.st_size);
      pos = at >= 0 ? static_cast<uint64_t>(at) : 0;
    }
  }

  static bool all_zero(const uint8_t* p, size_t n) {
    // Comparing the buffer with itself shifted by one byte shows that each byte equals the next;
    // with the first byte zero, all are. For n = 1 the memcmp covers no bytes.
    return n == 0 || (p[0] == 0 && memcmp(p, p + 1, n - 1) == 0);
  }

  int put(const uint8_t* p, size_t n) {
    // With old_end and pos both 4096, a zero buffer of 4096 bytes only moves the offset to 8192
    // and leaves a hole; the same buffer at pos 0 is written.
    if (regular && pos >= old_end && all_zero(p, n)) {
      if (lseek(fd, static_cast<off_t>(n), SEEK_CUR) < 0) return -1;
      extended = true;
    } else {
      if (write_full(fd, p, n) < 0) return -1;
      if (regular) extended = false;
    }
    pos += n;
    return 0;
  }

  int finish() {
    // A trailing hole needs the length set explicitly, or the file would end at its last written
    // byte. A real write after the hole has already extended it.
    if (regular && extended && ftruncate(fd, static_cast<off_t>(pos)) < 0) return -1;
    return 0;
  }
};

uint8_t* stage_buffer(size_t length) { return static_cast<uint8_t*>(malloc(length)); }

// A stage without a buffer: reported under the stage's name; the run stops.
void report_no_buffer(const char* func, stage_args* a, uint32_t length) {
  errno = ENOMEM;
  TW_ERROR_AS(func, "failed to alloc memeory %u", length);
  // 2 tells run_pipeline that the stage never began its work, unlike 1 for a failed copy.
  a->result = 2;
}

// A stage with nothing to do for this image copies its input to its output unchanged.
// False when no buffer could be had (the result is then the caller's to set).
bool pass_through(stage_args* a, const char* name) {
  uint32_t bs = a->ctx->volume->policy_record.buffer_size;
  uint8_t* buf = stage_buffer(bs);
  if (!buf) return false;
  // No progress function, limit or summary here: only the output stage counts bytes, so a copying
  // stage does not report them twice.
  a->result = write_by_pass(a->in, a->out, buf, bs, nullptr, 0, name) == 0 ? 0 : 1;
  free(buf);
  return true;
}

// Feeds exactly the entry's bytes into the first pipe, plus the padding of the last AES block when
// deciphering. It splices where it can and otherwise reads and writes. The source descriptor is
// left open for the caller.
void* thread_input_streaming(void* arg) {
  auto* a = static_cast<stage_args*>(arg);
  pipe_context* ctx = a->ctx;
  uint32_t bs = ctx->volume->policy_record.buffer_size;
  // The decipher stage is handed whole AES blocks only: its input moves in multiples of 16.
  if (ctx->deciphers()) bs = std::max<uint32_t>(kAesBlock, bs / kAesBlock * kAesBlock);
  uint64_t remaining = ctx->entry_size;
  TW_TRACE("INPUT start '%s' (%d -> %d) buffer size %u , file size %llu", ctx->image_name, a->in,
           a->out, bs, static_cast<unsigned long long>(remaining));
  uint8_t* buf = stage_buffer(bs);
  bool first = true;
  if (!buf) report_no_buffer(__func__, a, bs);
  // Plain data moves from the archive into the pipe without a copy through user space.
  bool splicing = buf && !ctx->deciphers();
  if (splicing) {
    uint8_t head[16];
    off_t at = lseek(a->in, 0, SEEK_CUR);
    // pread does not move the file offset, so the splice below still starts at the entry's first
    // byte. A source that cannot seek skips this look at the data.
    ssize_t n = at >= 0 ? pread(a->in, head, std::min<uint64_t>(remaining, sizeof head), at) : -1;
    if (n > 0) hex2dis("input data", head, static_cast<size_t>(n));
    first = false;
  }
  while (splicing && remaining > 0) {
    // Capped at what is left of the entry, so that nothing following it in the archive enters the
    // pipe.
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(remaining, bs));
    ssize_t n = splice(a->in, nullptr, a->out, nullptr, chunk, SPLICE_F_MOVE | SPLICE_F_MORE);
    if (n < 0 && errno == EINTR) continue;
    // The fallback is taken only before the first byte has moved; the same errors later count as
    // failures.
    if (n < 0 && (errno == EINVAL || errno == ENOSYS) && remaining == ctx->entry_size) {
      splicing = false;  // descriptors that cannot splice: plain reads and writes below
      break;
    }
    if (n < 0) {
      // EPIPE comes from the pipe side: the next stage's input has been closed.
      TW_ERROR(errno == EPIPE ? "failed to write" : "failed to read");
      a->result = 1;
      break;
    }
    if (n == 0) {
      errno = EIO;
      TW_ERROR("archive ends %llu bytes before the end of '%s'",
               static_cast<unsigned long long>(remaining), ctx->image_name);
      a->result = 1;
      break;
    }
    remaining -= static_cast<uint64_t>(n);
  }
  // After a splice error `splicing` is still true, so this loop is skipped and the failure stands.
  while (!splicing && buf && remaining > 0) {
    size_t chunk = bs;
    // With 20 bytes left and a buffer of 4096, a plain entry reads 20 bytes, an enciphered one 32.
    if (remaining < bs) {
      chunk = static_cast<size_t>(remaining);
      // The last chunk of enciphered data ends on an AES block boundary (within bs, a multiple
      // of 16); the bytes after the entry are the archive's padding.
      if (ctx->deciphers()) chunk = (chunk + kAesBlock - 1) / kAesBlock * kAesBlock;
      TW_TRACE("%llu --- %zu \n", static_cast<unsigned long long>(remaining), chunk);
    }
    ssize_t n;
    do n = read(a->in, buf, chunk);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      TW_ERROR("failed to read");
      a->result = 1;
      break;
    }
    if (n == 0) {
      errno = EIO;
      TW_ERROR("archive ends %llu bytes before the end of '%s'",
               static_cast<unsigned long long>(remaining), ctx->image_name);
      a->result = 1;
      break;
    }
    if (first) {
      hex2dis("input data", buf, std::min<size_t>(static_cast<size_t>(n), 16));
      first = false;
    }
    if (write_full(a->out, buf, static_cast<size_t>(n)) < 0) {
      TW_ERROR("failed to write");
      a->result = 1;
      break;
    }
    // The last read of an enciphered entry may include padding: 20 remaining and 32 read must give
    // 0, not wrap around.
    remaining -= std::min<uint64_t>(remaining, static_cast<uint64_t>(n));
  }
  free(buf);
  // Done on failure too, or the next stage would wait for data forever. That stage sees an
  // ordinary end of input, so only `result` tells that the data was cut short.
  close_fd(a->out);
  TW_TRACE("INPUT close result = %d", a->result);
  return nullptr;
}

// Deciphers the stream and cuts it back to the entry's size, or copies it when the volume's flag
// is clear.
void* thread_aes_streaming(void* arg) {
  auto* a = static_cast<stage_args*>(arg);
  pipe_context* ctx = a->ctx;
  uint32_t bs = ctx->volume->policy_record.buffer_size;
  if (!(ctx->volume->policy_record.flags & kKeyChiper)) {
    TW_TRACE("AES by pass '%s' buffer size %u", ctx->image_name, bs);
    if (!pass_through(a, "aes")) report_no_buffer(__func__, a, bs);
  } else {
    // Deciphering needs whole blocks per read: round the buffer up to the block size.
    uint32_t abs = (bs + kAesBlock - 1) / kAesBlock * kAesBlock;
    // A buffer size of 1000 becomes 1008 here, while the input stage rounds the same value down to
    // 992.
    TW_TRACE("AES decryption start '%s' (%d -> %d) buffer size %u", ctx->image_name, a->in, a->out,
             abs);
    aes_stream* s = open_aes_stream(a->in, ctx->key, kAesKeyLength, static_cast<int>(abs),
                                    aes_seek_kind::by_write);
    uint8_t* buf = s ? stage_buffer(abs) : nullptr;
    if (!s || !buf) {
      TW_ERROR("failed to open crypto");
      a->result = 2;
    } else {
      uint64_t left = ctx->entry_size;  // the padding after the entry is dropped
      bool first = true;
      for (;;) {
        ssize_t n = read_aes_stream(s, buf);
        if (n == 0) break;
        if (n < 0) {
          TW_ERROR("failed to decrypt");
          a->result = 1;
          break;
        }
        if (first) {
          hex2dis("aes data", buf, std::min<size_t>(static_cast<size_t>(n), 16));
          first = false;
        }
        // For an entry of 20 bytes, 32 deciphered bytes give keep = 20. Once `left` is 0 the loop
        // goes on reading and dropping until end of input, so the input stage is not stopped by
        // EPIPE.
        size_t keep = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(n)));
        // Input that ends inside a block (an archive that is not a file, so its length could
        // not be checked by the listing): the entry's last bytes cannot be deciphered.
        if (keep > static_cast<size_t>(n) / kAesBlock * kAesBlock) {
          errno = EIO;
          TW_ERROR("archive ends inside the last block of '%s'", ctx->image_name);
          a->result = 1;
          break;
        }
        if (keep && write_full(a->out, buf, keep) < 0) {
          TW_ERROR("failed to write file");
          a->result = 1;
          break;
        }
        left -= keep;
      }
      // Deciphered image data is wiped before the buffer goes back to the heap.
      OPENSSL_cleanse(buf, abs);
    }
    free(buf);
    close_aes_stream(s);
  }
  close_fd(a->out);
  TW_TRACE("AES close result = %d", a->result);
  return nullptr;
}

// Expands a sparse image into the next pipe, or copies it when the volume's flag is clear.
// disk_size is handed to the expansion as well as to the output stage.
void* thread_ext_streaming(void* arg) {
  auto* a = static_cast<stage_args*>(arg);
  pipe_context* ctx = a->ctx;
  uint32_t bs = ctx->volume->policy_record.buffer_size;
  if (!(ctx->volume->policy_record.flags & kKeyExt4)) {
    TW_TRACE("EXT4 by pass '%s' buffer size %u", ctx->image_name, bs);
    if (!pass_through(a, "tar")) a->result = 1;
  } else {
    TW_TRACE("EXT4 uncompress start '%s' buffer size %u", ctx->image_name, bs);
    ext4_stream* s = fdopen_ext4_stream(a->in, static_cast<int>(bs), 1);
    if (!s) {
      TW_ERROR("failed to get ext4 header");
      a->result = 2;
    } else {
      // A failed extraction skips the draining below; the earlier stages are then released when
      // run_pipeline closes this stage's input.
      if (extract_ext4_image_with_stream(s, a->out, ctx->disk_size) < 0) {
        TW_ERROR("failed ext4 stream");
        a->result = 1;
      } else {
        // Bytes after the last chunk are read and dropped so the earlier stages finish.
        uint64_t extra = 0;
        ssize_t n;
        while ((n = stream_read(s, s->buffer, static_cast<size_t>(s->buffer_length))) > 0)
          extra += static_cast<uint64_t>(n);
        if (extra)
          TW_WARN("%llu bytes after the last chunk ignored",
                  static_cast<unsigned long long>(extra));
      }
      close_ext4_stream(s);
    }
  }
  close_fd(a->out);
  TW_TRACE("EXT4 close result = %d", a->result);
  return nullptr;
}

// The only stage that reports progress, enforces disk_size and fills the summary. It does not
// close its output, because the device descriptor belongs to the caller.
void* thread_output_streaming(void* arg) {
  auto* a = static_cast<stage_args*>(arg);
  pipe_context* ctx = a->ctx;
  uint32_t bs = ctx->volume->policy_record.buffer_size;
  TW_TRACE("OUTPUT start '%s' buffer size %u", ctx->volume->tag.c_str(), bs);
  uint8_t* buf = stage_buffer(bs);
  if (!buf) {
    report_no_buffer(__func__, a, bs);
  } else {
    a->result = write_by_pass(a->in, a->out, buf, bs, report_progress, ctx->disk_size, "output",
                              &ctx->summary) == 0
                    ? 0
                    : 1;
  }
  free(buf);
  TW_TRACE("OUTPUT close");
  return nullptr;
}

// Numbered in data order; the loops in run_pipeline rely on kInput being first and kOutput last
// before the count.
enum stage_index { kInput, kAes, kExt, kOutput, kStages };

// Returns 0, the result of a failed stage, or 2 when pipes, context or a thread could not be made.
// No thread is left running on return, since the threads point into this function's `st` and
// `ctx`.
int run_pipeline(const char* func, bool ext4, int source_fd, int device_fd, volume_entry* volume,
                 int ciphered, const uint8_t* key, uint64_t entry_size, write_summary* summary) {
  if (ext4)
    TW_TRACE_AS(func, "s_fd %d, d_fs %d, vol %p", source_fd, device_fd, static_cast<void*>(volume));
  else
    TW_TRACE_AS(func, "s_fd %d, d_fs %d, chiper %d, vol %p", source_fd, device_fd, ciphered,
                static_cast<void*>(volume));
  // A stage that ended early closes its input; writers see EPIPE instead of a signal.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<pipe_context> ctx(new (std::nothrow) pipe_context());
  if (!ctx) return 2;
  ctx->volume = volume;
  ctx->image_name = volume->image.c_str();
  ctx->entry_size = entry_size;
  if (key) memcpy(ctx->key, key, kAesKeyLength);
  ctx->disk_size = volume->disk_size;
  ctx->ciphered = ciphered ? 1 : 0;
  // Brings in the caller's hold_at and after_write; the filled copy goes back after the joins.
  if (summary) ctx->summary = *summary;

  int a[2] = {-1, -1}, b[2] = {-1, -1}, c[2] = {-1, -1};
  // For failures before any thread starts. Pipes not yet made are still -1 and are skipped.
  auto close_pipes = [&] {
    for (int* p : {a, b, c}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
  };
  // Close-on-exec keeps a program started meanwhile from holding a write end open, which would
  // hide the end of data from the reader.
  if (pipe2(a, O_CLOEXEC) < 0 || pipe2(b, O_CLOEXEC) < 0) {
    TW_ERROR_AS(func, "failed pipe for crypto");
    close_pipes();
    return 2;
  }
  // Both ends become -1, so the resizing loop below passes over this pipe.
  if (!ciphered) {
    close_fd(b[0]);
    close_fd(b[1]);
  }
  if (ext4 && pipe2(c, O_CLOEXEC) < 0) {
    TW_ERROR_AS(func, "failed pipe for tar");
    close_pipes();
    return 2;
  }
  for (int* p : {a, b, c})
    if (p[0] >= 0) fcntl(p[0], F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups; best effort

  stage_args st[kStages];
  for (auto& s : st) s.ctx = ctx.get();
  st[kInput].in = source_fd;
  st[kInput].out = a[1];
  // Read end of the last pipe wired so far. With all stages the path is source, a, b, c, device;
  // with neither decryption nor expansion it is source, a, device.
  int after_aes = a[0];
  if (ciphered) {
    st[kAes].in = a[0];
    st[kAes].out = b[1];
    after_aes = b[0];
  }
  int output_in = after_aes;
  if (ext4) {
    st[kExt].in = after_aes;
    st[kExt].out = c[1];
    output_in = c[0];
  }
  st[kOutput].in = output_in;
  st[kOutput].out = device_fd;
  TW_TRACE_AS(func, "%d ->in-> %d", st[kInput].in, st[kInput].out);
  TW_TRACE_AS(func, "%d ->aes-> %d", ciphered ? st[kAes].in : -1, ciphered ? st[kAes].out : -1);
  if (ext4) TW_TRACE_AS(func, "%d ->ext-> %d", st[kExt].in, st[kExt].out);
  TW_TRACE_AS(func, "%d ->out-> %d", st[kOutput].in, st[kOutput].out);

  struct start {
    stage_index index;
    void* (*fn)(void*);
    bool wanted;
    const char* name;
  };
  // Readers come before their writers, so if a thread cannot be created the stages already running
  // are those nearest the device, and closing the missing writers' outputs ends them.
  const start order[] = {{kOutput, thread_output_streaming, true, "out"},
                         {kExt, thread_ext_streaming, ext4, "ext"},
                         {kAes, thread_aes_streaming, ciphered != 0, "aes"},
                         {kInput, thread_input_streaming, true, ext4 ? "in" : "tar"}};
  pthread_t threads[kStages] = {};
  bool started[kStages] = {};
  bool failed = false;
  for (const auto& s : order) {
    if (!s.wanted) continue;
    int rc = pthread_create(&threads[s.index], nullptr, s.fn, &st[s.index]);
    if (rc != 0) {
      // pthread_create returns its error number and does not set errno.
      errno = rc;
      TW_ERROR_AS(func, "pthread_create : %s", s.name);
      failed = true;
      // Leaves only the loop: threads already started must still be joined below.
      break;
    }
    started[s.index] = true;
  }
  // Output descriptors of stages that never ran are closed here, so the running stages see end
  // of file. The device descriptor belongs to the caller.
  for (int i = kInput; i < kOutput; ++i)
    if (!started[i]) close_fd(st[i].out);

  const char* join_names[kStages] = {ext4 ? "in" : "input", "aes", "ext", "out"};
  // The output stage is joined first. If it stopped early, the stage before it may be blocked on a
  // full pipe; closing the read end after the join frees that writer with EPIPE, and so on back to
  // the input. Joining the input first could wait forever.
  for (int i : {kOutput, kExt, kAes, kInput}) {
    if (!started[i]) {
      // A stage that never ran has its read end closed too, for the same reason; the input stage's
      // descriptor is the caller's.
      if (i != kInput) close_fd(st[i].in);
      continue;
    }
    pthread_join(threads[i], nullptr);
    TW_TRACE_AS(func, "%s join : %d", join_names[i], st[i].result);
    if (i != kInput) close_fd(st[i].in);  // later writers into this pipe get EPIPE
  }
  // Copied back on failure as well, so the caller can see `touched` and `output_failed`.
  if (summary) *summary = ctx->summary;
  if (failed) return 2;
  // The first failure in data order decides: input 1 and expansion 2 give 1.
  for (int i : {kInput, kAes, kExt, kOutput})
    if (st[i].result != 0) return st[i].result;
  return 0;
}

}  // namespace

int write_by_pass(int in_fd, int out_fd, uint8_t* buffer, size_t buffer_length,
                  progress_fn progress, uint64_t limit, const char* name, write_summary* summary) {
  output_target target(out_fd);
  uint64_t total = 0;
  uint32_t crc = 0;
  // `written` and `crc` are set only when the whole copy succeeds, and `touched` is never cleared
  // here.
  if (summary) {
    summary->held_length = 0;
    summary->output_failed = false;
  }
  for (;;) {
    ssize_t got = read_full(in_fd, buffer, buffer_length);
    if (got < 0) {
      TW_ERROR("%s :: failed read", name);
      return -1;
    }
    if (got == 0) {
      TW_TRACE("%s :: read(%u)", name, 0u);
      break;
    }
    size_t n = static_cast<size_t>(got);
    // The window may straddle two buffers. With hold_at 4094 and buffers of 4096, the first pass
    // fills held[0..1] from its last two bytes and the second held[2..3] from its first two. The
    // default hold_at fails the first test, so the sum that would wrap is not evaluated.
    if (summary && summary->hold_at < total + n && summary->hold_at + kHoldLength > total) {
      uint64_t from = std::max(summary->hold_at, total);
      uint64_t to = std::min(summary->hold_at + kHoldLength, total + n);
      for (uint64_t at = from; at < to; ++at) {
        summary->held[at - summary->hold_at] = buffer[at - total];
        buffer[at - total] = 0;
        ++summary->held_length;
      }
    }
    // With limit 10000, total 8192 and n 4096 the sum is 12288, so only 1808 bytes are written
    // before failing. `total` never passes the limit, so limit - total cannot wrap.
    if (limit && total + n > limit) {
      errno = ENOSPC;
      TW_ERROR("%s :: over size.....disk size : %llu, written : %llu", name,
               static_cast<unsigned long long>(limit), static_cast<unsigned long long>(total + n));
      // What still fits is written; nothing past the device's end. The image is incomplete.
      size_t fit = static_cast<size_t>(limit - total);
      if (fit && summary) summary->touched = true;
      if (fit && target.put(buffer, fit) == 0 && progress) progress(fit);
      target.finish();
      return -1;
    }
    // Set before the attempt, because a failed write may already have changed part of the output.
    if (summary) summary->touched = true;
    if (target.put(buffer, n) < 0) {
      TW_ERROR("%s :: failed write", name);
      if (summary) summary->output_failed = true;
      return -1;
    }
    total += n;
    // Taken after the held window was zeroed, so it matches what was written.
    if (summary) crc = crc32_update(crc, buffer, n);
    if (progress) progress(n);
    if (summary && summary->after_write) summary->after_write(total);
  }
  if (target.finish() < 0) {
    TW_ERROR("%s :: failed write", name);
    if (summary) summary->output_failed = true;
    return -1;
  }
  if (summary) {
    summary->written = total;
    summary->crc = crc;
  }
  return 0;
}

// Passes its own name on, so the run is traced under it, and asks for the expansion stage.
int write_image2ext4(int source_fd, int device_fd, volume_entry* volume, int ciphered,
                     const uint8_t* key, uint64_t entry_size, write_summary* summary) {
  return run_pipeline(__func__, true, source_fd, device_fd, volume, ciphered, key, entry_size,
                      summary);
}

// Same run without the expansion stage: the third pipe is not created.
int write_image2emmc(int source_fd, int device_fd, volume_entry* volume, int ciphered,
                     const uint8_t* key, uint64_t entry_size, write_summary* summary) {
  return run_pipeline(__func__, false, source_fd, device_fd, volume, ciphered, key, entry_size,
                      summary);
}

}  // namespace tolvu
