/*
 * Formats the design table: writeTableHeader labels the five columns, and each writeTableRow call
 * writes sample i of the half tables (axis to rim) as feed face z and r, radiation face z and r,
 * and path length, to one channel or, through writeBoth, the same row to two.
 */
#include "dialogue_design/design_table.h"

#include "records/format.h"

namespace dialogue_design {

using records::FieldE;
using records::NL;
using records::X;

void writeTableHeader(records::Channels& channels, int32_t channel) {
  channels.write(channel, NL, X(8), " Feed Surface", X(9), " Radiation Surface", X(5), " Lens", NL,
                 X(5), " Z-axis", X(5), " Radius", X(5), " Z-axis", X(5), " Radius", X(3),
                 " Path Len", NL);
}

void writeTableRow(records::Channels& channels, int32_t channel, const HalfTables& half,
                   const Samples& pathLength, int32_t i) {
  // Five 12-wide fields with 4 digits, after a leading blank, in the header's column order.
  channels.write(channel, ' ', FieldE{12, 4, half.z1(i)}, FieldE{12, 4, half.r1(i)},
                 FieldE{12, 4, half.z2(i)}, FieldE{12, 4, half.r2(i)},
                 FieldE{12, 4, pathLength(i)});
}

void writeTableRow(records::Channels& channels, int32_t first, int32_t second,
                   const HalfTables& half, const Samples& pathLength, int32_t i) {
  channels.writeBoth(first, second, ' ', FieldE{12, 4, half.z1(i)}, FieldE{12, 4, half.r1(i)},
                     FieldE{12, 4, half.z2(i)}, FieldE{12, 4, half.r2(i)},
                     FieldE{12, 4, pathLength(i)});
}

}  // namespace dialogue_design
