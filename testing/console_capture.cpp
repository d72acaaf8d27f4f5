/*
 * Sends the console into a growing memory stream; nested captures chain through innermost and
 * outer_, so they must end in reverse order of their making.
 */
#include "testing/console_capture.h"

#include <cstdlib>

#include "common/console.h"

namespace {

ConsoleCapture* innermost = nullptr;

}  // namespace

ConsoleCapture::ConsoleCapture() : outer_(innermost), stream_(open_memstream(&buffer_, &size_)) {
  if (!stream_) {
    // No test can trust what it reads without its capture.
    perror("open_memstream");
    abort();
  }
  set_console_output(stream_);
  innermost = this;
}

ConsoleCapture::~ConsoleCapture() {
  set_console_quiet(false);
  innermost = outer_;
  if (outer_)
    outer_->resume();
  else
    set_console_output(nullptr);
  fclose(stream_);
  free(buffer_);
}

std::string ConsoleCapture::text() {
  // buffer_ and size_ are brought up to date by the flush.
  fflush(stream_);
  return std::string(buffer_, size_);
}

void ConsoleCapture::resume() { set_console_output(stream_); }
