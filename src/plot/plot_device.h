// The plot device: opens HPGL plot files on channel 13 and writes the command
// stream. Callers draw in inches; only this object turns positions into
// plotter units and writes plot records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/channels.h"

namespace plot {

// The shared plot state every graph routine reads and writes.
struct PLOTIF {
  float XFRM0 = 0.0f;  // graph frame edges, inches
  float YFRM0 = 0.0f;
  float XFRM1 = 0.0f;
  float YFRM1 = 0.0f;
  float CHWID = 0.0f;  // character size used to place labels, inches
  float CHHGT = 0.0f;
  float XDAT0 = 0.0f;  // data values at the frame's left and bottom edges
  float YDAT0 = 0.0f;
  float XSCAL = 0.0f;  // inches per data unit
  float YSCAL = 0.0f;
  float PINCR = 0.0f;  // step of patterned lines, inches; 0 = one step per move
  int32_t IPUNIT = 0;  // 13 once a plot file has been opened
};

class PlotDevice {
 public:
  explicit PlotDevice(records::Channels& channels) : channels_(channels) {}

  PLOTIF plotif;

  // Drawing level, in inches.
  void PINITF(int32_t device, const std::string& name);
  void PPEN(int32_t pen);
  void MOVEAP(int32_t penCode, float x, float y);
  void LTSIZE(float width, float height);
  // Patterned line (pen code -1 moves with the pen up and restarts the pattern).
  // A pattern number below 1 draws solid.
  void MOVEPP(int32_t penCode, float x, float y, int32_t pattern);

  // Command level, in thousandths of an inch.
  void SPLOT(int32_t command, int32_t a, int32_t b, int32_t c, int32_t d);

  // Label records, written only while a plot file is open.
  void textLabel(std::string_view text);    // "LB" + text, then the free-form label end
  void numberLabel(std::string_view words);  // "LB" + the two-character words, free-form end
  void traceLabel(std::string_view text);    // "DI1.,0.;LB" + text, then the plain label end
  void direction(bool upward);               // free-form "DI0.,1." or "DI1.,0."

  // True while channel 13 holds an open plot file.
  bool isOpen() const { return channels_.isOpen(records::PLOT_FILE); }
  // Closes channel 13, keeping the file; the stream still names channel 13.
  // Until the next PINITF, drawing is not written and one console line says so.
  void closeFile() { channels_.close(records::PLOT_FILE); }

 private:
  void write(std::string_view record);

  records::Channels& channels_;
  // Stream state of the command level.
  int32_t channel_ = 0;
  int32_t p1x_ = 0;
  int32_t p1y_ = 0;
  float sx_ = 0.0f;
  float sy_ = 0.0f;
  bool openedBefore_ = false;
  bool closedNoticeGiven_ = false;  // drawing on a closed file was reported
  // Dash-pattern position shared by every patterned line.
  float patternX_ = 0.0f;
  float patternY_ = 0.0f;
  int32_t step_ = 0;
};

}  // namespace plot
