// The workshop's files of a design: the drawing sheet (SVG, or PDF through
// rsvg-convert, run as a supervised helper) and the faces' height table.
// Refusals (a scale at which the part does not fit, a table too long, no
// converter for a PDF) are command-line errors, found before a file is written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pipeline/design_request.h"
#include "pipeline/design_run.h"

namespace app {

// Whether the drawing is to be a PDF (its name ends in .pdf, any case).
bool wantsPdf(const std::string& path);

// The converter a PDF drawing needs: rsvg-convert from an absolute folder of
// PATH; empty when there is none.
std::string pdfConverter();

// Throws the refusal of a PDF drawing without its converter.
void checkWorkshopTools(const pipeline::DesignRequest& request);

// The drawing's date: SOURCE_DATE_EPOCH's day (UTC) when it holds a whole
// number of seconds, else today's, as YYYY-MM-DD.
std::string drawingDate();

// The files asked for, rendered: (option, bytes). `shift` moves every z as
// the solids' origin does.
void renderWorkshopFiles(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift,
                         std::vector<std::pair<const char*, std::string>>& rendered);

}  // namespace app
