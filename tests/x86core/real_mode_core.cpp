#include "tests/x86core/real_mode_core.h"

namespace {

constexpr uint8_t kHlt = 0xF4;
constexpr uint32_t kFarReturnSize = 4;

// The core fills only two bytes of a 16-bit register, so every read goes
// through a zeroed wider value.
uint16_t read_register(uc_engine* engine, int id) {
  uint32_t value = 0;
  uc_reg_read(engine, id, &value);
  return static_cast<uint16_t>(value);
}

void write_register(uc_engine* engine, int id, uint16_t value) {
  uint32_t wide = value;
  uc_reg_write(engine, id, &wide);
}

}  // namespace

RealModeCore::RealModeCore() {
  uc_engine* engine = nullptr;
  uc_err status = uc_open(UC_ARCH_X86, UC_MODE_16, &engine);
  if (status != UC_ERR_OK) {
    error_ = std::string("cannot open the core: ") + uc_strerror(status);
    return;
  }
  status = uc_mem_map(engine, 0, kCoreMemorySize, UC_PROT_ALL);
  if (status == UC_ERR_OK) {
    status = uc_hook_add(engine, &store_hook_, UC_HOOK_MEM_WRITE,
                         reinterpret_cast<void*>(&RealModeCore::count_store), this, 1, 0);
  }
  if (status != UC_ERR_OK) {
    error_ = std::string("cannot set up the core: ") + uc_strerror(status);
    uc_close(engine);
    return;
  }
  engine_ = engine;
  const uint8_t stop = kHlt;
  write(linear_address(kReturnSegment, kReturnOffset), &stop, 1);
}

RealModeCore::~RealModeCore() {
  if (engine_ != nullptr)
    uc_close(engine_);
}

void RealModeCore::write(uint32_t address, const uint8_t* data, size_t size) {
  uc_mem_write(engine_, address, data, size);
}

void RealModeCore::read(uint32_t address, uint8_t* data, size_t size) {
  uc_mem_read(engine_, address, data, size);
}

void RealModeCore::count_store(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t,
                               void* user_data) {
  RealModeCore* core = static_cast<RealModeCore*>(user_data);
  FarCallResult* result = core->current_;
  if (result == nullptr)
    return;
  for (int b = 0; b < size; ++b) {
    const uint64_t byte = address + static_cast<uint64_t>(b);
    if (byte >= core->watched_begin_ && byte < core->watched_begin_ + 0x10000ull) {
      ++result->bytes_in_watched;
    } else {
      if (result->bytes_outside == 0)
        result->first_outside = static_cast<uint32_t>(byte);
      ++result->bytes_outside;
    }
  }
}

FarCallResult RealModeCore::far_call(const RealModeRegisters& at_entry, uint64_t max_instructions,
                                     uint16_t watched_segment) {
  FarCallResult result{};
  const uint16_t return_address[2] = {kReturnOffset, kReturnSegment};
  const uint16_t sp = static_cast<uint16_t>(at_entry.sp - kFarReturnSize);
  uint8_t pushed[kFarReturnSize];
  for (int w = 0; w < 2; ++w) {
    pushed[2 * w] = static_cast<uint8_t>(return_address[w] & 0xFF);
    pushed[2 * w + 1] = static_cast<uint8_t>(return_address[w] >> 8);
  }
  write(linear_address(at_entry.ss, sp), pushed, kFarReturnSize);

  write_register(engine_, UC_X86_REG_CS, at_entry.cs);
  write_register(engine_, UC_X86_REG_DS, at_entry.ds);
  write_register(engine_, UC_X86_REG_ES, at_entry.es);
  write_register(engine_, UC_X86_REG_SS, at_entry.ss);
  write_register(engine_, UC_X86_REG_AX, at_entry.ax);
  write_register(engine_, UC_X86_REG_BX, at_entry.bx);
  write_register(engine_, UC_X86_REG_CX, at_entry.cx);
  write_register(engine_, UC_X86_REG_DX, at_entry.dx);
  write_register(engine_, UC_X86_REG_SI, at_entry.si);
  write_register(engine_, UC_X86_REG_DI, at_entry.di);
  write_register(engine_, UC_X86_REG_BP, at_entry.bp);
  write_register(engine_, UC_X86_REG_SP, sp);
  write_register(engine_, UC_X86_REG_EFLAGS, at_entry.flags);

  watched_begin_ = linear_address(watched_segment, 0);
  current_ = &result;
  const uint32_t stop = linear_address(kReturnSegment, kReturnOffset);
  const uc_err status =
      uc_emu_start(engine_, linear_address(at_entry.cs, at_entry.ip), stop, 0, max_instructions);
  current_ = nullptr;
  if (status != UC_ERR_OK)
    result.error = uc_strerror(status);

  RealModeRegisters& after = result.after;
  after.ax = read_register(engine_, UC_X86_REG_AX);
  after.bx = read_register(engine_, UC_X86_REG_BX);
  after.cx = read_register(engine_, UC_X86_REG_CX);
  after.dx = read_register(engine_, UC_X86_REG_DX);
  after.si = read_register(engine_, UC_X86_REG_SI);
  after.di = read_register(engine_, UC_X86_REG_DI);
  after.bp = read_register(engine_, UC_X86_REG_BP);
  after.sp = read_register(engine_, UC_X86_REG_SP);
  after.cs = read_register(engine_, UC_X86_REG_CS);
  after.ds = read_register(engine_, UC_X86_REG_DS);
  after.es = read_register(engine_, UC_X86_REG_ES);
  after.ss = read_register(engine_, UC_X86_REG_SS);
  after.ip = read_register(engine_, UC_X86_REG_IP);
  after.flags = read_register(engine_, UC_X86_REG_EFLAGS);
  result.returned = status == UC_ERR_OK && linear_address(after.cs, after.ip) == stop;
  return result;
}
