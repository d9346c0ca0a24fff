#include "graph/curves.h"

namespace graph {

struct CurvePlotter::Work {};

CurvePlotter::CurvePlotter() : work_(std::make_unique<Work>()) {}
CurvePlotter::~CurvePlotter() = default;

}  // namespace graph
