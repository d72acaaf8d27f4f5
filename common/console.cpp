#include "common/console.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/exit_status.h"

namespace {

bool quiet = false;
FILE* output = nullptr;
int first_error = 0;
std::string held;
bool line_open = false;        // the last text shown did not end its line
bool product_written = false;  // console_write has carried a product

FILE* stream() { return output ? output : stdout; }

void note_failure() {
  if (first_error == 0)
    first_error = errno ? errno : EIO;
}

// A line is formatted once into a buffer of a line's size; only a longer
// one is formatted again, into room made for it.
constexpr size_t kLineBufferSize = 256;

bool has_conversions(const char* format) {
  for (const char* p = format; *p; ++p) {
    if (*p == '%')
      return true;
  }
  return false;
}

void append_text(std::string* text, const char* format, va_list args) {
  // A line without conversions is its own text.
  if (!has_conversions(format)) {
    text->append(format);
    return;
  }
  va_list again;
  va_copy(again, args);
  char buffer[kLineBufferSize];
  int length = vsnprintf(buffer, sizeof buffer, format, args);
  if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
    text->append(buffer, static_cast<size_t>(length));
  } else if (length > 0) {
    size_t start = text->size();
    text->resize(start + static_cast<size_t>(length) + 1);
    vsnprintf(&(*text)[start], static_cast<size_t>(length) + 1, format, again);
    text->resize(start + static_cast<size_t>(length));
  }
  va_end(again);
}

void put_text(const std::string& text) {
  if (first_error != 0 || text.empty())
    return;
  errno = 0;
  if (fputs(text.c_str(), stream()) < 0 || ferror(stream()))
    note_failure();
  line_open = text.back() != '\n';
}

void write_text(const char* format, va_list args) {
  std::string text;
  append_text(&text, format, args);
  put_text(text);
}

ConsoleResult console_state(std::string* error) {
  if (first_error == 0)
    return ConsoleResult::kWritten;
  *error = strerror(first_error);
  return first_error == EPIPE ? ConsoleResult::kReaderGone : ConsoleResult::kFailed;
}

// What the handler needs once memory is gone: who reports, and in what
// words. It takes no memory itself: its lines are put together in a fixed
// buffer and written with write().
const char* memory_program = "";
const char* memory_console_line = nullptr;
constexpr size_t kReportSize = 512;

struct Report {
  char text[kReportSize];
  size_t size = 0;

  void add(const char* part) {
    for (; *part && size < kReportSize; ++part)
      text[size++] = *part;
  }
};

// Writes all of text to fd; false when the system refuses.
bool write_all(int fd, const char* text, size_t size) {
  while (size > 0) {
#ifdef _WIN32
    int wrote = _write(fd, text, static_cast<unsigned>(size));
#else
    ssize_t wrote = write(fd, text, size);
#endif
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    text += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

void on_out_of_memory() {
  std::set_new_handler(nullptr);
  FILE* console = stream();
  int fd = fileno(console);
  errno = 0;
  bool written = first_error == 0 && fflush(console) == 0;
  if (written && memory_console_line && line_open && !isatty(fileno(stdin)))
    written = write_all(fd, "\n", 1);
  if (written)
    written = write_all(fd, held.data(), held.size());
  if (written && memory_console_line)
    written = write_all(fd, memory_console_line, strlen(memory_console_line));
  Report report;
  if (!memory_console_line) {
    report.add(memory_program);
    report.add(": out of memory\n");
  } else if (!written && first_error != EPIPE && errno != EPIPE) {
    report.add(memory_program);
    report.add(": standard output: ");
    report.add(strerror(first_error ? first_error : errno ? errno : EIO));
    report.add(" (the console lines are lost)\n");
  }
  write_all(2, report.text, report.size);
  std::_Exit(kFailureStatus);
}

#if defined(__GLIBC__)
// Before any other static object allocates: priorities up to 100 are the
// implementation's, 101 comes first of the program's own.
__attribute__((constructor(101))) void guard_memory_from_the_start() {
  end_runs_out_of_memory(program_invocation_short_name);
}
#endif

}  // namespace

void end_runs_out_of_memory(const char* program, const char* console_line) {
  memory_program = program;
  memory_console_line = console_line;
  std::set_new_handler(on_out_of_memory);
}

void set_console_quiet(bool on) {
  quiet = on;
  held.clear();
  // A run's account is a few short lines: room for them at once.
  if (quiet)
    held.reserve(kLineBufferSize);
}

void set_console_output(FILE* stream) {
  output = stream;
  first_error = 0;
  held.clear();
  line_open = false;
}

void console_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (quiet)
    append_text(&held, format, args);
  else
    write_text(format, args);
  va_end(args);
}

void console_progress(const char* format, ...) {
  if (quiet)
    return;
  va_list args;
  va_start(args, format);
  write_text(format, args);
  va_end(args);
}

void console_prompt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_text(format, args);
  va_end(args);
  if (first_error == 0 && fflush(stream()) != 0)
    note_failure();
}

ConsoleResult console_write(const void* bytes, size_t count, std::string* error) {
  product_written = true;
  if (first_error == 0) {
    errno = 0;
    if (fwrite(bytes, 1, count, stream()) != count || fflush(stream()) != 0)
      note_failure();
  }
  return console_state(error);
}

bool console_line_open() { return line_open; }

void console_end_line() {
  if (line_open)
    put_text("\n");
}

void console_release() {
  std::string lines;
  lines.swap(held);
  put_text(lines);
}

ConsoleResult console_finish(bool close, std::string* error) {
  errno = 0;
  if (first_error == 0 && (fflush(stream()) != 0 || ferror(stream())))
    note_failure();
  if (close) {
    errno = 0;
    if (fclose(stream()) != 0)
      note_failure();
  }
  return console_state(error);
}

void ignore_broken_pipes() {
#ifdef SIGPIPE
  signal(SIGPIPE, SIG_IGN);
#endif
}

int finish_product_output(const char* program, int status) {
  std::string error;
  ConsoleResult result = console_finish(true, &error);
  if (result == ConsoleResult::kWritten)
    return status;
#ifdef SIGPIPE
  if (result == ConsoleResult::kReaderGone) {
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    raise(SIGPIPE);
    return 128 + SIGPIPE;
  }
#endif
  fprintf(stderr, "%s: standard output: %s\n", program, error.c_str());
  return kFailureStatus;
}

void finish_console_lines(const char* program) {
  std::string error;
  if (console_finish(true, &error) == ConsoleResult::kFailed && !product_written)
    fprintf(stderr, "%s: standard output: %s (the console lines are lost)\n", program, error.c_str());
}

int end_failed_run(const char* program, const std::string& reason) {
  console_release();
  finish_console_lines(program);
  if (!reason.empty())
    fprintf(stderr, "%s: %s\n", program, reason.c_str());
  return kFailureStatus;
}
