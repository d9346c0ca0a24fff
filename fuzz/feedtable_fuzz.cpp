// A feed table from any text, read and, where it reads, analysed on a small
// lens at 30 GHz: a table is refused with one line, or every figure of its
// budget is a number (the aperture taper may be infinite: the illumination
// may reach 0 inside the rim).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "radiation/analysis.h"
#include "radiation/feed.h"

namespace {

void expectNumber(double figure) {
  if (!std::isfinite(figure)) std::abort();
}

void expectFiniteBudget(const radiation::FeedAnalysis& feed) {
  const radiation::BudgetDb& b = feed.budgetDb;
  for (double figure : {b.taper, b.spillover, b.reflection, b.dielectric, b.total, feed.illuminationTaperDb,
                        feed.illuminationEfficiencyDb, *feed.directivityDbi, *feed.gainDbi}) {
    expectNumber(figure);
  }
  if (std::isnan(feed.apertureTaperDb)) std::abort();
  for (double a : feed.field.amplitudeE) expectNumber(a);
  for (double a : feed.field.amplitudeH) expectNumber(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto table = radiation::readFeedTable(text, "feed.csv");
  if (const auto* refusal = std::get_if<std::string>(&table)) {
    if (refusal->empty() || refusal->find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const lens::LensRequest lens{lens::Side::Inner, lens::Surface::Flat, 2.56, 10.0, 10.0, 1.0, 0.0};
  radiation::AnalysisRequest request;
  request.feeds.push_back(radiation::tableFeed(std::get<radiation::FeedTable>(std::move(table)), "feed.csv"));
  request.frequencyGHz = 30.0;
  request.metresPerUnit = 1e-3;
  request.lossTangent = 0.001;
  const radiation::Analysis analysis = radiation::analyse(lens, request);
  if (!analysis.ok()) return 0;
  if (analysis.feeds.size() != 1) std::abort();
  expectFiniteBudget(analysis.feeds[0]);
  return 0;
}
