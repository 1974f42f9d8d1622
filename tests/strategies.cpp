#include "strategies.h"

#include <malloc.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "hitjump/line_search.h"
#include "linesift/linesift.h"
#include "text/utf16.h"

namespace strategies {

namespace {

// The tables make and drop files and answers of up to a few hundred KiB thousands of times:
// malloc keeps the memory it is given back (no call to the system for each, nor the page
// faults of fresh memory), in every thread.
[[maybe_unused]] const bool memory_kept = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}();

constexpr std::size_t many_notes = reader::default_block_notes;

// Reading ahead with room for one or two noted positions makes the programs search on where
// the block step stopped noting.
// The strategies that read ahead come together, from the second on (see all()).
constexpr Strategy strategy_table[] = {
    {"one thread", reader::Ahead::never, false, false, many_notes},
    {"read ahead", reader::Ahead::always, false, false, many_notes},
    {"read ahead, one noted", reader::Ahead::always, false, false, 1},
    {"read ahead, two noted", reader::Ahead::always, false, false, 2},
    {"text stream read ahead", reader::Ahead::always, false, true, many_notes},
    {"text stream read ahead, one noted", reader::Ahead::always, false, true, 1},
    {"pipe", reader::Ahead::never, true, false, many_notes},
    {"text stream", reader::Ahead::never, false, true, many_notes},
    {"text stream pipe", reader::Ahead::never, true, true, many_notes},
};

constexpr std::size_t block_size_table[] = {2,    6,     100,   4094,
                                            4096, 12290, 65536, reader::default_block_bytes};

bool capture(void* context, std::string_view bytes, os::Error&) {
  static_cast<std::string*>(context)->append(bytes);
  return true;
}

// A path that reads the bytes: a file, or a pipe fed in chunks of changing size by a thread.
// With memory set, the reads after the first bytes come from memory instead (see
// memory_reads): the file holds the bytes, a pipe only the first of them.
struct Source {
  std::string path;
  int read_end = -1;
  std::thread writer;
  bool from_memory = false;
  std::string_view memory;
  std::size_t fed = 0;  // bytes written into the pipe
};

// The size of the chunk that a pipe is fed after one of chunk bytes: 1, 8, 57, ...
std::size_t next_chunk(std::size_t chunk) {
  return chunk * 7 % 5003 + 1;
}

void open_source(Source& source, const std::string& bytes, bool pipe) {
  if (!pipe) {
    source.path = "/tmp/logtools-strategy-" + std::to_string(getpid()) + ".log";
    std::ofstream(source.path, std::ios::binary | std::ios::trunc) << bytes;
    return;
  }
  signal(SIGPIPE, SIG_IGN);  // the reader may stop before the writer has written all
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  source.read_end = ends[0];
  source.path = "/dev/fd/" + std::to_string(ends[0]);
  if (source.from_memory) {
    // The first bytes, which the programs read before the reader starts; the rest comes from
    // memory. Fewer than the pipe holds: the write does not wait.
    source.fed = std::min<std::size_t>(bytes.size(), 4096);
    if (::write(ends[1], bytes.data(), source.fed) != static_cast<ssize_t>(source.fed))
      std::abort();
    ::close(ends[1]);
    return;
  }
  source.writer = std::thread([bytes, fd = ends[1]] {
    std::size_t chunk = 1;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = std::min(chunk, bytes.size() - at);
      const ssize_t wrote = ::write(fd, bytes.data() + at, n);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
      chunk = next_chunk(chunk);
    }
    ::close(fd);
  });
}

void close_source(Source& source) {
  if (source.read_end >= 0) ::close(source.read_end);
  if (source.writer.joinable()) source.writer.join();
  if (source.read_end < 0) ::unlink(source.path.c_str());
}

// The stand-in for the system's reads of a Source's bytes held in memory: a read takes what a
// read of the file would, without a call to the system for each few bytes at the smallest
// blocks. Plain reads go on from where the file stood at the first of them; a pipe's deliver
// at most the chunk its writer last wrote, in the sizes a thread feeds the pipe. The file
// itself does not move: the reader's own calls (its position, a seek back to it after a
// read at an offset) find it where it was.
struct MemoryReads {
  const Source* source;
  bool started = false;
  std::uint64_t at = 0;
  std::size_t chunk = 1;
  std::size_t in_chunk = 0;  // a pipe's: bytes of the chunk written last not yet read
};

std::size_t pipe_bytes_read(const Source& source) {
  int waiting = 0;
  if (::ioctl(source.read_end, FIONREAD, &waiting) != 0) std::abort();
  return source.fed - static_cast<std::size_t>(waiting);
}

std::ptrdiff_t memory_read(void* context, os::File* file, std::span<char> data, os::Error&) {
  auto& reads = *static_cast<MemoryReads*>(context);
  const std::string_view bytes = reads.source->memory;
  if (!reads.started) {
    reads.at = reads.source->read_end >= 0 ? pipe_bytes_read(*reads.source) : os::position(file);
    reads.started = true;
  }
  const std::uint64_t left = bytes.size() - std::min<std::uint64_t>(reads.at, bytes.size());
  std::size_t n = std::min<std::uint64_t>(data.size(), left);
  if (reads.source->read_end >= 0 && n > 0) {
    if (reads.in_chunk == 0) {
      reads.in_chunk = reads.chunk;
      reads.chunk = next_chunk(reads.chunk);
    }
    n = std::min(n, reads.in_chunk);
    reads.in_chunk -= n;
  }
  if (n > 0) std::memcpy(data.data(), bytes.data() + reads.at, n);
  reads.at += n;
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t memory_read_at(void* context, os::File*, std::uint64_t offset,
                              std::span<char> data, os::Error&) {
  const std::string_view bytes = static_cast<MemoryReads*>(context)->source->memory;
  if (offset >= bytes.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(data.size(), bytes.size() - offset);
  std::memcpy(data.data(), bytes.data() + offset, n);
  return static_cast<std::ptrdiff_t>(n);
}

// The reads of the source at block_bytes: from memory at every block size but the default
// one, whose runs read through the system.
void set_reads(reader::Options& options, Source& source, MemoryReads& reads,
               const std::string& bytes) {
  if (options.block_bytes == reader::default_block_bytes) return;
  source.from_memory = true;
  source.memory = bytes;
  reads.source = &source;
  options.reads = {memory_read, memory_read_at, &reads};
}

// The stand-in for the system's reads of a Growth: the file on the disk grows once.
struct GrowingReads {
  const Growth* growth;
  std::string path;
  std::mutex mutex;
  bool grown = false;
  bool end_read_ahead = false;  // a read at or past the end of before has found nothing
  // Where the bytes read so far end: a read of bytes that a read before found (the text of a
  // long line, read again to be written) finds them, whenever the file grew.
  std::uint64_t read_end = 0;
};

void note_read(GrowingReads& reads, std::uint64_t offset, std::ptrdiff_t got) {
  if (got <= 0) return;
  std::lock_guard<std::mutex> lock(reads.mutex);
  reads.read_end = std::max(reads.read_end, offset + static_cast<std::uint64_t>(got));
}

void grow(GrowingReads& reads) {
  std::lock_guard<std::mutex> lock(reads.mutex);
  if (reads.grown) return;
  std::ofstream(reads.path, std::ios::binary | std::ios::app) << reads.growth->appended;
  reads.grown = true;
}

std::ptrdiff_t growing_read(void* context, os::File* file, std::span<char> data,
                            os::Error& error) {
  auto& reads = *static_cast<GrowingReads*>(context);
  const std::uint64_t at = os::position(file);
  const std::ptrdiff_t got = os::read(file, data, error);
  const std::uint64_t end = reads.growth->before.size();
  if (got > 0 && at < end && at + static_cast<std::uint64_t>(got) >= end) grow(reads);
  note_read(reads, at, got);
  return got;
}

std::ptrdiff_t growing_read_at(void* context, os::File* file, std::uint64_t offset,
                               std::span<char> data, os::Error& error) {
  auto& reads = *static_cast<GrowingReads*>(context);
  const std::uint64_t end = reads.growth->before.size();
  if (offset >= end) {
    std::lock_guard<std::mutex> lock(reads.mutex);
    if (!reads.end_read_ahead && offset >= reads.read_end) {
      reads.end_read_ahead = true;
      return 0;  // read before the file grew
    }
  } else if (offset + data.size() >= end) {
    grow(reads);
  }
  const std::ptrdiff_t got = os::read_at(file, offset, data, error);
  note_read(reads, offset, got);
  return got;
}

// A source for a Growth: a file holding before, or a pipe fed the grown file.
void open_growing(Source& source, GrowingReads& reads, const Growth& growth,
                  const Strategy& strategy, reader::Options& options) {
  open_source(source, strategy.pipe ? growth.before + growth.appended : growth.before,
              strategy.pipe);
  reads.growth = &growth;
  reads.path = source.path;
  // A pipe is fed the grown file as it is: there is no file on a disk to append to (the
  // path names the pipe, and appending to it would feed the appended bytes twice).
  if (!strategy.pipe) options.reads = {growing_read, growing_read_at, &reads};
}

// The reads of a file of size bytes so far. Reads ahead come in any order from two threads:
// what counts is a read of bytes that a read before took already.
struct TakenReads {
  std::uint64_t size = 0;
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;  // [start, end) of each read
};

// Whether a read of bytes at offset meets bytes that a read before took; it is noted as taken.
bool read_before(TakenReads& reads, std::uint64_t offset, std::size_t bytes) {
  const std::uint64_t end = std::min<std::uint64_t>(offset + bytes, reads.size);
  std::lock_guard<std::mutex> lock(reads.mutex);
  const bool met = std::any_of(reads.taken.begin(), reads.taken.end(), [&](const auto& read) {
    return offset < read.second && read.first < end;
  });
  if (offset < end) reads.taken.emplace_back(offset, end);
  return met;
}

// The stand-in for the system's reads of a Rewrite.
struct RewritingReads {
  const Rewrite* rewrite;
  std::string path;
  TakenReads reads;
  std::once_flag rewritten;
};

void note_read(RewritingReads& reads, std::uint64_t offset, std::size_t bytes) {
  if (!read_before(reads.reads, offset, bytes)) return;
  std::call_once(reads.rewritten, [&reads] {
    std::fstream(reads.path, std::ios::binary | std::ios::in | std::ios::out)
        << reads.rewrite->after;
  });
}

std::ptrdiff_t rewriting_read(void* context, os::File* file, std::span<char> data,
                              os::Error& error) {
  note_read(*static_cast<RewritingReads*>(context), os::position(file), data.size());
  return os::read(file, data, error);
}

std::ptrdiff_t rewriting_read_at(void* context, os::File* file, std::uint64_t offset,
                                 std::span<char> data, os::Error& error) {
  note_read(*static_cast<RewritingReads*>(context), offset, data.size());
  return os::read_at(file, offset, data, error);
}

model::Answer run_linesift_with(const std::string& path, const std::string& keyword,
                                const std::string& num, const reader::Options& options,
                                const text::CharRule& rule, const os::FileEncoding& encoding) {
  std::vector<std::string> args{"linesift", keyword, path};
  if (!num.empty()) args.push_back(num);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string out, err;
  // Read through the text-stream rules, the output goes to a text stream too, as on Windows.
  const int status = linesift::run(static_cast<int>(args.size()), argv.data(), options,
                                   {rule, encoding},
                                   {capture, &out, false, options.text_stream},
                                   {capture, &err, false});
  return {out + err, status};
}

// hitjump's keyword for UTF-16 text as the Linux build converts it under a UTF-8 locale.
std::u16string hitjump_wide_keyword(const std::string& keyword) {
  return text::utf8_to_utf16(keyword);
}

std::int64_t find_line_with(const std::string& path, const std::string& keyword,
                            const text::CharRule& rule, const reader::Options& options,
                            const os::FileEncoding& encoding) {
  os::Error error;
  os::File* input = os::open_file(path.c_str(), error);
  if (!input) std::abort();
  reader::ByteReadings readings;
  reader::set_up_readings(readings, keyword, rule, encoding);
  const hitjump::LineSearch search =
      hitjump::find_line(input, readings, hitjump_wide_keyword(keyword), options);
  os::close(input);
  return search.failed ? -1 : search.line;
}

}  // namespace

// LOGTOOLS_READ_AHEAD_ONLY keeps the strategies that read on two threads, for the run
// under ThreadSanitizer.
std::span<const Strategy> all() {
  if (std::getenv("LOGTOOLS_READ_AHEAD_ONLY")) return {&strategy_table[1], 5};
  return strategy_table;
}

std::span<const std::size_t> block_sizes() {
  return block_size_table;
}

reader::Options options_of(const Strategy& strategy, std::size_t block_bytes) {
  reader::Options options;
  options.block_bytes = block_bytes;
  options.ahead = strategy.ahead;
  options.text_stream = strategy.text_stream;
  options.block_notes = strategy.block_notes;
  return options;
}

std::string written_to_text_stream(const std::string& file, const std::string& out) {
  return file.starts_with("\xFF\xFE") ? out : model::written_to_text_stream(out);
}

model::Answer model_linesift(const std::string& file, const std::string& keyword,
                             const std::string& num, const Strategy& strategy,
                             const text::CharRule& rule) {
  model::Answer answer = model::linesift(file, keyword, text::utf8_to_utf16(keyword), num,
                                         strategy.text_stream, rule);
  if (strategy.text_stream) answer.out = written_to_text_stream(file, answer.out);
  return answer;
}

std::int64_t model_find_line(const std::string& file, const std::string& keyword,
                             const text::CharRule& rule, const Strategy& strategy) {
  return model::hitjump_line(file, keyword, hitjump_wide_keyword(keyword), rule,
                             strategy.text_stream);
}

const os::FileEncoding japanese_lines{"UTF-8", "", false, "CP932", "EUC-JP"};
const os::FileEncoding cp932_lines{"UTF-8", "", false, "CP932"};

model::PerLine japanese_per_line(const std::string& typed, std::size_t readings) {
  model::PerLine per_line{
      {}, {{}, text::rule_of_code_page(932), text::rule_of_codeset("EUC-JP")}, readings};
  const char* codesets[] = {"UTF-8", "CP932", "EUC-JP"};
  for (std::size_t i = 0; i < readings; ++i) {
    std::string key;
    switch (os::convert_from_locale(typed, codesets[i], key)) {
      case os::Conversion::exact:
        per_line.keys[i] = key;
        break;
      case os::Conversion::lacking:
        per_line.written[i] = false;
        break;
      case os::Conversion::not_locale_text:
        per_line.keys[i] = typed;
        break;
    }
  }
  return per_line;
}

model::Answer model_linesift_japanese(const std::string& file, const std::string& typed,
                                      const std::string& num, const Strategy& strategy,
                                      std::size_t readings) {
  if (file.starts_with("\xFF\xFE")) return model_linesift(file, typed, num, strategy);
  model::Answer answer = model::linesift_per_line(file, japanese_per_line(typed, readings), num,
                                                  strategy.text_stream);
  if (strategy.text_stream) answer.out = model::written_to_text_stream(answer.out);
  return answer;
}

std::int64_t model_find_line_japanese(const std::string& file, const std::string& typed,
                                      const Strategy& strategy, std::size_t readings) {
  if (file.starts_with("\xFF\xFE")) return model_find_line(file, typed, {}, strategy);
  return model::hitjump_line_per_line(file, japanese_per_line(typed, readings),
                                      strategy.text_stream);
}

model::Answer run_linesift(const std::string& file, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const text::CharRule& rule,
                           const os::FileEncoding& encoding) {
  Source source;
  MemoryReads reads;
  reader::Options options = options_of(strategy, block_bytes);
  set_reads(options, source, reads, file);
  open_source(source, file, strategy.pipe);
  const model::Answer answer = run_linesift_with(source.path, keyword, num, options, rule, encoding);
  close_source(source);
  return answer;
}

std::int64_t run_find_line(const std::string& file, const std::string& keyword,
                           const text::CharRule& rule, const Strategy& strategy,
                           std::size_t block_bytes, const os::FileEncoding& encoding) {
  Source source;
  MemoryReads reads;
  reader::Options options = options_of(strategy, block_bytes);
  set_reads(options, source, reads, file);
  open_source(source, file, strategy.pipe);
  const std::int64_t line = find_line_with(source.path, keyword, rule, options, encoding);
  close_source(source);
  return line;
}

model::Answer run_linesift(const Growth& growth, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const text::CharRule& rule,
                           const os::FileEncoding& encoding) {
  Source source;
  GrowingReads reads;
  reader::Options options = options_of(strategy, block_bytes);
  open_growing(source, reads, growth, strategy, options);
  const model::Answer answer = run_linesift_with(source.path, keyword, num, options, rule, encoding);
  close_source(source);
  return answer;
}

std::int64_t run_find_line(const Growth& growth, const std::string& keyword,
                           const text::CharRule& rule, const Strategy& strategy,
                           std::size_t block_bytes) {
  Source source;
  GrowingReads reads;
  reader::Options options = options_of(strategy, block_bytes);
  open_growing(source, reads, growth, strategy, options);
  const std::int64_t line = find_line_with(source.path, keyword, rule, options, {});
  close_source(source);
  return line;
}

model::Answer run_linesift(const Rewrite& rewrite, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes) {
  Source source;
  open_source(source, rewrite.before, strategy.pipe);
  RewritingReads reads;
  reads.rewrite = &rewrite;
  reads.path = source.path;
  reads.reads.size = rewrite.before.size();
  reader::Options options = options_of(strategy, block_bytes);
  // A pipe is read once: there is no file to rewrite.
  if (!strategy.pipe) options.reads = {rewriting_read, rewriting_read_at, &reads};
  const model::Answer answer = run_linesift_with(source.path, keyword, num, options, {}, {});
  close_source(source);
  return answer;
}

// The stand-in for the system's reads of a ReadAgainFault.
struct FaultyReads {
  TakenReads reads;
  bool cut_short;
};

std::ptrdiff_t fault_again(const FaultyReads& reads, os::Error& error) {
  if (reads.cut_short) return 0;
  error.code = EIO;
  return -1;
}

std::ptrdiff_t faulty_read(void* context, os::File* file, std::span<char> data, os::Error& error) {
  auto& reads = *static_cast<FaultyReads*>(context);
  if (read_before(reads.reads, os::position(file), data.size())) return fault_again(reads, error);
  return os::read(file, data, error);
}

std::ptrdiff_t faulty_read_at(void* context, os::File* file, std::uint64_t offset,
                              std::span<char> data, os::Error& error) {
  auto& reads = *static_cast<FaultyReads*>(context);
  if (read_before(reads.reads, offset, data.size())) return fault_again(reads, error);
  return os::read_at(file, offset, data, error);
}

model::Answer run_linesift(const ReadAgainFault& fault, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const os::FileEncoding& encoding) {
  Source source;
  open_source(source, fault.file, strategy.pipe);
  FaultyReads reads;
  reads.reads.size = fault.file.size();
  reads.cut_short = fault.cut_short;
  reader::Options options = options_of(strategy, block_bytes);
  // A pipe is read once: nothing is read again.
  if (!strategy.pipe) options.reads = {faulty_read, faulty_read_at, &reads};
  const model::Answer answer = run_linesift_with(source.path, keyword, num, options, {}, encoding);
  close_source(source);
  return answer;
}

}  // namespace strategies
