/*
 * Renders a finished design run's workshop files: a dimensioned drawing sheet as SVG, converted to
 * PDF by a supervised rsvg-convert helper when the drawing's name ends in .pdf, and a table of the
 * faces' heights. renderWorkshopFiles is the entry point and appends one (option, bytes) pair per
 * requested file, the profile table before the drawing. Choices the user can correct (a scale the
 * part does not fit, a step giving too many rows, no converter) throw Refused naming the option.
 * Failures of the synthesis or the converter throw files::StopRun with an exit status.
 * checkWorkshopTools lets a caller refuse a PDF drawing before any work is done.
 */
#include "app/workshop_files.h"

#include "pipeline/design_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "app/helper_process.h"
#include "app/output_run.h"
#include "drawing/drawing_sheet.h"
#include "drawing/profile_table.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "pipeline/run_summary.h"
#include "text/numbers.h"

namespace app {
namespace {

// pdfOf's timeout message says "60 s"; it must be changed together with this value.
constexpr std::chrono::milliseconds PDF_TIME_LIMIT{60'000};

// Decimals of the drawing's lengths: a micrometre or finer in every unit.
int decimalsOf(const std::string& unit) {
  // Worked numbers: 4 decimals of a centimetre is 1 µm, 6 of a metre is 1 µm, 5 of an inch is
  // 0.254 µm; millimetres and any other unit get 3, that is 1 µm.
  if (unit == "cm") return 4;
  if (unit == "m") return 6;
  if (unit == "in") return 5;
  return 3;
}

// An empty unit counts as millimetres; otherwise the unit's metres are scaled by 1000.
double millimetresPerUnit(const std::string& unit) {
  return unit.empty() ? 1.0 : 1000.0 * pipeline::metresPerUnit(unit);
}

// Epsilon comes from the synthesised design's own request. Density and mass appear only when a
// density was given; the mass uses the part's volume converted to centimetres. The date goes
// through drawingDate, so SOURCE_DATE_EPOCH can fix it.
drawing::TitleBlock titleOf(const pipeline::DesignRequest& request, const pipeline::DesignRun& run) {
  drawing::TitleBlock t;
  t.name = request.part.name;
  t.project = request.part.project;
  t.material = request.part.material;
  t.epsilon = fmt::format("{:.6g}", run.design->request.epsilon);
  if (request.density) {
    t.density = fmt::format("{:.6g}", *request.density);
    t.mass = fmt::format("{:.6g}", lens::massGrams(pipeline::partVolumeOf(run), pipeline::centimetresPerUnit(request),
                                                   *request.density));
  }
  t.unit = request.unit;
  t.date = drawingDate();
  t.program = std::string("lensdesign ") + LENS_VERSION;
  return t;
}

std::string drawingOf(const pipeline::DesignRequest& request, const pipeline::DesignRun& run) {
  const lens::Design& design = *run.design;
  drawing::DrawingContent content;
  // The chordal tolerance is computed first because the fine profile is re-synthesised at that
  // tolerance.
  content.tolerance = pipeline::chordalToleranceOf(request, *run.dimensions);
  content.profile = lens::withRim(lens::fineProfile(design.request, content.tolerance), run.part);
  // An empty feed face means the re-synthesis failed; that is reported as an internal error, not a
  // refusal.
  if (content.profile.feedFace.empty()) {
    throw files::StopRun(files::EXIT_INTERNAL, "internal error: the faces cannot be re-synthesised for the drawing");
  }
  content.dimensions = *run.dimensions;
  // Unless only the lens is made, the outside diameter drawn is the rim's, twice the part's
  // outside radius.
  if (!request.rim.lensOnly()) content.dimensions.outsideDiameter = 2.0 * run.part.outsideRadius;
  if (run.part.flangeFace) content.flange = drawing::DrawnFlange{*request.rim.flange, *run.part.flangeFace};
  content.tolerances = pipeline::tolerancesOf(request, design);
  content.frequencyGHz = request.analysis.frequencyGHz.value_or(0.0);
  content.millimetresPerUnit = millimetresPerUnit(request.unit);
  content.decimals = decimalsOf(request.unit);
  content.title = titleOf(request, run);
  // The sheet name is dereferenced without a check, so it must already be a name sheetNamed knows.
  content.sheet = *drawing::sheetNamed(request.workshop.sheet);
  // The fitting scale is the default. A scale the user names replaces it but is refused if the
  // part does not fit at it, and the message quotes the fitting scale as the largest allowed.
  drawing::Scale scale = drawing::fittingScale(content);
  if (!request.workshop.scale.empty()) {
    scale = *drawing::readScale(request.workshop.scale);
    if (!drawing::fits(content, scale)) {
      throw Refused("--drawing-scale", "a scale at which the part fits the " + request.workshop.sheet +
                                           " sheet (at most " + drawing::scaleText(drawing::fittingScale(content)) +
                                           ") is expected, got '" + request.workshop.scale + "'");
    }
  }
  return drawing::drawingSvg(content, scale);
}

// The SVG sheet as PDF through rsvg-convert, reading the SVG on its input.
std::string pdfOf(const std::string& svg) {
  const std::string converter = pdfConverter();
  if (converter.empty()) throw Refused("--drawing", "rsvg-convert is needed for a PDF drawing and was not found");
  HelperProcess helper(converter, {PDF_TIME_LIMIT, true, files::MAX_OUTPUT_BYTES}, {"--format=pdf"});
  if (!helper.started()) throw files::StopRun(files::EXIT_INTERNAL, "rsvg-convert: " + helper.problem());
  // Closing the input after the SVG gives rsvg-convert its end of file, so it can finish; readRest
  // then collects all of its output.
  helper.send(svg);
  helper.closeInput();
  std::string pdf = helper.readRest();
  const auto ending = helper.finish();
  // A helper stopped by a signal without a zero exit stops the run with a status derived from that
  // signal, apart from ordinary conversion failures.
  if (ending.stopSignal != 0 && !ending.exitedWithZero) {
    throw files::StopRun(files::exitStatusAfterSignal(ending.stopSignal), files::stoppedWithoutChange(ending.stopSignal));
  }
  // Success needs both a zero exit and output that begins with the PDF header "%PDF". Otherwise
  // the reason is the time limit, or else the helper's ending, followed by its error line when it
  // has one.
  if (!ending.exitedWithZero || !pdf.starts_with("%PDF")) {
    const std::string why = ending.cut == HelperProcess::Cut::TimeLimit ? "did not finish within 60 s"
                            : ending.errorLine.empty()                 ? ending.how
                                                                       : ending.how + ": " + ending.errorLine;
    throw files::StopRun(files::EXIT_INTERNAL, "internal error: rsvg-convert " + why + " on the drawing");
  }
  return pdf;
}

std::string profileTableOf(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift) {
  const lens::LensRequest& lens = run.design->request;
  const auto rims = lens::rimRadiiOf(lens);
  const double widest = rims ? std::max(rims->feedFace, rims->radiationFace) : lens.radius;
  // The default step is a fiftieth of the widest rim radius, or of the lens radius when there are
  // no rims: a radius of 10 gives a step of 0.2.
  const double step = request.workshop.profileStep.value_or(widest / 50.0);
  // A row count of 0 is taken as the table being too long for MAX_PROFILE_ROWS.
  if (drawing::profileRows(lens, step) == 0) {
    throw Refused("--profile-step", fmt::format("a step giving at most {} rows to the rim radius {:.6g} is expected, "
                                                "got '{:.6g}'", drawing::MAX_PROFILE_ROWS, widest, step));
  }
  return drawing::profileTable(lens, step, shift);
}

}  // namespace

bool wantsPdf(const std::string& path) {
  // Example: "sheet.PDF" gives true; "pdf" is shorter than 4 characters and gives false; ".pdf"
  // alone gives true.
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == ".pdf";
}

std::string pdfConverter() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  // An unset or empty PATH gives an empty string. Empty entries such as "::" yield an empty path,
  // which is not absolute and so is skipped. The first executable match wins.
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::filesystem::path folder(std::string(folders.substr(0, colon)));
    // The view is advanced before the `continue` below, so a skipped folder still moves the loop
    // forward.
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    // A relative folder would run whatever lies in the current one.
    if (!folder.is_absolute()) continue;
    const auto candidate = folder / "rsvg-convert";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

void checkWorkshopTools(const pipeline::DesignRequest& request) {
  if (wantsPdf(request.workshop.drawing) && pdfConverter().empty()) {
    throw Refused("--drawing", "rsvg-convert is needed for a PDF drawing (Debian package librsvg2-bin); "
                               "or name an .svg file");
  }
}

std::string drawingDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const auto seconds = text::readWhole(epoch);
    // A value that is unreadable or negative is ignored and the current time is used; for example,
    // 0 gives 1970-01-01.
    if (seconds && *seconds >= 0) when = static_cast<std::time_t>(*seconds);
  }
  std::tm day{};
  // gmtime_r gives the UTC calendar day, so the date does not depend on the local time zone.
  gmtime_r(&when, &day);
  return fmt::format("{:04}-{:02}-{:02}", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

void renderWorkshopFiles(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift,
                         std::vector<std::pair<const char*, std::string>>& rendered) {
  const pipeline::WorkshopOutputs& w = request.workshop;
  // `rendered` is appended to, never cleared, so the caller's earlier entries stay in place.
  if (!w.profileTable.empty()) rendered.emplace_back("--profile-table", profileTableOf(request, run, shift));
  if (!w.drawing.empty()) {
    std::string sheet = drawingOf(request, run);
    rendered.emplace_back("--drawing", wantsPdf(w.drawing) ? pdfOf(sheet) : std::move(sheet));
  }
}

}  // namespace app
