/*
 * Parses feed models from command-line text and CSV tables, and builds Feed values whose pattern
 * object gives the power (and, for tables, the phase) at any angle. readFeedText splits
 * MODEL:REST; a table name passes through unchanged, while BW,LEVEL goes through
 * readBeamAndLevel's range checks. readFeedTable checks the header, then each row in turn, and
 * stops at the first bad one. analyticFeed and cosHalfFeed derive an exponent and wrap a
 * closed-form pattern. tableFeed builds a TablePattern that computes its cubic slopes once, so
 * each later query only finds an interval and evaluates one Hermite cubic. Failures come back as
 * the string side of a variant, not as exceptions.
 */
#include "radiation/feed.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "lens/cos_half_feed.h"
#include "numeric/constants.h"
#include "text/csv.h"
#include "text/numbers.h"

namespace radiation {
namespace {

// Levels of a table: their powers, squared and summed, stay finite.
constexpr double MAX_TABLE_DB = 300.0;
// Phases of a table, unwrapped: a few hundred turns is more than any horn shows.
constexpr double MAX_PHASE_DEG = 100000.0;

// Turns a dB level into linear power: 0 dB gives 1 and -3 dB gives about 0.501.
double fromDb(double db) { return std::pow(10.0, db / 10.0); }

class CosHalfPattern final : public FeedPattern {
 public:
  explicit CosHalfPattern(double n) : n_(n) {}
  PlanePower power(double theta) const override {
    // The negated test returns zero power past pi and also for a NaN angle.
    if (!(theta <= std::numbers::pi)) return {};
    const double p = std::pow(std::cos(theta / 2.0), n_);
    return {p, p};
  }
  double reachRad() const override { return std::numbers::pi; }

 private:
  double n_;
};

class CosQPattern final : public FeedPattern {
 public:
  explicit CosQPattern(double q) : q_(q) {}
  PlanePower power(double theta) const override {
    // Nothing at or behind 90 degrees, which also keeps pow away from the negative cosines there.
    if (!(theta < std::numbers::pi / 2.0)) return {};
    const double p = std::pow(std::cos(theta), q_);
    return {p, p};
  }
  double reachRad() const override { return std::numbers::pi / 2.0; }

 private:
  double q_;
};

class GaussPattern final : public FeedPattern {
 public:
  // Stores dB per squared radian, so power(theta) is LEVEL*(theta/(BW/2))^2 dB. For example, BW 20
  // deg and LEVEL -10 dB give a half-width of 0.1745 rad and -328.3 dB/rad^2, so at 10 deg the
  // level is exactly -10 dB.
  GaussPattern(double beamwidthDeg, double levelDb)
      : dbPerRad2_(levelDb / std::pow(beamwidthDeg * numeric::DEGREE / 2.0, 2)) {}
  PlanePower power(double theta) const override {
    if (!(theta <= std::numbers::pi)) return {};
    const double p = fromDb(dbPerRad2_ * theta * theta);
    return {p, p};
  }
  double reachRad() const override { return std::numbers::pi; }

 private:
  double dbPerRad2_;
};

// Slopes of the monotone piecewise cubic (Fritsch and Carlson) through the
// points: no value between two rows leaves the range of those rows, so a
// measured null or shoulder is not turned into a spurious lobe. The first
// point is on the axis, where a pattern of revolution is even in theta.
std::vector<double> monotoneSlopes(const std::vector<double>& x, const std::vector<double>& y) {
  // Needs at least two points, or N - 1 wraps around; readFeedTable refuses tables with fewer
  // rows.
  const std::size_t N = x.size();
  std::vector<double> secant(N - 1), slope(N, 0.0);
  for (std::size_t i = 0; i + 1 < N; ++i) secant[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
  // No slope on the axis (slope[0] = 0): the pattern is even in theta there.
  slope[N - 1] = secant[N - 2];
  for (std::size_t i = 1; i + 1 < N; ++i) {
    // Where the secants change sign or one is flat, the slope stays 0, so the row is a flat
    // extremum and the curve cannot overshoot it. This also keeps the mean below from dividing by
    // zero.
    if (secant[i - 1] * secant[i] <= 0.0) continue;
    // Weighted harmonic mean of the neighbouring secants.
    const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
    const double w0 = 2.0 * h1 + h0, w1 = h1 + 2.0 * h0;
    // With equal spacing, w0 = w1 and this is the plain harmonic mean: secants 1 and 3 give a
    // slope of 1.5.
    slope[i] = (w0 + w1) / (w0 / secant[i - 1] + w1 / secant[i]);
  }
  return slope;
}

class TablePattern final : public FeedPattern {
 public:
  // Angles and phases are converted to radians before the slopes are computed, so hermite works in
  // the unit that power() and phase() receive.
  explicit TablePattern(const FeedTable& table) {
    for (double t : table.thetaDeg) theta_.push_back(t * numeric::DEGREE);
    e_ = table.ePlaneDb;
    h_ = table.hPlaneDb;
    eSlope_ = monotoneSlopes(theta_, e_);
    hSlope_ = monotoneSlopes(theta_, h_);
    for (double p : table.ePlanePhaseDeg) ePhase_.push_back(p * numeric::DEGREE);
    for (double p : table.hPlanePhaseDeg) hPhase_.push_back(p * numeric::DEGREE);
    // Phase slopes exist only when the table has phase columns, and readFeedTable fills both phase
    // columns or neither.
    if (hasPhase()) {
      ePhaseSlope_ = monotoneSlopes(theta_, ePhase_);
      hPhaseSlope_ = monotoneSlopes(theta_, hPhase_);
    }
  }
  PlanePower power(double theta) const override {
    // Outside [0, last angle] the feed radiates nothing, and a NaN angle fails the test as well.
    if (!(theta >= 0.0 && theta <= theta_.back())) return {};
    const std::size_t i = intervalOf(theta);
    return {fromDb(hermite(i, theta, e_, eSlope_)), fromDb(hermite(i, theta, h_, hSlope_))};
  }
  double reachRad() const override { return theta_.back(); }
  bool hasPhase() const override { return !ePhase_.empty(); }
  PlanePhase phase(double theta) const override {
    if (!hasPhase()) return {};
    // Phase clamps instead of zeroing: beyond the last row the end phase holds.
    const double t = std::clamp(theta, 0.0, theta_.back());
    const std::size_t i = intervalOf(t);
    return {hermite(i, t, ePhase_, ePhaseSlope_), hermite(i, t, hPhase_, hPhaseSlope_)};
  }

 private:
  // upper_bound finds the first row strictly above theta, and the interval starts one row before
  // it. With rows at 0, 10 and 20 deg, 10 deg gives interval 1. At 20 deg upper_bound returns end,
  // so the last interval is used at s = 1 rather than running past it.
  std::size_t intervalOf(double theta) const {
    const auto upper = std::upper_bound(theta_.begin(), theta_.end(), theta);
    return upper == theta_.end() ? theta_.size() - 2 : static_cast<std::size_t>(upper - theta_.begin()) - 1;
  }
  // Cubic Hermite on interval i with s in [0, 1]: at s = 0 it returns y[i] and at s = 1 it returns
  // y[i+1]. The slopes are scaled by the interval width h because they are per radian.
  double hermite(std::size_t i, double x, const std::vector<double>& y, const std::vector<double>& m) const {
    const double h = theta_[i + 1] - theta_[i], s = (x - theta_[i]) / h;
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * y[i] + (s3 - 2 * s2 + s) * h * m[i] + (-2 * s3 + 3 * s2) * y[i + 1] +
           (s3 - s2) * h * m[i + 1];
  }
  std::vector<double> theta_, e_, h_, eSlope_, hSlope_;
  std::vector<double> ePhase_, hPhase_, ePhaseSlope_, hPhaseSlope_;
};

// BW,LEVEL of the analytic models, or what was expected.
std::variant<FeedText, std::string> readBeamAndLevel(const std::string& model, const std::string& values) {
  // Splits at the first comma; without one the level stays empty and the text is refused.
  const auto comma = values.find(',');
  const auto beamwidth = text::readNumber(values.substr(0, comma));
  std::optional<double> level;
  if (comma != std::string::npos) level = text::readNumber(values.substr(comma + 1));
  const std::string form = model + ":BW,LEVEL";
  if (!beamwidth || !level) return form + " with two numbers is expected";
  if (model == "cos-half") {
    // cos-half has no sign rules of its own: any beamwidth below 360 is accepted whose
    // lens::feedExponent comes out finite.
    if (!(*beamwidth < 360.0) || !std::isfinite(lens::feedExponent(*beamwidth, *level))) return form + " with a beamwidth below 360 degrees is expected";
  } else {
    // Below 180 deg for cosq keeps BW/2 under 90 deg, so cos(BW/2) stays positive inside the log
    // in analyticFeed.
    const double limit = model == "cosq" ? 180.0 : 360.0;
    if (!(*beamwidth > 0.0 && *beamwidth < limit)) {
      return form + " with a beamwidth above 0 and below " + std::to_string(static_cast<int>(limit)) +
             " degrees is expected";
    }
    // A negative level makes the gauss pattern fall away from the axis, and makes cosq's q
    // positive, since its log10 cos(BW/2) is negative.
    if (!(*level < 0.0)) return form + " with a level below 0 dB is expected";
  }
  return FeedText{model, *beamwidth, *level, ""};
}

}  // namespace

std::variant<FeedText, std::string> readFeedText(const std::string& text) {
  // The model is the text before the first colon. For a table, everything after that colon,
  // further colons included, is the file name.
  const auto colon = text.find(':');
  const std::string model = text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (colon == std::string::npos || (model != "cos-half" && model != "cosq" && model != "gauss" && model != "table")) {
    return std::string("a feed model cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL or table:FILE.csv is expected");
  }
  if (model == "table") {
    if (rest.empty()) return std::string("table:FILE.csv with a file name is expected");
    return FeedText{model, 0.0, 0.0, rest};
  }
  return readBeamAndLevel(model, rest);
}

std::variant<FeedTable, std::string> readFeedTable(const std::string& text, const std::string& fileName) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  // Captures line by reference, so each refusal quotes the line being read. lineNumber counts
  // blank lines too, so the number matches the file.
  const auto refusal = [&](const std::string& expected) {
    return fileName + " line " + std::to_string(lineNumber) + ": " + expected + ", got '" + text::trimmed(line) + "'";
  };
  FeedTable table;
  bool header = false, phases = false;
  const std::vector<std::string> levels{"theta_deg", "e_plane_db", "h_plane_db"};
  std::vector<std::string> withPhases = levels;
  withPhases.insert(withPhases.end(), {"e_plane_phase_deg", "h_plane_phase_deg"});
  while (std::getline(in, line)) {
    ++lineNumber;
    if (text::trimmed(line).empty()) continue;
    const std::vector<std::string> fields = text::splitCsv(line);
    if (!header) {
      // The first non-blank line must match a header field for field; its length then fixes the
      // column count of every row.
      if (fields != levels && fields != withPhases) {
        return refusal("the header theta_deg,e_plane_db,h_plane_db (then optionally e_plane_phase_deg,"
                       "h_plane_phase_deg) is expected");
      }
      header = true;
      phases = fields == withPhases;
      continue;
    }
    const std::size_t columns = phases ? 5 : 3;
    const bool complete = fields.size() == columns;
    const auto theta = complete ? text::readNumber(fields[0]) : std::nullopt;
    const auto e = complete ? text::readNumber(fields[1]) : std::nullopt;
    const auto h = complete ? text::readNumber(fields[2]) : std::nullopt;
    if (!theta || !e || !h) {
      return refusal(phases ? "five numbers theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg are expected"
                            : "three numbers theta_deg,e_plane_db,h_plane_db are expected");
    }
    if (phases) {
      const auto ePhase = text::readNumber(fields[3]), hPhase = text::readNumber(fields[4]);
      // Phases are range-checked before the angle rules; any failure returns at once, so the
      // columns never end up with different lengths in a returned table.
      if (!ePhase || !hPhase || !(std::fabs(*ePhase) <= MAX_PHASE_DEG && std::fabs(*hPhase) <= MAX_PHASE_DEG)) {
        return refusal("phases e_plane_phase_deg,h_plane_phase_deg from -100000 to 100000 degrees are expected");
      }
      table.ePlanePhaseDeg.push_back(*ePhase);
      table.hPlanePhaseDeg.push_back(*hPhase);
    }
    // The table must start on the axis, where TablePattern takes the pattern as even in theta.
    if (table.thetaDeg.empty() && *theta != 0.0) return refusal("a first angle of 0 degrees is expected");
    // Strictly rising angles keep every interval width in hermite above zero.
    if (!table.thetaDeg.empty() && !(*theta > table.thetaDeg.back())) return refusal("an angle above the one before is expected");
    if (*theta > 180.0) return refusal("an angle of at most 180 degrees is expected");
    if (!(std::fabs(*e) <= MAX_TABLE_DB && std::fabs(*h) <= MAX_TABLE_DB)) {
      return refusal("levels from -300 to 300 dB are expected");
    }
    table.thetaDeg.push_back(*theta);
    table.ePlaneDb.push_back(*e);
    table.hPlaneDb.push_back(*h);
  }
  // An empty file, or one with only blank lines, never reaches a header.
  if (!header) return fileName + ": the header theta_deg,e_plane_db,h_plane_db and at least two rows are expected";
  // One row alone gives no interval to interpolate over.
  if (table.thetaDeg.size() < 2) return fileName + ": at least two rows are expected";
  return table;
}

Feed cosHalfFeed(double beamwidthDeg, double levelDb) {
  Feed feed{"cos-half", beamwidthDeg, levelDb, 0.0, "", nullptr};
  // The exponent is kept on the Feed and handed to the pattern, so both hold the same n.
  feed.exponent = lens::feedExponent(beamwidthDeg, levelDb);
  feed.pattern = std::make_shared<CosHalfPattern>(feed.exponent);
  return feed;
}

Feed analyticFeed(const FeedText& text) {
  if (text.model == "cos-half") return cosHalfFeed(text.beamwidthDeg, text.levelDb);
  Feed feed{text.model, text.beamwidthDeg, text.levelDb, 0.0, "", nullptr};
  if (text.model == "cosq") {
    // q = LEVEL / (10 log10 cos(BW/2)): BW 60 and LEVEL -3 give log10 cos 30 deg = -0.0625 and so
    // q = 4.80. Gauss leaves the exponent at 0.
    feed.exponent = text.levelDb / (10.0 * std::log10(std::cos(text.beamwidthDeg * numeric::DEGREE / 2.0)));
    feed.pattern = std::make_shared<CosQPattern>(feed.exponent);
  } else {
    feed.pattern = std::make_shared<GaussPattern>(text.beamwidthDeg, text.levelDb);
  }
  return feed;
}

Feed tableFeed(FeedTable table, const std::string& fileName) {
  Feed feed{"table", 0.0, 0.0, 0.0, fileName, nullptr};
  // The pattern copies from the table before the table is moved into the shared pointer; swapping
  // these two lines would build the pattern from a moved-from table.
  feed.pattern = std::make_shared<TablePattern>(table);
  feed.table = std::make_shared<const FeedTable>(std::move(table));
  return feed;
}

}  // namespace radiation
