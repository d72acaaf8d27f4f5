/*
 * Sets up one far call into a gush, makes it on a core and judges what came back. load_gush puts
 * code and map in place once; call_gush_entry can then run repeatedly on that core, because it
 * repaints the whole destination before each call. gush_call_registers depends on its arguments
 * alone, so a caller can build the same register set again and pass it to kept_contract as the
 * state before the call. The two checks return assertion results instead of failing the test
 * themselves.
 */
#include "tests/x86core/gush_call.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "testing/text.h"

namespace {

// Distinctive values for the registers the gush must keep; AX is the one
// it may change.
constexpr uint16_t kAxValue = 0xA55A;
constexpr uint16_t kBxValue = 0x1BB1;
constexpr uint16_t kCxValue = 0x2CC2;
constexpr uint16_t kDxValue = 0x3DD3;
constexpr uint16_t kBpValue = 0x4EE4;
constexpr uint16_t kFlagsAtCall = kReservedFlag | kInterruptFlag;

// The arithmetic flags are left out, so the called code may change them freely. At the call the
// interrupt flag is set and the direction flag clear.
constexpr uint16_t kKeptFlags = kDirectionFlag | kInterruptFlag;

std::string hex(uint32_t value) { return format_text("0x%04X", value); }

// Threads one result through a chain of checks: the first mismatch turns success into failure and
// later ones append to its message, so a single run names every register that changed.
testing::AssertionResult kept(const char* name, uint16_t got, uint16_t want, testing::AssertionResult sofar) {
  if (got == want)
    return sofar;
  if (sofar)
    sofar = testing::AssertionFailure();
  return sofar << name << " is " << hex(got) << ", was " << hex(want) << "; ";
}

}  // namespace

uint8_t map_pattern_byte(uint32_t offset) {
  // The high byte of the offset is added because offset * 7 alone repeats every 256 bytes, which
  // would hide a read from the wrong row. Offset 1 gives 7, while offset 0x201, one row further
  // down, gives 9.
  return static_cast<uint8_t>((offset * 7 + (offset >> 8)) & 0xFF);
}

void fill_map_pattern(uint8_t* segment) {
  for (uint32_t offset = 0; offset < kWindowSize; ++offset)
    segment[offset] = map_pattern_byte(offset);
}

RealModeRegisters gush_call_registers(uint16_t load_offset, const GushCall& call) {
  RealModeRegisters r{};
  r.ax = kAxValue;
  r.bx = kBxValue;
  r.cx = kCxValue;
  r.dx = kDxValue;
  r.bp = kBpValue;
  r.si = call.si;
  r.di = call.di;
  r.sp = kStackTop;
  r.cs = kGushSegment;
  r.ds = kMapSegment;
  r.es = kScreenSegment;
  r.ss = kStackSegment;
  // The entries are three bytes apart, starting one byte into the gush: entry 2 at load offset
  // 0x100 begins at 0x107.
  r.ip = static_cast<uint16_t>(load_offset + 1 + 3 * call.entry);
  r.flags = kFlagsAtCall;
  return r;
}

void load_gush(RealModeCore* core, const uint8_t* gush, size_t size, uint16_t load_offset) {
  core->write(linear_address(kGushSegment, load_offset), gush, size);
  std::vector<uint8_t> map(kWindowSize);
  fill_map_pattern(map.data());
  core->write(linear_address(kMapSegment, 0), map.data(), map.size());
}

GushCallOutcome call_gush_entry(RealModeCore* core, uint16_t load_offset, const GushCall& call,
                                uint64_t max_instructions) {
  GushCallOutcome outcome;
  outcome.screen.assign(kWindowSize, kBackground);
  core->write(linear_address(kScreenSegment, 0), outcome.screen.data(), kWindowSize);
  outcome.result = core->far_call(gush_call_registers(load_offset, call), max_instructions, kScreenSegment);
  // Read back even when the call failed, replacing the background fill that the same buffer held.
  core->read(linear_address(kScreenSegment, 0), outcome.screen.data(), kWindowSize);
  return outcome;
}

testing::AssertionResult kept_contract(const RealModeRegisters& before, const FarCallResult& result,
                                       uint16_t expected_di) {
  // Without a return the registers are those of some point midway, so comparing them would only
  // add noise.
  if (!result.returned) {
    return testing::AssertionFailure()
           << "did not come back through its far return (stopped at " << hex(result.after.cs) << ":"
           << hex(result.after.ip) << (result.error.empty() ? "" : ", core says: " + result.error) << ")";
  }
  testing::AssertionResult sofar = testing::AssertionSuccess();
  const RealModeRegisters& after = result.after;
  sofar = kept("SI", after.si, before.si, sofar);
  sofar = kept("BX", after.bx, before.bx, sofar);
  sofar = kept("CX", after.cx, before.cx, sofar);
  sofar = kept("DX", after.dx, before.dx, sofar);
  sofar = kept("BP", after.bp, before.bp, sofar);
  sofar = kept("DS", after.ds, before.ds, sofar);
  sofar = kept("ES", after.es, before.es, sofar);
  sofar = kept("SS", after.ss, before.ss, sofar);
  sofar = kept("SP", after.sp, before.sp, sofar);
  sofar = kept("direction and interrupt flags", after.flags & kKeptFlags, before.flags & kKeptFlags, sofar);
  // DI is meant to move, so it is held against the computed end position and not its value at the
  // call. AX is not checked at all.
  sofar = kept("DI", after.di, expected_di, sofar);
  if (result.bytes_outside != 0) {
    if (sofar)
      sofar = testing::AssertionFailure();
    sofar << result.bytes_outside << " bytes stored outside ES, the first at linear "
          << hex(result.first_outside) << "; ";
  }
  return sofar;
}

testing::AssertionResult same_window(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got.size() != want.size()) {
    return testing::AssertionFailure() << "windows of " << got.size() << " and " << want.size() << " bytes";
  }
  // Past this point at least one byte differs, so first always names a real mismatch.
  if (std::memcmp(got.data(), want.data(), got.size()) == 0)
    return testing::AssertionSuccess();
  size_t differing = 0;
  size_t first = 0;
  for (size_t offset = 0; offset < got.size(); ++offset) {
    if (got[offset] == want[offset])
      continue;
    if (differing == 0)
      first = offset;
    ++differing;
  }
  return testing::AssertionFailure() << differing << " bytes differ, the first at offset "
                                     << hex(static_cast<uint32_t>(first)) << ": " << hex(got[first])
                                     << " where " << hex(want[first]) << " belongs";
}
