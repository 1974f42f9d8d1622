// Block n of the rest of the file is the block_bytes at base + n * block_bytes, read by
// whichever of two threads (a helper and the caller of take_block) claims it first. Blocks
// are claimed in order and handed out in order. Each thread reads into rooms of its own: a
// room that the other processor's cache holds would have to be taken from it line by line
// before the kernel could write to it. A room is busy from its claim until the caller has
// moved past its block.
#include "reader/read_ahead.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace reader {

namespace {

constexpr std::size_t rooms_per_thread = 3;
constexpr std::size_t ahead_window = 2 * rooms_per_thread;  // blocks in memory at most
constexpr std::size_t room_slack = 64;  // a caller may write a byte or two after a block
enum Reader : std::size_t { caller_thread = 0, helper_thread = 1 };

struct Claim {
  char* room;
  bool* busy;
  bool done;
  std::size_t bytes_read;
  bool read_failed;
  os::Error error;
  StepNotes notes;
  text::TranslatedBlock text;
};

}  // namespace

struct ReadAhead;

namespace {

// A ReadAhead lives after its rooms, in memory from the system (os::allocate_pages), so that
// a lack of memory is answered by reading on one thread.
struct DestroyReadAhead {
  void operator()(ReadAhead* ahead) const;
};

}  // namespace

struct ReadAhead {
  os::File* file;         // the caller's reads
  os::File* helper_file = nullptr;  // the helper's: the same file, opened again
  FileReads reads;
  bool text_stream = false;
  bool cr_lf_kept = false;
  std::uint64_t base;
  std::size_t block_bytes;
  std::size_t front_bytes;
  BlockStep step;
  std::size_t block_notes;
  char* memory;  // the rooms, then this
  std::size_t memory_bytes;
  os::Mutex mutex;
  std::uint64_t wanted = 0;   // the block the caller takes next; it holds the one before
  std::uint64_t claimed = 0;  // blocks below this one are claimed
  bool* held = nullptr;       // busy flag of the room of the block the caller holds
  // A short block (the end of the data as it stood, or a read error) ends reading ahead:
  // no block from stop_at on is handed out, and plain reading goes on at resume_at. Blocks
  // are read out of order, so a block before a short one may have been read later, after the
  // file grew: the end of the data is decided by plain reading, never by a block read ahead.
  std::uint64_t stop_at = UINT64_MAX;
  std::uint64_t resume_at = 0;
  bool quit = false;
  // The caller waits only for a block that the helper is reading, a matter of some tens of
  // microseconds: it watches reads_done before it sleeps, since being woken costs more.
  // The helper waits for free rooms of its own, which may take long when output is slow:
  // it sleeps at once and is woken only once two rooms are free, not for every block.
  std::atomic<std::uint64_t> reads_done{0};
  bool caller_sleeps = false;
  bool helper_sleeps = false;
  os::ConditionVariable caller_wake;
  os::ConditionVariable helper_wake;
  Claim claims[ahead_window];  // block n's at n % ahead_window
  bool busy[2][rooms_per_thread] = {};
  char* rooms[2][rooms_per_thread];
  std::uint32_t* room_notes[2][rooms_per_thread];  // the step's positions for each room
  std::thread helper;
};

namespace {

void DestroyReadAhead::operator()(ReadAhead* ahead) const {
  char* memory = ahead->memory;
  const std::size_t memory_bytes = ahead->memory_bytes;
  if (ahead->helper_file) os::close(ahead->helper_file);
  ahead->~ReadAhead();
  os::free_pages(memory, memory_bytes);
}

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// The index of a free room of reader's, or rooms_per_thread when all are busy.
std::size_t free_room(const ReadAhead& ahead, Reader reader) {
  std::size_t r = 0;
  while (r < rooms_per_thread && ahead.busy[reader][r]) ++r;
  return r;
}

std::size_t free_rooms(const ReadAhead& ahead, Reader reader) {
  std::size_t free = 0;
  for (const bool busy : ahead.busy[reader]) free += busy ? 0 : 1;
  return free;
}

// Called with the lock held, after a room was freed or quit was set.
void wake_helper(ReadAhead& ahead) {
  if (ahead.helper_sleeps &&
      (ahead.quit || (ahead.claimed < ahead.stop_at && free_rooms(ahead, helper_thread) >= 2)))
    ahead.helper_wake.notify_one();
}

// Called with the lock held, by the caller: waits until one more read has finished.
void wait_for_read(ReadAhead& ahead, std::unique_lock<os::Mutex>& lock) {
  const std::uint64_t seen = ahead.reads_done.load(std::memory_order_relaxed);
  lock.unlock();
  for (int i = 0; i < 1000 && ahead.reads_done.load(std::memory_order_acquire) == seen; ++i)
    pause_briefly();
  lock.lock();
  ahead.caller_sleeps = true;
  ahead.caller_wake.wait(lock,
                         [&] { return ahead.reads_done.load(std::memory_order_relaxed) != seen; });
  ahead.caller_sleeps = false;
}

bool may_claim(const ReadAhead& ahead, Reader reader) {
  return !ahead.quit && ahead.claimed < ahead.stop_at && free_rooms(ahead, reader) > 0;
}

// Claims the next block and reads it into a room of reader's, the lock released while
// reading. Every busy room holds a block from the one the caller holds on, so the blocks
// of the busy rooms lie within ahead_window of each other and their claims do not collide.
void read_claimed(ReadAhead& ahead, std::unique_lock<os::Mutex>& lock, Reader reader) {
  const std::uint64_t n = ahead.claimed++;
  const std::size_t r = free_room(ahead, reader);
  ahead.busy[reader][r] = true;
  Claim& claim = ahead.claims[n % ahead_window];
  claim = {ahead.rooms[reader][r], &ahead.busy[reader][r], false, 0, false, {}, {}, {}};
  claim.notes.noted = {ahead.room_notes[reader][r], ahead.block_notes};
  const std::uint64_t offset = ahead.base + n * ahead.block_bytes;
  lock.unlock();
  os::Error error;
  char* bytes = claim.room + ahead.front_bytes;
  os::File* file = reader == helper_thread ? ahead.helper_file : ahead.file;
  const std::ptrdiff_t got =
      ahead.reads.read_at(ahead.reads.context, file, offset, {bytes, ahead.block_bytes}, error);
  const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
  // The rules and the step run while the bytes are in this processor's cache; the claim is
  // this thread's until it is marked done.
  std::size_t kept = size;
  if (ahead.text_stream && size > 0) {
    claim.text = text::translate_block(bytes, size, ahead.cr_lf_kept);
    kept = claim.text.kept;
  }
  if (ahead.step.run && kept > 0) ahead.step.run(ahead.step.context, bytes, kept, claim.notes);
  lock.lock();
  claim.done = true;
  claim.bytes_read = kept;
  claim.read_failed = got < 0;
  claim.error = error;
  if (size != ahead.block_bytes && n < ahead.stop_at) {
    // An empty block is not handed out: plain reading goes on at its offset.
    const bool empty = size == 0 && got >= 0;
    ahead.stop_at = empty ? n : n + 1;
    ahead.resume_at = offset + size;
  }
  ahead.reads_done.fetch_add(1, std::memory_order_release);
  if (ahead.caller_sleeps) ahead.caller_wake.notify_one();
}

void read_ahead_loop(ReadAhead* ahead) {
  std::unique_lock<os::Mutex> lock(ahead->mutex);
  for (;;) {
    while (!ahead->quit && !may_claim(*ahead, helper_thread)) {
      ahead->helper_sleeps = true;
      ahead->helper_wake.wait(lock);
      ahead->helper_sleeps = false;
    }
    if (ahead->quit) return;
    read_claimed(*ahead, lock, helper_thread);
  }
}

}  // namespace

FileReads system_reads() {
  return {[](void*, os::File* file, std::span<char> data, os::Error& error) {
            return os::read(file, data, error);
          },
          [](void*, os::File* file, std::uint64_t offset, std::span<char> data,
             os::Error& error) { return os::read_at(file, offset, data, error); },
          nullptr};
}

ReadAhead* start_read_ahead(os::File* file, FileReads reads, std::uint64_t base,
                            std::size_t block_bytes, std::size_t front_bytes, bool text_stream,
                            bool cr_lf_kept, BlockStep step, std::size_t block_notes) {
  // Rooms start on a page, and so do their blocks when front_bytes is a multiple of a page.
  // The step's positions follow the block.
  const std::size_t notes_at = (front_bytes + block_bytes + room_slack + 63) / 64 * 64;
  const std::size_t room_bytes =
      (notes_at + block_notes * sizeof(std::uint32_t) + 4095) / 4096 * 4096;
  const std::size_t rooms_bytes = 2 * rooms_per_thread * room_bytes;
  const std::size_t memory_bytes = rooms_bytes + sizeof(ReadAhead);
  char* memory = os::allocate_pages(memory_bytes);
  if (!memory) return nullptr;
  std::unique_ptr<ReadAhead, DestroyReadAhead> ahead(new (memory + rooms_bytes) ReadAhead);
  ahead->memory = memory;
  ahead->memory_bytes = memory_bytes;
  for (std::size_t t = 0; t < 2; ++t)
    for (std::size_t r = 0; r < rooms_per_thread; ++r) {
      char* room = ahead->memory + (t * rooms_per_thread + r) * room_bytes;
      ahead->rooms[t][r] = room;
      ahead->room_notes[t][r] = reinterpret_cast<std::uint32_t*>(room + notes_at);
    }
  ahead->block_notes = block_notes;
  ahead->file = file;
  os::Error error;
  ahead->helper_file = os::open_again(file, error);
  if (!ahead->helper_file) return nullptr;
  ahead->reads = reads;
  ahead->text_stream = text_stream;
  ahead->cr_lf_kept = cr_lf_kept;
  ahead->base = base;
  ahead->block_bytes = block_bytes;
  ahead->front_bytes = front_bytes;
  ahead->step = step;
  try {
    ahead->helper = std::thread(read_ahead_loop, ahead.get());
  } catch (const std::system_error&) {
    return nullptr;  // no thread: the caller reads blocks as it needs them
  }
  return ahead.release();
}

bool take_block(ReadAhead* ahead_pointer, std::span<const char> front, AheadBlock& block,
                std::uint64_t& resume_at) {
  ReadAhead& ahead = *ahead_pointer;
  std::unique_lock<os::Mutex> lock(ahead.mutex);
  const std::uint64_t n = ahead.wanted;
  if (n >= ahead.stop_at) {
    resume_at = ahead.resume_at;
    return false;
  }
  const Claim& claim = ahead.claims[n % ahead_window];
  while (!(n < ahead.claimed && claim.done)) {
    if (may_claim(ahead, caller_thread))
      read_claimed(ahead, lock, caller_thread);
    else
      wait_for_read(ahead, lock);
  }
  if (n >= ahead.stop_at) {  // the block came back empty
    resume_at = ahead.resume_at;
    return false;
  }
  if (front.size() > ahead.front_bytes) std::abort();  // a caller's fault; never write outside
  // front may lie in the room of the block held before: moved before that room is freed.
  char* start = claim.room + ahead.front_bytes - front.size();
  if (!front.empty()) std::memmove(start, front.data(), front.size());
  if (claim.read_failed) {
    block = {start, front.size(), 0, true, {}, claim.error, {}};
    return true;
  }
  if (ahead.held) *ahead.held = false;
  ahead.held = claim.busy;
  ahead.wanted = n + 1;
  wake_helper(ahead);
  block = {start, front.size() + claim.bytes_read, claim.bytes_read, false, claim.notes, {},
           claim.text};
  return true;
}

void stop_read_ahead(ReadAhead* ahead) {
  {
    std::lock_guard<os::Mutex> lock(ahead->mutex);
    ahead->quit = true;
    wake_helper(*ahead);
  }
  ahead->helper.join();
  DestroyReadAhead{}(ahead);
}

}  // namespace reader
