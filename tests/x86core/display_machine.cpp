#include "tests/x86core/display_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unicorn/unicorn.h>

#include "testing/text.h"
#include "tests/x86core/clock_estimate.h"
#include "tests/x86core/real_mode_core.h"

namespace {

constexpr uint16_t kProgramSegment = 0x1000;  // the PSP; the image at 100h
constexpr uint16_t kFirstFreeSegment = 0x2000;
constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint32_t kVideoBegin = linear_address(kVideoSegment, 0);
constexpr uint32_t kVideoEnd = kVideoBegin + 0x10000;
constexpr uint32_t kPageBytes = 0x4000;

constexpr uint32_t kBiosData = 0x400;
constexpr uint16_t kKeyHead = 0x1A;
constexpr uint16_t kKeyTail = 0x1C;
constexpr uint16_t kKeyBufferBegin = 0x1E;
constexpr uint16_t kKeyBufferEnd = 0x3E;

constexpr uint64_t kTimerHz = 1193182;
constexpr uint64_t kRetraceDots = 2 * 800;  // two lines of the vertical sync

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kInRetrace = 0x08;
constexpr uint8_t kDisplayInactive = 0x01;

struct OpenFile {
  const std::vector<uint8_t>* data;
  size_t position;
  bool gush;
};

class Machine {
 public:
  Machine(const DisplayRunSpec& request, DisplayRun* run)
      : spec_(request), run_(run), memory_(kCoreMemorySize, 0), cpu_spec_(cpu_spec(request.cpu)) {}
  ~Machine() {
    if (engine_ != nullptr)
      uc_close(engine_);
  }

  void run();

 private:
  static void on_code(uc_engine*, uint64_t address, uint32_t size, void* self) {
    static_cast<Machine*>(self)->code(static_cast<uint32_t>(address), size);
  }
  static void on_store(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* self) {
    static_cast<Machine*>(self)->store(static_cast<uint32_t>(address), size);
  }
  static uint32_t on_in(uc_engine*, uint32_t port, int size, void* self) {
    return static_cast<Machine*>(self)->port_in(static_cast<uint16_t>(port), size);
  }
  static void on_out(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
    static_cast<Machine*>(self)->port_out(static_cast<uint16_t>(port), size, value);
  }
  static void on_interrupt(uc_engine*, uint32_t number, void* self) {
    static_cast<Machine*>(self)->interrupt(number);
  }

  void code(uint32_t address, uint32_t size);
  void store(uint32_t address, int size);
  uint32_t port_in(uint16_t port, int size);
  void port_out(uint16_t port, int size, uint32_t value);
  void port_byte_out(uint16_t port, uint8_t value);
  void interrupt(uint32_t number);
  void dos(uint16_t ax);
  void bios_keyboard(uint16_t ax);

  uint64_t now() const { return time_ + std::max(execution_ - execution_mark_, bus_ - bus_mark_); }
  void level() {
    time_ = now();
    execution_mark_ = execution_;
    bus_mark_ = bus_;
  }
  double seconds(uint64_t clocks) const { return static_cast<double>(clocks) / cpu_spec_.clock_hz; }
  uint64_t dots(uint64_t clocks) const { return clocks * kDotClockHz / cpu_spec_.clock_hz; }
  uint64_t ticks(uint64_t clocks) const { return clocks * kTimerHz / cpu_spec_.clock_hz; }
  void take_retraces();
  uint16_t timer_count() const;
  void take_due_keys();
  bool push_key(uint16_t key);
  uint16_t reg(int id) const {
    uint32_t value = 0;
    uc_reg_read(engine_, id, &value);
    return static_cast<uint16_t>(value);
  }
  void set_reg(int id, uint16_t value) {
    uint32_t wide = value;
    uc_reg_write(engine_, id, &wide);
  }
  void set_carry(bool carry) {
    uint16_t flags = reg(UC_X86_REG_EFLAGS);
    flags = static_cast<uint16_t>(carry ? flags | kCarryFlag : flags & ~kCarryFlag);
    set_reg(UC_X86_REG_EFLAGS, flags);
  }
  uint16_t word_at(uint32_t address) const {
    return static_cast<uint16_t>(memory_[address] | memory_[address + 1] << 8);
  }
  void set_word_at(uint32_t address, uint16_t value) {
    memory_[address] = static_cast<uint8_t>(value);
    memory_[address + 1] = static_cast<uint8_t>(value >> 8);
  }
  void stop(const std::string& error) {
    if (run_->error.empty())
      run_->error = error;
    uc_emu_stop(engine_);
  }

  const DisplayRunSpec& spec_;
  DisplayRun* run_;
  std::vector<uint8_t> memory_;
  const CpuSpec& cpu_spec_;
  uc_engine* engine_ = nullptr;

  uint64_t time_ = 0;  // clocks, at the last levelling
  uint64_t execution_ = 0, execution_mark_ = 0;
  uint64_t bus_ = 0, bus_mark_ = 0;
  uint64_t last_fetched_word_ = UINT64_MAX;
  uint32_t branch_fall_through_ = 0;
  uint32_t branch_taken_extra_ = 0;

  uint64_t next_retrace_ = 0;  // its number
  uint8_t crtc_index_ = 0;
  uint16_t crtc_start_ = 0;
  uint16_t shown_start_ = 0;
  bool start_waiting_ = false;

  uint8_t timer_mode_ = 3;
  uint32_t timer_reload_ = 0x10000;
  uint64_t timer_loaded_ = 0;  // in ticks
  int timer_write_byte_ = 0;
  uint16_t timer_new_reload_ = 0;
  bool timer_latched_ = false;
  uint16_t timer_latch_ = 0;
  int timer_read_byte_ = 0;
  bool animating_ = false;

  size_t next_key_ = 0;
  uint16_t next_segment_ = kFirstFreeSegment;
  std::map<uint16_t, OpenFile> open_files_;
  uint16_t next_handle_ = 5;
  uint32_t gush_entries_ = 0;  // linear address of entry 0; 0 before the gush is read
};

void Machine::run() {
  uc_err status = uc_open(UC_ARCH_X86, UC_MODE_16, &engine_);
  if (status != UC_ERR_OK) {
    engine_ = nullptr;
    run_->error = std::string("cannot open the core: ") + uc_strerror(status);
    return;
  }
  uc_hook hook;
  status = uc_mem_map_ptr(engine_, 0, kCoreMemorySize, UC_PROT_ALL, memory_.data());
  if (status == UC_ERR_OK)
    status = uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&on_code), this, 1, 0);
  if (status == UC_ERR_OK)
    status = uc_hook_add(engine_, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&on_store), this, 1, 0);
  if (status == UC_ERR_OK)
    status =
        uc_hook_add(engine_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&on_in), this, 1, 0, UC_X86_INS_IN);
  if (status == UC_ERR_OK)
    status = uc_hook_add(engine_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&on_out), this, 1, 0,
                         UC_X86_INS_OUT);
  if (status == UC_ERR_OK)
    status = uc_hook_add(engine_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0);
  if (status != UC_ERR_OK) {
    run_->error = std::string("cannot set up the core: ") + uc_strerror(status);
    return;
  }

  const uint32_t psp = linear_address(kProgramSegment, 0);
  if (spec_.program.size() > 0xFE00 - 0x100) {
    run_->error = "the program is too large for a .COM";
    return;
  }
  memory_[psp] = 0xCD;  // INT 20h, where a RET from the program would land
  memory_[psp + 1] = 0x20;
  if (spec_.command_tail.size() > 126) {
    run_->error = "the command tail is longer than DOS allows";
    return;
  }
  memory_[psp + 0x80] = static_cast<uint8_t>(spec_.command_tail.size());
  std::memcpy(&memory_[psp + 0x81], spec_.command_tail.data(), spec_.command_tail.size());
  memory_[psp + 0x81 + spec_.command_tail.size()] = 0x0D;
  std::memcpy(&memory_[psp + 0x100], spec_.program.data(), spec_.program.size());
  set_word_at(kBiosData + kKeyHead, kKeyBufferBegin);
  set_word_at(kBiosData + kKeyTail, kKeyBufferBegin);

  for (int id : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS})
    set_reg(id, kProgramSegment);
  set_reg(UC_X86_REG_SP, 0xFFFE);
  set_reg(UC_X86_REG_EFLAGS, kInterruptFlag | kReservedFlag);
  status = uc_emu_start(engine_, psp + 0x100, UINT64_MAX, 0, spec_.max_instructions);
  if (status != UC_ERR_OK && run_->error.empty())
    run_->error = std::string("the core stopped: ") + uc_strerror(status) + " at " +
                  std::to_string(reg(UC_X86_REG_CS)) + ":" + std::to_string(reg(UC_X86_REG_IP));
  level();
  take_retraces();
  run_->seconds = seconds(time_);
  run_->timer_mode = timer_mode_;
}

void Machine::code(uint32_t address, uint32_t size) {
  ++run_->instructions;
  if (branch_taken_extra_ != 0 && address != branch_fall_through_)
    execution_ += branch_taken_extra_;
  const InstructionClocks clocks = estimate_instruction(&memory_[address], static_cast<int>(size), spec_.cpu);
  if (!clocks.known && animating_)
    ++run_->unknown_forms;
  execution_ += clocks.execution;
  bus_ += (clocks.read_bytes + (cpu_spec_.word_bus ? 1u : 2u) * clocks.read_words) *
          cpu_spec_.clocks_per_bus_cycle;
  branch_taken_extra_ = clocks.taken_extra;
  branch_fall_through_ = address + size;
  if (cpu_spec_.word_bus) {
    const uint64_t first = address / 2;
    const uint64_t last = (address + size - 1) / 2;
    bus_ += (last - first + 1 - (first == last_fetched_word_ ? 1 : 0)) * cpu_spec_.clocks_per_bus_cycle;
    last_fetched_word_ = last;
  } else {
    bus_ += size * cpu_spec_.clocks_per_bus_cycle;
  }

  if (gush_entries_ != 0 && address >= gush_entries_ && address < gush_entries_ + 12 &&
      (address - gush_entries_) % 3 == 0) {
    const int entry = static_cast<int>((address - gush_entries_) / 3);
    const int page = static_cast<int>(reg(UC_X86_REG_DI) / kPageBytes);
    if (entry == 0) {
      run_->frames.push_back({seconds(now()), reg(UC_X86_REG_SI), page, 1});
    } else if (!run_->frames.empty()) {
      DrawnFrame& frame = run_->frames.back();
      if (frame.planes == entry && frame.page == page)
        ++frame.planes;
    }
    if (spec_.max_frames != 0 && entry == 0 && run_->frames.size() > spec_.max_frames) {
      run_->frames.pop_back();
      uc_emu_stop(engine_);
    }
  }
  if (next_key_ < spec_.keys.size())
    take_due_keys();
  if (seconds(now()) > spec_.max_seconds)
    uc_emu_stop(engine_);
}

void Machine::store(uint32_t address, int size) {
  const uint32_t bytes = static_cast<uint32_t>(size);  // the core gives a store its size in bytes
  const uint32_t cycles = cpu_spec_.word_bus ? (address + bytes - 1) / 2 - address / 2 + 1 : bytes;
  bus_ += cycles * cpu_spec_.clocks_per_bus_cycle;
  if (!animating_ || address >= kVideoEnd || address + bytes <= kVideoBegin)
    return;
  take_retraces();
  const int page = static_cast<int>((address - kVideoBegin) / kPageBytes);
  const int shown = static_cast<int>(shown_start_ / kPageBytes);
  const int waiting = start_waiting_ ? static_cast<int>(crtc_start_ / kPageBytes) : -1;
  if (page != shown && page != waiting)
    return;
  uint64_t& count = page == shown ? run_->stores_into_shown : run_->stores_into_waiting;
  if (run_->stores_into_shown + run_->stores_into_waiting == 0) {
    run_->first_bad_store =
        format_text("a store at A000:%04X at %.6f s, into page %d, %s", address - kVideoBegin, seconds(now()),
                    page, page == shown ? "on the screen" : "waiting to be shown");
  }
  ++count;
}

void Machine::take_retraces() {
  const uint64_t at = dots(now());
  while (next_retrace_ * kDotsPerRefresh + spec_.retrace_phase_dots <= at) {
    shown_start_ = crtc_start_;
    start_waiting_ = false;
    const uint64_t retrace_dots = next_retrace_ * kDotsPerRefresh + spec_.retrace_phase_dots;
    if (animating_)
      run_->refreshes.push_back(
          {static_cast<double>(retrace_dots) / kDotClockHz, static_cast<int>(shown_start_ / kPageBytes)});
    ++next_retrace_;
  }
}

uint16_t Machine::timer_count() const {
  const uint64_t elapsed = ticks(now()) - timer_loaded_;
  if (timer_mode_ == 3) {
    // Counts down by two, through the period twice.
    const uint64_t half = timer_reload_ / 2;
    return static_cast<uint16_t>(timer_reload_ - 2 * (elapsed % half));
  }
  return static_cast<uint16_t>(timer_reload_ - elapsed % timer_reload_);
}

uint32_t Machine::port_in(uint16_t port, int size) {
  level();
  bus_ += (cpu_spec_.word_bus || size == 1 ? 1 : 2) * cpu_spec_.clocks_per_bus_cycle;
  take_retraces();
  switch (port) {
    case 0x3DA: {
      const uint64_t into = (dots(now()) + kDotsPerRefresh - spec_.retrace_phase_dots) % kDotsPerRefresh;
      return into < kRetraceDots ? kInRetrace | kDisplayInactive : 0;
    }
    case 0x40: {
      const uint16_t count = timer_latched_ ? timer_latch_ : timer_count();
      const int byte = timer_read_byte_;
      timer_read_byte_ ^= 1;
      if (byte == 1)
        timer_latched_ = false;
      return byte == 0 ? count & 0xFF : count >> 8;
    }
    default: return 0xFF;
  }
}

void Machine::port_out(uint16_t port, int size, uint32_t value) {
  level();
  bus_ += (cpu_spec_.word_bus || size == 1 ? 1 : 2) * cpu_spec_.clocks_per_bus_cycle;
  take_retraces();
  port_byte_out(port, static_cast<uint8_t>(value));
  if (size == 2)
    port_byte_out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::port_byte_out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3D4: crtc_index_ = value; break;
    case 0x3D5:
      if (crtc_index_ == kCrtcStartHigh || crtc_index_ == kCrtcStartLow) {
        const uint16_t start = crtc_index_ == kCrtcStartHigh
                                   ? static_cast<uint16_t>((crtc_start_ & 0x00FF) | value << 8)
                                   : static_cast<uint16_t>((crtc_start_ & 0xFF00) | value);
        if (animating_ && start != shown_start_) {
          ++run_->handed_over;
          if (start_waiting_ && start != crtc_start_)
            ++run_->pages_never_shown;
        }
        crtc_start_ = start;
        start_waiting_ = crtc_start_ != shown_start_;
      }
      break;
    case 0x43:
      if ((value & 0xC0) == 0) {
        if ((value & 0x30) == 0) {
          timer_latch_ = timer_count();
          timer_latched_ = true;
          timer_read_byte_ = 0;
        } else {
          timer_mode_ = (value >> 1) & 7;
          timer_write_byte_ = 0;
          timer_read_byte_ = 0;
          if (timer_mode_ == 2)
            animating_ = true;
        }
      }
      break;
    case 0x40:
      if (timer_write_byte_ == 0) {
        timer_new_reload_ = value;
        timer_write_byte_ = 1;
      } else {
        timer_new_reload_ = static_cast<uint16_t>(timer_new_reload_ | value << 8);
        timer_reload_ = timer_new_reload_ == 0 ? 0x10000 : timer_new_reload_;
        timer_loaded_ = ticks(now());
        timer_write_byte_ = 0;
      }
      break;
    default: break;  // the sequencer, graphics controller and DAC
  }
}

void Machine::take_due_keys() {
  while (next_key_ < spec_.keys.size() && seconds(now()) >= spec_.keys[next_key_].at_seconds) {
    if (!push_key(spec_.keys[next_key_].key)) {
      stop("the keyboard buffer is full");
      return;
    }
    ++next_key_;
  }
}

bool Machine::push_key(uint16_t key) {
  const uint16_t tail = word_at(kBiosData + kKeyTail);
  uint16_t after = static_cast<uint16_t>(tail + 2);
  if (after == kKeyBufferEnd)
    after = kKeyBufferBegin;
  if (after == word_at(kBiosData + kKeyHead))
    return false;
  set_word_at(kBiosData + tail, key);
  set_word_at(kBiosData + kKeyTail, after);
  return true;
}

void Machine::interrupt(uint32_t number) {
  level();
  const uint16_t ax = reg(UC_X86_REG_AX);
  switch (number) {
    case 0x10:
      if ((ax >> 8) == 0x00) {
        run_->video_mode = ax & 0x7F;
        crtc_start_ = shown_start_ = 0;
        start_waiting_ = false;
      }
      break;
    case 0x16: bios_keyboard(ax); break;
    case 0x21: dos(ax); break;
    default: stop("an interrupt the machine does not offer: " + std::to_string(number)); break;
  }
}

void Machine::bios_keyboard(uint16_t ax) {
  const uint8_t function = static_cast<uint8_t>(ax >> 8);
  if (function != 0x00 && function != 0x01 && function != 0x10 && function != 0x11) {
    stop("a keyboard function the machine does not offer");
    return;
  }
  const bool read = function == 0x00 || function == 0x10;
  uint16_t head = word_at(kBiosData + kKeyHead);
  if (head == word_at(kBiosData + kKeyTail)) {
    if (!read) {
      set_reg(UC_X86_REG_EFLAGS, reg(UC_X86_REG_EFLAGS) | kZeroFlag);
      return;
    }
    // The BIOS waits for the next key: the time passes until it comes.
    if (next_key_ >= spec_.keys.size()) {
      stop("waits for a key that never comes");
      return;
    }
    const uint64_t due = static_cast<uint64_t>(spec_.keys[next_key_].at_seconds * cpu_spec_.clock_hz) + 1;
    if (due > time_)
      time_ = due;
    take_due_keys();
    take_retraces();
    head = word_at(kBiosData + kKeyHead);
  }
  set_reg(UC_X86_REG_AX, word_at(kBiosData + head));
  if (read) {
    uint16_t after = static_cast<uint16_t>(head + 2);
    if (after == kKeyBufferEnd)
      after = kKeyBufferBegin;
    set_word_at(kBiosData + kKeyHead, after);
  } else {
    set_reg(UC_X86_REG_EFLAGS, static_cast<uint16_t>(reg(UC_X86_REG_EFLAGS) & ~kZeroFlag));
  }
}

void Machine::dos(uint16_t ax) {
  const uint8_t function = static_cast<uint8_t>(ax >> 8);
  const uint32_t at = linear_address(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
  switch (function) {
    case 0x09: {
      for (uint32_t a = at; a < kCoreMemorySize && memory_[a] != '$'; ++a)
        run_->printed += static_cast<char>(memory_[a]);
      break;
    }
    case 0x3D: {
      std::string name;
      for (uint32_t a = at; a < kCoreMemorySize && memory_[a] != 0; ++a)
        name += static_cast<char>(memory_[a]);
      const auto file = spec_.files.find(name);
      if (file == spec_.files.end()) {
        set_reg(UC_X86_REG_AX, 2);  // file not found
        set_carry(true);
        break;
      }
      open_files_[next_handle_] = {&file->second, 0, name == "GUSH.DAT"};
      set_reg(UC_X86_REG_AX, next_handle_++);
      set_carry(false);
      break;
    }
    case 0x3E:
      if (open_files_.erase(reg(UC_X86_REG_BX)) == 0) {
        set_reg(UC_X86_REG_AX, 6);  // invalid handle
        set_carry(true);
      } else {
        set_carry(false);
      }
      break;
    case 0x3F: {
      const auto file = open_files_.find(reg(UC_X86_REG_BX));
      if (file == open_files_.end()) {
        set_reg(UC_X86_REG_AX, 6);
        set_carry(true);
        break;
      }
      OpenFile& open = file->second;
      const size_t left = open.data->size() - open.position;
      const size_t count = std::min<size_t>({left, reg(UC_X86_REG_CX), kCoreMemorySize - at});
      if (count > 0)
        std::memcpy(&memory_[at], open.data->data() + open.position, count);
      if (open.gush && open.position == 0 && count > 0)
        gush_entries_ = at + 1;
      open.position += count;
      set_reg(UC_X86_REG_AX, static_cast<uint16_t>(count));
      set_carry(false);
      break;
    }
    case 0x48: {
      const uint16_t paragraphs = reg(UC_X86_REG_BX);
      if (static_cast<uint32_t>(next_segment_) + paragraphs > kVideoSegment) {
        set_reg(UC_X86_REG_AX, 8);  // not enough memory
        set_reg(UC_X86_REG_BX, static_cast<uint16_t>(kVideoSegment - next_segment_));
        set_carry(true);
        break;
      }
      set_reg(UC_X86_REG_AX, next_segment_);
      next_segment_ = static_cast<uint16_t>(next_segment_ + paragraphs);
      set_carry(false);
      break;
    }
    case 0x4A: set_carry(reg(UC_X86_REG_BX) > kFirstFreeSegment - kProgramSegment); break;
    case 0x4C:
      run_->exited = true;
      run_->exit_code = ax & 0xFF;
      uc_emu_stop(engine_);
      break;
    default: stop("a DOS function the machine does not offer: " + std::to_string(function)); break;
  }
}

}  // namespace

DisplayRun run_display(const DisplayRunSpec& request) {
  DisplayRun run;
  Machine machine(request, &run);
  machine.run();
  return run;
}
