// Plain builds replace the heap entry points of the process and forward them
// to the C library's own allocator. Under AddressSanitizer the sanitizer owns
// the heap, so its allocation hook (called for every malloc-family call and
// every operator new) does the counting instead.
#include "alloc_counter.h"

#include <stddef.h>

#include <new>

#include "kq/sanitizer.h"

namespace {
// Initial-exec TLS of the executable: reading it never allocates.
thread_local bool t_armed = false;
// Per thread, like the flag: allocations made by other threads do not enter the count.
thread_local uint64_t t_count = 0;

inline void Count() {
  if (t_armed) ++t_count;
}
}  // namespace

namespace alloc_counter {

// Starts from zero each time, so arming again discards what was counted before.
void Arm() {
  t_count = 0;
  t_armed = true;
}

// The count stays until the next Arm, so a second call returns the same number.
uint64_t Disarm() {
  t_armed = false;
  return t_count;
}

}  // namespace alloc_counter

#ifdef KQ_ASAN

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
// Runs inside the allocator, so it must not allocate itself; it only touches thread-local values.
void OnAlloc(const volatile void*, size_t) { Count(); }
// The hooks are installed as a pair; frees are not counted.
void OnFree(const volatile void*) {}
// Initialising this constant installs the hooks during static initialisation, before main. Its
// value is not read.
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(&OnAlloc, &OnFree);
}  // namespace

#else

extern "C" {
// glibc's own names for its allocator. Forwarding to these matters, because calling malloc from
// the replacement below would come straight back to it.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}

// Counts one per call, even if the block is resized in place.
void* realloc(void* block, size_t size) {
  Count();
  return __libc_realloc(block, size);
}

void free(void* block) { __libc_free(block); }

void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

// Reports errors by return value and writes the output pointer only on success. Counting comes
// first, so a rejected call counts too.
int posix_memalign(void** out, size_t alignment, size_t size) {
  Count();
  // The mask test accepts powers of two only: 16 & 15 is 0 and passes, while 24 & 23 is 16 and is
  // refused.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}  // extern "C"

namespace {
// Calls the C library directly instead of the malloc above, which would count the same allocation
// twice. Size 0 becomes 1, as operator new must return a non-null pointer on success.
void* NewBlock(size_t size) {
  Count();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* NewAligned(size_t size, std::align_val_t align) {
  Count();
  return __libc_memalign(static_cast<size_t>(align), size == 0 ? 1 : size);
}
// Separates the throwing forms from the nothrow ones, which hand the null back to the caller.
void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(size_t size) { return OrThrow(NewBlock(size)); }
void* operator new[](size_t size) { return OrThrow(NewBlock(size)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size); }
void* operator new(size_t size, std::align_val_t a) { return OrThrow(NewAligned(size, a)); }
void* operator new[](size_t size, std::align_val_t a) { return OrThrow(NewAligned(size, a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewAligned(size, a);
}

// Blocks from __libc_malloc and __libc_memalign are both released by __libc_free, so every delete
// form can ignore its size and alignment. The new and delete sets must stay on the same allocator.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  __libc_free(p);
}

#endif  // KQ_ASAN
