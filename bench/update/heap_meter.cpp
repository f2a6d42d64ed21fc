// Interposes the glibc allocator entry points and forwards to glibc's own implementation,
// counting usable sizes on the way.

#include "heap_meter.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

extern "C" {
// Keeps a running total of live heap bytes and its high-water mark by defining the C allocation
// functions over the __libc_ ones declared here. Blocks are added through counted and taken off
// through uncount, both by usable size, so the two sides balance. A caller resets the mark, runs
// its work, then reads the peak.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void *counted(void *pointer) {
  if (pointer) {
    // fetch_add returns the level before the addition, so the size is added again to get the new
    // one.
    const std::size_t now = live.fetch_add(malloc_usable_size(pointer)) + malloc_usable_size(pointer);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once another thread has stored a higher
    // peak.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
  }
  return pointer;
}

void uncount(void *pointer) {
  if (pointer) {
    live.fetch_sub(malloc_usable_size(pointer));
  }
}

} // namespace

extern "C" {

void *malloc(std::size_t size) {
  return counted(__libc_malloc(size));
}

void *calloc(std::size_t count, std::size_t size) {
  return counted(__libc_calloc(count, size));
}

void free(void *pointer) {
  uncount(pointer);
  __libc_free(pointer);
}

void *realloc(void *pointer, std::size_t size) {
  // The old size has to be read before the call, which may free the block.
  uncount(pointer);
  void *moved = __libc_realloc(pointer, size);
  if (!moved && size != 0 && pointer) {
    counted(pointer); // the old block stays
    return nullptr;
  }
  return counted(moved);
}

void *memalign(std::size_t alignment, std::size_t size) {
  return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(std::size_t alignment, std::size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size) {
  void *pointer = memalign(alignment, size);
  if (!pointer) {
    return ENOMEM;
  }
  *result = pointer;
  return 0;
}

} // extern "C"

namespace norvale::bench {

std::size_t heapMeterReset() {
  const std::size_t now = live.load();
  peak.store(now);
  return now;
}

std::size_t heapMeterPeak() {
  return peak.load();
}

} // namespace norvale::bench
