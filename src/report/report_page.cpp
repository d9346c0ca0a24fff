/*
 * Builds whole HTML report pages as strings: designPage for one design, and sweepPage for a sweep
 * and its best point. Each page is pageHead, then sections appended in a fixed order to one output
 * string by small writer functions, then pageFoot. Text taken from the report goes through
 * text::escapeXml, and each shown number carries a data-key attribute with its figure's key.
 * Charts come from the chart module as SVG documents and are inlined from their `<svg` element on.
 * Links to the run's written files are made relative and percent-encoded by fileLink.
 */
#include "report/report_page.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "report/report_charts.h"
#include "text/escape.h"

namespace report {
namespace {

// What the page may load: its own inline styles and data images, nothing
// else; no script, no fetch, no frame, no form.
constexpr const char* CONTENT_POLICY =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'none'";

// The page's styles: one column that fits a 1280 px screen and the printable
// width of A4 and letter paper alike (the @page margins leave 180 mm of A4's
// 210 mm); figures scale to the column and are never split across pages.
constexpr const char* STYLE = R"(
  :root { color: #222; background: #fff; }
  body { font-family: sans-serif; font-size: 15px; line-height: 1.4; margin: 0 auto; padding: 16px 24px;
         max-width: 1000px; }
  h1 { font-size: 1.6em; margin: 0.2em 0; }
  h2 { font-size: 1.25em; border-bottom: 1px solid #bbb; margin: 1.4em 0 0.5em; }
  h3 { font-size: 1.05em; margin: 1em 0 0.4em; }
  code { font-family: monospace; font-size: 0.92em; overflow-wrap: anywhere; }
  .command { background: #f3f5f7; padding: 6px 10px; border-radius: 4px; }
  table { border-collapse: collapse; margin: 0.4em 0 1em; }
  th, td { text-align: left; padding: 2px 12px 2px 0; border-bottom: 1px solid #e3e3e3; vertical-align: top; }
  td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
  table.part th { font-weight: normal; color: #555; }
  .columns { display: flex; flex-wrap: wrap; gap: 0 40px; align-items: flex-start; }
  .charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(420px, 1fr)); gap: 0 24px; }
  figure { margin: 0.6em 0 1.2em; break-inside: avoid; page-break-inside: avoid; }
  figure svg { display: block; width: 100%; height: auto; max-width: 100%; }
  figure.drawing svg { width: auto; }
  figure.chart { max-width: 860px; }
  figcaption { font-size: 0.9em; color: #555; margin-top: 0.3em; }
  .missing { color: #777; font-style: italic; }
  .rows { max-width: 100%; overflow-x: auto; }
  table.sweep { font-size: 0.85em; }
  table.sweep th { overflow-wrap: anywhere; }
  tr.best td { background: #fff3c4; font-weight: bold; }
  .notes li { color: #8a4b00; }
  footer { margin-top: 2em; font-size: 0.85em; color: #777; }
  @page { size: A4; margin: 12mm; }
  @media print {
    body { font-size: 8.5pt; line-height: 1.25; max-width: none; padding: 0; }
    h1 { font-size: 1.5em; }
    h2 { font-size: 1.15em; margin: 0.6em 0 0.3em; break-after: avoid; page-break-after: avoid; }
    h3 { margin: 0.4em 0 0.2em; }
    table { margin: 0.2em 0 0.4em; }
    th, td { padding: 0 8px 0 0; }
    figure { margin: 0.2em 0 0.4em; }
    figcaption { display: none; }
    .charts { grid-template-columns: 1fr 1fr; gap: 0 12px; }
    .performance { break-before: page; page-break-before: always; }
    figure.chart.budget { display: none; }
    #request table.options { display: none; }
    .command { padding: 2px 6px; }
    footer { margin-top: 0.5em; }
    a { color: inherit; text-decoration: none; }
  }
)";

// Fixed-point text with the figure's own decimals: fixed(12.345, 1) gives "12.3".
std::string fixed(double value, int decimals) {
  return fmt::format("{:.{}f}", value, decimals);
}

// Three columns per figure; the value cell carries the figure's key, and each figure keeps its own
// number of decimals.
void figureRows(std::string& out, const std::vector<Figure>& figures) {
  out += "<table>\n<tr><th>Quantity</th><th>Value</th><th>Unit</th></tr>\n";
  for (const Figure& f : figures) {
    out += "<tr><td>" + text::escapeXml(f.label) + "</td><td class=\"number\" data-key=\"" + text::escapeXml(f.key) +
           "\">" + fixed(f.value, f.decimals) + "</td><td>" + text::escapeXml(f.unit) + "</td></tr>\n";
  }
  out += "</table>\n";
}

// The header text is inserted unescaped, so callers pass literals; the options class lets the
// print style hide the request's table.
void optionRows(std::string& out, const std::vector<Option>& options, const char* valueHeader) {
  out += std::string("<table class=\"options\">\n<tr><th>Option</th><th>") + valueHeader + "</th></tr>\n";
  for (const Option& o : options) {
    out += "<tr><td><code>" + text::escapeXml(o.name) + "</code></td><td><code>" + text::escapeXml(o.value) +
           "</code></td></tr>\n";
  }
  out += "</table>\n";
}

// The command as typed and its options; beside them, the dimensions, where given.
void requestSection(std::string& out, const std::string& command, const std::vector<Option>& request,
                    const std::vector<Figure>* dimensions) {
  out += "<section id=\"request\">\n<h2>Request</h2>\n";
  // An empty command leaves out the command line and shows the options alone.
  if (!command.empty()) out += "<p class=\"command\"><code>" + text::escapeXml(command) + "</code></p>\n";
  // The flex columns put the options and the dimensions side by side, wrapping under each other
  // when the page is narrow.
  out += "<div class=\"columns\">\n";
  optionRows(out, request, "As given");
  if (dimensions) {
    out += "<div>\n<h3>Dimensions</h3>\n";
    figureRows(out, *dimensions);
    out += "</div>\n";
  }
  out += "</div>\n</section>\n";
}

void drawingFigure(std::string& out, const DesignReport& r) {
  // The drawing class gives its SVG its own width instead of the column's, so the drawing keeps
  // the size at which the scale written on it holds.
  out += "<figure class=\"drawing\">\n";
  out += inlineSvg(r.sectionSvg);
  out += "<figcaption>The lens's meridian section with the feed and some of its rays (through the samples of the "
         "table); lengths in " +
         text::escapeXml(r.unit.empty() ? std::string("the design's unit") : r.unit) +
         ". Printed at full size it is drawn at the scale written on it.</figcaption>\n";
  out += "</figure>\n";
}

void drawingSection(std::string& out, const DesignReport& r) {
  // Without a section drawing nothing is written, not even the heading.
  if (r.sectionSvg.empty()) return;
  out += "<section id=\"drawing\">\n<h2>Section</h2>\n";
  drawingFigure(out, r);
  out += "</section>\n";
}

// One cell of a figure, keyed, or a dash where there is none.
std::string figureCell(const Figure* f) {
  // A missing figure shows a dash in grey italic (the missing class), so a feed without that
  // figure still keeps its column.
  if (!f) return "<td class=\"missing\">\u2014</td>";
  // The key sits on a span, not on the cell, so the unit can follow the number in the same cell
  // without being part of the keyed value.
  return "<td class=\"number\"><span data-key=\"" + text::escapeXml(f->key) + "\">" + fixed(f->value, f->decimals) +
         "</span>" + (f->unit.empty() ? std::string() : " " + text::escapeXml(f->unit)) + "</td>";
}

// Per feed, its directivity and gain and then its pattern figures, a column a feed.
void feedResults(std::string& out, const std::vector<FeedReport>& feeds) {
  if (feeds.empty()) return;
  std::vector<std::vector<Figure>> columns(feeds.size());
  // Directivity and gain are seeded first so their rows lead; other labels follow in first-seen
  // order over the feeds, once each.
  std::vector<std::string> labels = {"Directivity (no losses)", "Realised gain"};
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    const FeedReport& feed = feeds[f];
    if (feed.directivityDbi) columns[f].push_back({labels[0], *feed.directivityDbi, 2, "dBi", feed.directivityKey});
    if (feed.gainDbi) columns[f].push_back({labels[1], *feed.gainDbi, 2, "dBi", feed.gainKey});
    for (const Figure& figure : feed.figures) {
      columns[f].push_back(figure);
      if (std::find(labels.begin(), labels.end(), figure.label) == labels.end()) labels.push_back(figure.label);
    }
  }
  out += "<table class=\"results\">\n<tr><th>Feed</th>";
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    // Feeds are numbered from 1, matching the feed-N ids of their sections.
    out += "<th>" + std::to_string(f + 1) + ": <code>" + text::escapeXml(feeds[f].name) + "</code></th>";
  }
  out += "</tr>\n";
  for (const std::string& label : labels) {
    std::string row = "<tr><td>" + text::escapeXml(label) + "</td>";
    bool any = false;
    for (const auto& column : columns) {
      // The first figure with the label in a feed is taken. With feed 1 showing A and B and feed 2
      // showing B and C, the rows are directivity, gain, A, B, C, and feed 1's C cell is a dash.
      const auto found = std::find_if(column.begin(), column.end(), [&](const Figure& g) { return g.label == label; });
      any = any || found != column.end();
      row += figureCell(found == column.end() ? nullptr : &*found);
    }
    // A row no feed fills, such as directivity when no feed has it, is left out.
    if (any) out += row + "</tr>\n";
  }
  out += "</table>\n";
}

void lensResults(std::string& out, const std::vector<Figure>& figures) {
  if (figures.empty()) return;
  // The lens's dimensions as their own results table, beside the feeds' table in the columns
  // block.
  out += "<table class=\"results lens\">\n<tr><th>Lens</th><th></th></tr>\n";
  for (const Figure& f : figures) out += "<tr><td>" + text::escapeXml(f.label) + "</td>" + figureCell(&f) + "</tr>\n";
  out += "</table>\n";
}

// The results first: each feed's figures, the lens's, and its section.
void resultsSection(std::string& out, const DesignReport& r) {
  out += "<section id=\"results\">\n<h2>Results</h2>\n<div class=\"columns\">\n";
  feedResults(out, r.feeds);
  lensResults(out, r.dimensions);
  out += "</div>\n";
  // On the design page the drawing sits inside the results, so there is no separate Section
  // heading there.
  if (!r.sectionSvg.empty()) drawingFigure(out, r);
  out += "</section>\n";
}

void budgetTable(std::string& out, const FeedReport& feed) {
  out += "<table class=\"budget\">\n<tr><th>Budget term</th><th>dB</th></tr>\n";
  for (const BudgetTerm& term : feed.budget) {
    out += "<tr><td>" + text::escapeXml(term.label) + "</td>";
    // A term without a value shows its own missing text instead of a number.
    if (term.db) {
      out += "<td class=\"number\" data-key=\"" + text::escapeXml(term.key) + "\">" + fixed(*term.db, 2) + "</td>";
    } else {
      out += "<td class=\"missing\">" + text::escapeXml(term.missing) + "</td>";
    }
    out += "</tr>\n";
  }
  // Directivity and gain close the table when known; the key is chosen by which of the two
  // optionals the pointer is.
  const std::pair<const char*, const std::optional<double>*> ends[] = {{"Directivity (dBi)", &feed.directivityDbi},
                                                                      {"Realised gain (dBi)", &feed.gainDbi}};
  for (const auto& [label, value] : ends) {
    if (!*value) continue;
    const std::string& key = value == &feed.directivityDbi ? feed.directivityKey : feed.gainKey;
    out += std::string("<tr><td>") + label + "</td><td class=\"number\" data-key=\"" + text::escapeXml(key) + "\">" +
           fixed(**value, 2) + "</td></tr>\n";
  }
  out += "</table>\n";
}

// A chart given its page-wide id.
// Sized to sit two side by side, on a screen and on A4.
std::string chartSvg(chart::Chart chart, const std::string& id) {
  // The id makes the chart's ids unique on the page, where several feeds' charts sit together.
  chart.id = id;
  return chart::svg(chart, 560.0, 320.0);
}

void chartFigure(std::string& out, const char* kind, const std::string& svg, const std::string& caption) {
  out += std::string("<figure class=\"chart ") + kind + "\">\n" + inlineSvg(svg) + "<figcaption>" +
         text::escapeXml(caption) + "</figcaption>\n</figure>\n";
}

void feedSection(std::string& out, const FeedReport& feed, std::size_t number, const std::string& unit) {
  const std::string id = std::to_string(number);
  out += "<section class=\"feed\" id=\"feed-" + id + "\">\n<h2>Feed " + id + ": <code>" + text::escapeXml(feed.name) +
         "</code></h2>\n<div class=\"columns\">\n<div>\n<h3>Gain budget</h3>\n";
  budgetTable(out, feed);
  out += "</div>\n";
  if (!feed.figures.empty()) {
    out += "<div>\n<h3>Pattern figures</h3>\n";
    figureRows(out, feed.figures);
    out += "</div>\n";
  }
  out += "</div>\n<div class=\"charts\">\n";
  // The caption follows whether a directivity is known, as the chart does; the print style hides
  // this chart, leaving the budget table.
  chartFigure(out, "budget", chart::svg(budgetChart(feed), 560.0, 300.0),
              feed.directivityDbi ? "Gain budget: from the directivity of the aperture field down to the realised gain."
                                  : "Gain budget: each term in dB (no frequency given, so no directivity or gain).");
  // The aperture chart needs radii; without them it is skipped.
  if (!feed.apertureRadius.empty()) {
    chartFigure(out, "aperture", chartSvg(apertureChart(feed, unit), "aperture-" + id),
                "Aperture distribution: power relative to its strongest, against the radius on the aperture.");
  }
  // The pattern chart is drawn only when the feed has patterns, refitted to its beam by beamChart.
  if (feed.patterns) {
    chartFigure(out, "pattern", chartSvg(beamChart(*feed.patterns), "pattern-" + id),
                "Far-field directivity (no losses): co-polar E- and H-plane and cross-polar in the 45\u00b0 plane, "
                "over the main beam and its first sidelobes.");
  }
  out += "</div>\n</section>\n";
}

void filesSection(std::string& out, const std::vector<WrittenFile>& files) {
  // The section is written even with no files, saying so, so the page always lists what the run
  // wrote.
  out += "<section id=\"files\">\n<h2>Files written in this run</h2>\n";
  if (files.empty()) {
    out += "<p>None but this page.</p>\n";
  } else {
    out += "<ul>\n";
    for (const WrittenFile& f : files) {
      // The link is encoded for the href, while the shown text is the plain path.
      out += "<li><a href=\"" + text::escapeXml(fileLink(f.path)) + "\">" + text::escapeXml(f.path) + "</a>: " + text::escapeXml(f.role) +
             "</li>\n";
    }
    out += "</ul>\n";
  }
  out += "</section>\n";
}

void notesSection(std::string& out, const std::vector<std::string>& notes) {
  // Without notes the section is left out entirely.
  if (notes.empty()) return;
  out += "<section id=\"notes\">\n<h2>Notes</h2>\n<ul class=\"notes\">\n";
  for (const std::string& note : notes) out += "<li>" + text::escapeXml(note) + "</li>\n";
  out += "</ul>\n</section>\n";
}

void feedSections(std::string& out, const DesignReport& r) {
  if (r.feeds.empty()) return;
  // The print style starts the performance block on a new page.
  out += "<div class=\"performance\">\n";
  for (std::size_t i = 0; i < r.feeds.size(); ++i) feedSection(out, r.feeds[i], i + 1, r.unit);
  out += "</div>\n";
}

// The drawing, the notes and each feed's section.
void designSections(std::string& out, const DesignReport& r) {
  // For the sweep's best design the drawing gets its own section, since that page has no results
  // section.
  drawingSection(out, r);
  notesSection(out, r.notes);
  feedSections(out, r);
}

// What the part is: its name, project and material, where given.
void partBlock(std::string& out, const PartLabel& part) {
  // Only the fields that are not empty get a row, and with all empty, as with the default label,
  // no table is written.
  const std::pair<const char*, const std::string*> rows[] = {
      {"Part", &part.name}, {"Project", &part.project}, {"Material", &part.material}};
  std::string cells;
  for (const auto& [label, value] : rows) {
    if (!value->empty()) cells += std::string("<tr><th>") + label + "</th><td>" + text::escapeXml(*value) + "</td></tr>\n";
  }
  if (!cells.empty()) out += "<table class=\"part\">\n" + cells + "</table>\n";
}

void sweepTable(std::string& out, const SweepTable& t) {
  out += "<div class=\"rows\">\n<table class=\"sweep\">\n<tr>";
  for (const std::string& header : t.headers) out += "<th>" + text::escapeXml(header) + "</th>";
  out += "</tr>\n";
  for (std::size_t i = 0; i < t.cells.size(); ++i) {
    // The row whose index equals best is highlighted.
    out += t.best == i ? "<tr class=\"best\">" : "<tr>";
    for (std::size_t c = 0; c < t.cells[i].size(); ++c) {
      // Keys run parallel to the cells, one per cell; an empty key makes a plain text cell and any
      // other a keyed number cell.
      const std::string& key = t.keys[i][c];
      out += key.empty() ? "<td>" : "<td class=\"number\" data-key=\"" + text::escapeXml(key) + "\">";
      out += text::escapeXml(t.cells[i][c]) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n</div>\n";
  // The table may hold only the first rows; when fewer than the total are shown, a line says how
  // many and where the rest are.
  if (t.cells.size() < t.totalRows) {
    out += "<p>The first " + std::to_string(t.cells.size()) + " of " + std::to_string(t.totalRows) +
           " rows; the CSV and JSON hold every row and every column.</p>\n";
  }
}

void sweepSection(std::string& out, const SweepReport& r) {
  out += "<section id=\"sweep\">\n<h2>Sweep</h2>\n";
  for (const std::string& line : r.summary) out += "<p>" + text::escapeXml(line) + "</p>\n";
  if (!r.chartSvg.empty()) chartFigure(out, "sweep", r.chartSvg, r.chartCaption);
  out += "<h3>Rows</h3>\n";
  sweepTable(out, r.table);
  out += "</section>\n";
}

// The content policy is set in the head, before the styles and body, so it governs everything on
// the page.
std::string pageHead(const std::string& title, const PartLabel& part = {}) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += CONTENT_POLICY;
  out += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += text::escapeXml(title);
  out += "</title>\n<style>";
  out += STYLE;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>" + text::escapeXml(title) + "</h1>\n";
  // The sweep page passes no part, so its header has only the title.
  partBlock(out, part);
  out += "</header>\n<main>\n";
  return out;
}

std::string pageFoot(const std::string& generator) {
  return "</main>\n<footer>" + text::escapeXml(generator) + "</footer>\n</body>\n</html>\n";
}

}  // namespace

std::string fileLink(const std::string& relativePath) {
  // Every byte but letters, digits, `-._~` and `/` is percent-encoded, so "out dir/a#1.svg"
  // becomes "./out%20dir/a%231.svg".
  constexpr char HEX[] = "0123456789ABCDEF";
  std::string link = "./";
  // Reading bytes as unsigned char keeps c >> 4 within 0 to 15 for bytes of 0x80 and above, such
  // as those of UTF-8 names.
  for (const unsigned char c : relativePath) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      link += static_cast<char>(c);
    } else {
      link += '%';
      link += HEX[c >> 4];
      link += HEX[c & 15];
    }
  }
  return link;
}

std::string inlineSvg(const std::string& document) {
  // What comes before the `<svg` element, such as an XML declaration, is dropped so the document
  // can sit inside HTML; without an svg element nothing is inlined.
  const auto start = document.find("<svg");
  return start == std::string::npos ? std::string() : document.substr(start);
}

std::string designPage(const DesignReport& r) {
  // A part name leads the title, joined by an em dash: "Lens A — " followed by the report title.
  const std::string title = r.part.name.empty() ? r.title : r.part.name + " \u2014 " + r.title;
  std::string out = pageHead(title, r.part);
  // The design page gives the results first, then the notes, each feed, the request and the files.
  resultsSection(out, r);
  notesSection(out, r.notes);
  feedSections(out, r);
  requestSection(out, r.command, r.request, nullptr);
  filesSection(out, r.files);
  return out + pageFoot(r.generator);
}

std::string sweepPage(const SweepReport& r) {
  std::string out = pageHead(r.title);
  // The sweep page gives the request first, then the sweep and, when there is one, the best point
  // with its design.
  requestSection(out, r.command, r.request, nullptr);
  sweepSection(out, r);
  if (!r.bestText.empty()) {
    out += "<section id=\"best\">\n<h2>Best point</h2>\n<p>" + text::escapeXml(r.bestText) + "</p>\n";
    out += "<div class=\"columns\">\n";
    optionRows(out, r.bestPoint, "Value");
    if (r.best) {
      out += "<div>\n<h3>Dimensions</h3>\n";
      figureRows(out, r.best->dimensions);
      out += "</div>\n";
    }
    out += "</div>\n</section>\n";
    // The best design's drawing, notes and feed sections follow its dimensions, as on a design
    // page.
    if (r.best) designSections(out, *r.best);
  }
  filesSection(out, r.files);
  return out + pageFoot(r.generator);
}

}  // namespace report
