// The HPGL plot device: the plotter that writes HPGL plot files on channel 13.
// Positions arrive in inches; only this object turns them into plotter units
// and writes plot records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/plotter.h"
#include "records/channels.h"

namespace plot {

class PlotDevice final : public Plotter {
 public:
  explicit PlotDevice(records::Channels& channels) : channels_(channels) {}

  // Opens a page on a device: 2 (and any other number) is an HPGL file; device
  // 1, the screen, is refused aloud and stops the run.
  void PINITF(int32_t device, std::string_view name);

  // True while channel 13 holds an open plot file. The main loop closes the
  // channel itself at the end of the run.
  bool isOpen() const override { return channels_.isOpen(records::PLOT_FILE); }

  // Command level, in thousandths of an inch: -3 initialises the stream with
  // the scaling points (a, b) and (c, d); 1 with b = 0 selects pen c, with
  // b = 1 moves with pen code a (-1 up, 1 down) to (c, d).
  void SPLOT(int32_t command, int32_t a, int32_t b, int32_t c, int32_t d);

 private:
  void beginPage(std::string_view name) override;
  // Closes channel 13, keeping the file; the stream still names channel 13.
  // Until the next page, drawing is not written and one console line says so.
  void endPage() override { channels_.close(records::PLOT_FILE); }
  void selectPen(int32_t pen) override;
  void moveTo(bool penDown, float x, float y) override;
  void setCharacterSize(CharacterSize size) override;
  void setTextDirection(bool upward) override;           // free-form "DI0.,1." or "DI1.,0."
  void drawLabel(std::string_view text) override;        // "LB" + text, free-form label end
  void drawLegendLabel(std::string_view text) override;  // "DI1.,0.;LB" + text, plain end

  // One plot record from its parts (text and fields), when the plot file can take it.
  template <class... Parts>
  void write(const Parts&... parts) {
    if (writable()) channels_.write(channel_, parts...);
  }
  // True when a plot file is open on the stream's channel; the first record
  // refused after the file was closed is reported on the console.
  bool writable();

  records::Channels& channels_;
  // Stream state of the command level.
  int32_t channel_ = 0;
  int32_t p1x_ = 0;
  int32_t p1y_ = 0;
  float sx_ = 0.0f;
  float sy_ = 0.0f;
  bool closedNoticeGiven_ = false;  // drawing on a closed file was reported
};

}  // namespace plot
