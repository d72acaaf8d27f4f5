/*
 * Turns the cost model's numbers for one gush into text. The gush's radius gives one DI0, which
 * cost_plane takes for each plane on each processor; estimate_frame and display_work then supply
 * the totals printed under the planes. Nothing is kept between calls: one local string grows
 * machine by machine, in the order of Cpu's values.
 */
#include "planetview/cycles.h"

#include "gush/runner.h"
#include "planetview/account_text.h"

std::string describe_cycles(const Gush& gush) {
  std::string text;
  uint16_t di0 = centred_box_offset(gush.radius);
  append_text(&text, "cycles: DI0 = %u, the display's box; no wait states; a %.3f Hz refresh\n", di0,
              refresh_hz());
  for (int c = 0; c < kCpuCount; ++c) {
    // The cast needs Cpu's values to run from 0 to kCpuCount - 1 without gaps.
    Cpu cpu = static_cast<Cpu>(c);
    const CpuSpec& machine = cpu_spec(cpu);
    append_text(&text, "%s at %.2f MHz:\n", machine.name, machine.clock_hz / 1e6);
    for (int plane = 0; plane < kGushPlanes; ++plane) {
      Clocks clocks = cost_plane(gush, plane, cpu, di0);
      // Clocks divided by clock_hz are seconds, so the factor 1000.0 gives milliseconds: 448
      // clocks at 4.77 MHz print as 0.094 ms.
      append_text(&text, "  plane %d: %u execution, %u bus: %u clocks, %.3f ms\n", plane, clocks.execution,
                  clocks.bus, clocks.cost(), 1000.0 * clocks.cost() / machine.clock_hz);
    }
    FrameEstimate estimate = estimate_frame(gush, cpu);
    Clocks display = display_work(cpu);
    append_text(&text, "  gush: %u clocks, %.3f ms, %.1f frames a second\n", estimate.gush_clocks,
                1000.0 * estimate.gush_clocks / machine.clock_hz,
                static_cast<double>(machine.clock_hz) / estimate.gush_clocks);
    append_text(&text, "  display's own work: %u execution, %u bus: %u clocks (four far calls of %u)\n",
                display.execution, display.bus, display.cost(), far_call_clocks(cpu));
    append_text(&text, "  frame: %u clocks, %.3f ms, %.1f frames a second\n", estimate.frame_clocks,
                estimate.frame_ms, estimate.free_fps);
    append_text(&text,
                "  shown: %.1f frames a second; %.1f when each frame waits for the retrace"
                " (%u refresh%s a frame)\n",
                estimate.shown_fps, estimate.waited_fps, estimate.waited_refreshes,
                estimate.waited_refreshes == 1 ? "" : "es");
  }
  return text;
}
