// Helpers of the export tests: fixtures, and a reader of tor files that checks
// the shape of the exported mesh.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace tor_test {

using lenstest::readFile;
using lenstest::TempFolder;

inline std::string fixture(const std::string& name) {
  return readFile(std::string(LENS_FIXTURES) + "/tor/" + name);
}

struct NodeRow {
  int32_t number = 0;
  std::string z;  // the E12.4 field between the quotes
  std::string r;  // the E12.4 field after them
  float zValue() const { return std::stof(z); }
  float rValue() const { return std::stof(r); }
};

// The tables of a tor file, read back from its records.
struct TorTables {
  std::vector<NodeRow> nodes;
  std::vector<std::array<int32_t, 3>> linear;  // segment number, start, end
  std::vector<std::array<int32_t, 5>> cubic;   // segment number, four nodes
  std::string unit;
};

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline int32_t intField(const std::string& line, size_t column, size_t width) {
  return std::stoi(line.substr(column - 1, width));
}

// Reads the node and segment tables by the columns of their rows.
inline TorTables readTorTables(const std::string& text) {
  TorTables tables;
  enum class Table { None, Nodes, Linear, Cubic } table = Table::None;
  for (const std::string& line : linesOf(text)) {
    if (line == "  nodes             : table") {
      table = Table::Nodes;
    } else if (line == "  linear_segments  : table") {
      table = Table::Linear;
    } else if (line == "  cubic_segments   : table") {
      table = Table::Cubic;
    } else if (line.rfind("  length_unit      : ", 0) == 0) {
      tables.unit = line.substr(21);
      table = Table::None;
    } else if (table == Table::Nodes && line.size() == 51) {
      tables.nodes.push_back({intField(line, 5, 5), line.substr(23, 12), line.substr(39, 12)});
    } else if (table == Table::Linear && line.size() == 43) {
      tables.linear.push_back(
          {intField(line, 6, 6), intField(line, 12, 6), intField(line, 18, 6)});
    } else if (table == Table::Cubic && line.size() == 55) {
      tables.cubic.push_back({intField(line, 6, 6), intField(line, 12, 6), intField(line, 18, 6),
                              intField(line, 24, 6), intField(line, 30, 6)});
    }
  }
  return tables;
}

// The shape every exported lens has: nodes 1..n in order, segments that name
// existing nodes, and per face one chain from the axis outwards with radii
// that never decrease; with a rim, the last linear segment runs from the end of
// the feed-side chain to the end of the radiation-side chain.
inline void expectLensShape(const TorTables& tables, bool withRim, bool feedFirst) {
  const int32_t count = static_cast<int32_t>(tables.nodes.size());
  for (int32_t k = 1; k <= count; ++k) ASSERT_EQ(tables.nodes[k - 1].number, k);
  for (size_t k = 0; k < tables.linear.size(); ++k) {
    ASSERT_EQ(tables.linear[k][0], static_cast<int32_t>(k + 1));
  }
  for (size_t k = 0; k < tables.cubic.size(); ++k) {
    ASSERT_EQ(tables.cubic[k][0], static_cast<int32_t>(k + 1));
  }
  // Chain links: each joins two nodes; cubic segments link their nodes in order.
  std::vector<std::array<int32_t, 2>> links;
  ASSERT_TRUE(!withRim || !tables.linear.empty());
  const size_t chainLinear = tables.linear.size() - (withRim ? 1 : 0);
  for (size_t k = 0; k < chainLinear; ++k) links.push_back({tables.linear[k][1], tables.linear[k][2]});
  for (const auto& cubic : tables.cubic) {
    for (int j = 1; j <= 3; ++j) links.push_back({cubic[j], cubic[j + 1]});
  }
  // Every link runs from one node to the next one added, so a face is a run
  // of consecutive numbers; runs are separated where no link joins k to k+1.
  std::vector<bool> joinsNext(static_cast<size_t>(count + 1), false);
  for (const auto& link : links) {
    ASSERT_GE(link[0], 1);
    ASSERT_LE(link[1], count);
    ASSERT_EQ(link[1], link[0] + 1) << "a chain link skips nodes";
    joinsNext[static_cast<size_t>(link[0])] = true;
  }
  std::vector<int32_t> chainStarts = {1};
  for (int32_t k = 1; k < count; ++k) {
    if (!joinsNext[static_cast<size_t>(k)]) chainStarts.push_back(k + 1);
  }
  ASSERT_EQ(chainStarts.size(), 2u) << "expected one chain per face";
  const int32_t firstEnd = chainStarts[1] - 1;
  for (int32_t start : chainStarts) {
    EXPECT_EQ(tables.nodes[start - 1].rValue(), 0.0f) << "chain starts off the axis";
    const int32_t end = start == 1 ? firstEnd : count;
    for (int32_t k = start; k < end; ++k) {
      EXPECT_LE(tables.nodes[k - 1].rValue(), tables.nodes[k].rValue()) << "radius falls at " << k;
    }
  }
  if (withRim) {
    const auto& rim = tables.linear.back();
    EXPECT_EQ(rim[1], feedFirst ? firstEnd : count);
    EXPECT_EQ(rim[2], feedFirst ? count : firstEnd);
  }
}

}  // namespace tor_test
