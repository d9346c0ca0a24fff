/*
 * Writes a run's physical-optics results in three forms: lines for the text summary, objects
 * merged into the JSON document, and a CSV of the sampled pattern grids. The summary and JSON
 * writers report only when the scan ran and some feed is off the focus; otherwise they add
 * nothing. For each feed, an empty beam means its figures come from the aperture integral. Beam
 * and crossover indices follow the request's feed order and are printed counting from 1.
 */
#include "pipeline/scan_writers.h"

#include <cmath>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "physical_optics/po_far_field.h"
#include "radiation/far_field.h"

namespace pipeline {
namespace {

template <class... Values>
void scanLine(std::string& out, fmt::format_string<Values...> format, Values&&... values) {
  // fmt::format_string checks the format against the argument types at compile time.
  fmt::format_to(std::back_inserter(out), format, std::forward<Values>(values)...);
  out += '\n';
}

void scanFigure(std::string& out, const char* label, const std::optional<double>& value, int decimals, const char* unit) {
  if (value) {
    // The label is padded to 27 columns to line up with the summary's other figures, and
    // `decimals` fills the nested precision field; an absent figure prints "none".
    scanLine(out, "  {:<27}{:.{}f}{}", label, *value, decimals, unit);
  } else {
    scanLine(out, "  {:<27}none", label);
  }
}

nlohmann::ordered_json orNull(const std::optional<double>& value) {
  // A missing or non-finite value becomes JSON null, since JSON has no NaN or infinity.
  return value && std::isfinite(*value) ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

bool reportsModels(const DesignRequest& request, const DesignRun& run) {
  return run.scan.ran() && anyFeedOffFocus(request.analysis);
}

}  // namespace

std::string scanSummary(const DesignRequest& request, const DesignRun& run, std::size_t feed) {
  std::string out;
  // A feed index past the scan's beams prints nothing.
  if (!reportsModels(request, run) || feed >= run.scan.beams.size()) return out;
  const auto& beam = run.scan.beams[feed];
  if (!beam) {
    scanLine(out, "  Figures from:              the aperture integral (the feed is at the focus)");
    return out;
  }
  scanLine(out, "  Figures from:              physical optics (the feed is off the focus)");
  scanLine(out, "  Beam peak:                 theta {:.3f} deg, phi {:.3f} deg ({})", beam->peakThetaDeg, beam->peakPhiDeg,
       beam->offAxis ? "off the axis" : "on the axis");
  if (beam->deviationFactor) {
    scanLine(out, "  Beam deviation factor:     {:.3f} (feed at {:.3f} deg from the axis)", *beam->deviationFactor,
         beam->feedAngleDeg);
  }
  scanLine(out, "  Scan loss:                 {:.2f} dB (against the same feed at the focus)", beam->scanLossDb);
  // The cuts' figures, printed above when the cuts are asked for, come from this beam.
  const bool cutsShown = feed < run.patterns.feeds.size();
  // The beamwidths, first sidelobes and cross-polar peak are left out when cuts are printed,
  // because the pattern summary already gave them from this beam; the peak sidelobe and coma lobe
  // always print.
  if (!cutsShown) {
    scanFigure(out, "Beamwidth E through peak:", beam->hpbwEDeg, 3, " deg");
    scanFigure(out, "Beamwidth H through peak:", beam->hpbwHDeg, 3, " deg");
    scanFigure(out, "First sidelobe E (peak):", beam->firstSidelobeEDb, 2, " dB");
    scanFigure(out, "First sidelobe H (peak):", beam->firstSidelobeHDb, 2, " dB");
  }
  scanFigure(out, "Peak sidelobe:", beam->peakSidelobeDb, 2, " dB");
  scanFigure(out, "Coma lobe (axis side):", beam->comaLobeDb, 2, " dB");
  if (!cutsShown) scanFigure(out, "Cross-polar peak:", beam->crossPeakDb, 2, " dB");
  return out;
}

std::string crossoverSummary(const DesignRequest& request, const DesignRun& run) {
  std::string out;
  if (!reportsModels(request, run)) return out;
  for (const Crossover& c : run.scan.crossovers) {
    if (c.levelDb) {
      scanLine(out, "Crossover of beams {} and {}: {:.2f} dB (under the higher peak)", c.first + 1, c.second + 1, *c.levelDb);
    } else {
      scanLine(out, "Crossover of beams {} and {}: none (the beams do not cross between their peaks)", c.first + 1,
           c.second + 1);
    }
  }
  return out;
}

void addScan(nlohmann::ordered_json& document, const DesignRequest& request, const DesignRun& run) {
  using json = nlohmann::ordered_json;
  if (!reportsModels(request, run)) return;
  // When the document has no "feeds" key, operator[] creates a null there whose size is 0, so no
  // feed is touched; the loop also stops at the shorter of beams and feeds.
  auto& feeds = document["feeds"];
  for (std::size_t f = 0; f < run.scan.beams.size() && f < feeds.size(); ++f) {
    const auto& beam = run.scan.beams[f];
    feeds[f]["model"] = beam ? "physical optics" : "aperture integral";
    if (!beam) continue;
    feeds[f]["scan"] = {{"peak_theta_deg", beam->peakThetaDeg},
                        {"peak_phi_deg", beam->peakPhiDeg},
                        {"off_axis", beam->offAxis},
                        {"feed_angle_deg", beam->feedAngleDeg},
                        {"beam_deviation_factor", orNull(beam->deviationFactor)},
                        {"scan_loss_db", beam->scanLossDb},
                        {"hpbw_e_deg", orNull(beam->hpbwEDeg)},
                        {"hpbw_h_deg", orNull(beam->hpbwHDeg)},
                        {"first_sidelobe_e_db", orNull(beam->firstSidelobeEDb)},
                        {"first_sidelobe_h_db", orNull(beam->firstSidelobeHDb)},
                        {"peak_sidelobe_db", orNull(beam->peakSidelobeDb)},
                        {"coma_lobe_db", orNull(beam->comaLobeDb)},
                        {"cross_peak_db", orNull(beam->crossPeakDb)}};
  }
  json crossovers = json::array();
  for (const Crossover& c : run.scan.crossovers) {
    crossovers.push_back({{"feeds", {c.first + 1, c.second + 1}}, {"level_db", orNull(c.levelDb)}});
  }
  // The top-level key appears only when there is at least one adjacent pair, that is, two or more
  // scanned feeds.
  if (!crossovers.empty()) document["crossovers"] = std::move(crossovers);
}

std::string patternGridCsv(const ScanAnalysis& scan) {
  std::string out = "feed,theta_deg,phi_deg,co_dbi,cross_dbi\n";
  const auto level = [](physical_optics::Complex amplitude) {
    // Powers are floored at GAIN_FLOOR_DBI, so a null in the pattern prints a bounded level.
    return std::max(radiation::GAIN_FLOOR_DBI, physical_optics::toDbi(std::norm(amplitude)));
  };
  for (std::size_t f = 0; f < scan.grids.size(); ++f) {
    const auto& grid = scan.grids[f];
    // Rows run over theta and then over phi within each theta, for each feed in turn, matching
    // grid.at(i, j)'s indexing.
    for (std::size_t i = 0; i < grid.thetaDeg.size(); ++i) {
      for (std::size_t j = 0; j < grid.phiDeg.size(); ++j) {
        const auto& value = grid.at(i, j);
        fmt::format_to(std::back_inserter(out), "{},{:.6g},{:.6g},{:.4f},{:.4f}\n", f + 1, grid.thetaDeg[i],
                       grid.phiDeg[j], level(value.co), level(value.cross));
      }
    }
  }
  return out;
}

}  // namespace pipeline
