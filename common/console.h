// The console printer of the three programs. Every line a program shows goes
// through here, so that --quiet is one switch and a broken console is one
// rule. A quiet console drops progress lines and holds the others back: a
// run that ends well drops them too, any other outcome releases them before
// its reason. Prompts always show at once.
//
// A console whose stream fails (a full disk, a reader that went away) is
// written no more; the run goes on, and console_finish tells what happened.
// Output goes to standard output unless a test points it elsewhere.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

void set_console_quiet(bool quiet);
void set_console_output(FILE* stream);

// Prints a line of the run's account: held back when quiet.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a progress line ("...\r"), unless the console is quiet.
void console_progress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints text the user must see before the program waits for input, quiet
// or not, and flushes it.
void console_prompt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What became of the console's writes: all went through, the reader of a
// pipe went away, or another failure, whose reason the caller gets.
enum class ConsoleResult { kWritten, kReaderGone, kFailed };

// Writes count bytes of a product (a picture) to the console stream, quiet
// or not, and flushes them. Returns kWritten when every write so far went
// through; otherwise the console is written no more, and error holds the
// system's reason for the first write that failed.
ConsoleResult console_write(const void* bytes, size_t count, std::string* error);

// Whether the last text the console showed left its line open.
bool console_line_open();

// Ends the console's current line when the last text it showed left one
// open (a prompt still waiting for its Enter).
void console_end_line();

// Prints the lines a quiet console held back; the run did not end well.
void console_release();

// Flushes the console stream and, when close is true, closes it. Returns
// kWritten when every write to it went through; otherwise, for the first
// write that did not, kReaderGone or kFailed, with error holding the
// system's reason.
// Printing after a close is a fault.
ConsoleResult console_finish(bool close, std::string* error);

// Ends a run whose product went to standard output (a dump, the help, a
// picture written to "-"). Returns status when every write went through.
// When the product's reader went away, the process ends as a closed pipe
// ends a program that does not ignore it: by SIGPIPE, without a message, so
// that "planetview dump | head" is as quiet as "seq 100000 | head". Any other
// failure prints "PROGRAM: standard output: REASON" on standard error and
// returns kFailureStatus, whatever status was.
int finish_product_output(const char* program, int status);

// Ends a run whose console lines went beside the file it made. A failed
// console changes nothing about the file, so the status stays the run's; a
// reader that went away is what pipes do, and any other failure is noted on
// standard error, unless the console carried a product (console_write),
// whose loss its run reports.
void finish_console_lines(const char* program);

// Ends a run that failed, the one way each main ends on a failure: releases
// the lines a quiet console held back, ends the console as
// finish_console_lines does (a console that carried a product has its loss
// told by reason already), then prints "PROGRAM: REASON" on standard error,
// nothing when reason is empty (the console's lines told it). Returns
// kFailureStatus.
int end_failed_run(const char* program, const std::string& reason);

// Lets a write to a pipe whose reader went away fail with EPIPE instead of
// ending the process, so that its program may finish its file or say what
// happened.
void ignore_broken_pipes();

// Memory that runs out anywhere in a run (in a static table before main, deep
// in a callback from a C library) ends the run at once rather than by an
// exception: operator new, finding none, calls the handler set here, which
// writes the lines a quiet console held back, says so (by default
// "PROGRAM: out of memory" on standard error; with console_line, that line
// on the console, after ending a line a prompt left open unless standard
// input is a terminal, whose Enter ended it) and exits with status 1. The
// handler takes no memory: it writes from fixed buffers with write(). Nothing
// is thrown, so nothing crosses a C library's frames; an output file is
// either the old one or, once the saver's rename is done, the whole new one.
// Each main calls this first; before that, from the start of the process,
// the handler is in place with the name the process was started by.
void end_runs_out_of_memory(const char* program, const char* console_line = nullptr);
