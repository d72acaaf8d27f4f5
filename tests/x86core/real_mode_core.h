// A far call on an x86 core that is not ours: the Unicorn engine in 16-bit
// real mode. It holds one megabyte of memory, loads bytes at linear
// addresses, and calls code the way a DOS program far-calls a subroutine:
// the registers as given, a far return address on the stack, and an upper
// bound on the instructions the call may take. Every byte the called code
// writes is counted, inside and outside one watched 64 KB segment, so that
// a test can tell a stray store from a correct one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <unicorn/unicorn.h>

constexpr uint32_t kCoreMemorySize = 0x100000;
constexpr uint32_t kParagraph = 16;

// The far return address that a call pushes. A HLT sits there as well, so
// that even a core that ran past the stop would not wander on.
constexpr uint16_t kReturnSegment = 0x7000;
constexpr uint16_t kReturnOffset = 0x0010;

constexpr uint16_t kDirectionFlag = 0x0400;
constexpr uint16_t kInterruptFlag = 0x0200;
constexpr uint16_t kReservedFlag = 0x0002;  // always set on the 8086 and later

constexpr uint32_t linear_address(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) * kParagraph + offset;
}

struct RealModeRegisters {
  uint16_t ax, bx, cx, dx, si, di, bp, sp;
  uint16_t cs, ds, es, ss;
  uint16_t ip;
  uint16_t flags;
};

struct FarCallResult {
  bool returned;  // came back to the return address within the bound
  RealModeRegisters after;
  uint32_t bytes_in_watched;  // bytes stored inside the watched segment
  uint32_t bytes_outside;     // bytes stored anywhere else
  uint32_t first_outside;     // linear address of the first of those
  std::string error;          // the core's complaint when it stopped on a fault
};

class RealModeCore {
 public:
  RealModeCore();
  ~RealModeCore();
  RealModeCore(const RealModeCore&) = delete;
  RealModeCore& operator=(const RealModeCore&) = delete;

  // False when the engine could not be opened or its memory mapped; error()
  // then says why and nothing else may be called.
  bool ok() const { return engine_ != nullptr; }
  const std::string& error() const { return error_; }

  // Requires: address + size <= kCoreMemorySize.
  void write(uint32_t address, const uint8_t* data, size_t size);
  void read(uint32_t address, uint8_t* data, size_t size);

  // Pushes the far return address kReturnSegment:kReturnOffset below
  // at_entry.sp, starts at at_entry.cs:at_entry.ip and runs until the code
  // returns there or has executed max_instructions. Stores into the 64 KB
  // segment watched_segment are counted apart from all others. Code written
  // since the last call is picked up only by a fresh core.
  FarCallResult far_call(const RealModeRegisters& at_entry, uint64_t max_instructions,
                         uint16_t watched_segment);

 private:
  static void count_store(uc_engine* engine, uc_mem_type type, uint64_t address, int size, int64_t value,
                          void* user_data);

  uc_engine* engine_ = nullptr;
  uc_hook store_hook_ = 0;
  std::string error_;
  uint32_t watched_begin_ = 0;
  FarCallResult* current_ = nullptr;
};
