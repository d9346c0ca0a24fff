// Records built in place: integer fields against the C library's own
// conversion over every edge and a million random values and widths, and
// whole records as they reach a file and the console, across the point where
// the file's buffer is written out, and at the output cap.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/channels.h"
#include "records/format.h"
#include "temp_folder.h"

namespace {

using records::Channels;
using records::FieldE;
using records::FieldF;
using records::FieldI;
using records::FieldX;

// Iw written independently: printf's digits, right-aligned, asterisks when wider.
std::string referenceI(int w, int32_t value) {
  // A width of 0 or below gives an empty field, matching records::I. 32 bytes hold any int's
  // digits, sign and terminator.
  if (w <= 0) return "";
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  if (n > w) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w - n), ' ') + digits;
}

TEST(IntegerFields, EdgesAgainstTheCLibraryAtEveryWidth) {
  std::vector<int32_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1};
  // Adds 10^k − 1, 10^k and 10^k + 1 with both signs for k = 1 to 9, where the digit count
  // changes. power is 64-bit because it reaches 10^10 as the loop exits.
  for (int64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (const int64_t v : {power - 1, power, power + 1}) {
      values.push_back(static_cast<int32_t>(v));
      values.push_back(static_cast<int32_t>(-v));
    }
  }
  // Widths down to -3 cover the empty field, and small widths cover the asterisks. 40 is wider
  // than any int32.
  for (int w = -3; w <= 40; ++w) {
    for (const int32_t v : values) {
      ASSERT_EQ(records::I(w, v), referenceI(w, v)) << "I" << w << " of " << v;
    }
  }
}

TEST(IntegerFields, RandomValuesAndWidthsAgainstTheCLibrary) {
  // A fixed seed makes the million cases the same on every run, so a failure can be replayed. Odd
  // rounds take the raw 32-bit draw, which covers the full range; even rounds take small values
  // with few digits.
  std::mt19937 random(4242u);
  std::uniform_int_distribution<int> width(-1, 13);
  std::uniform_int_distribution<int> small(-100000, 100000);
  for (int i = 0; i < 1'000'000; ++i) {
    const int32_t v = i % 2 ? static_cast<int32_t>(random()) : small(random);
    const int w = width(random);
    ASSERT_EQ(records::I(w, v), referenceI(w, v)) << "I" << w << " of " << v;
  }
}

// A record of every kind of part, and what it must read as.
struct RecordCase {
  const char* what;
  std::function<void(Channels&, int32_t)> write;
  std::string want;
};

// Each write produces one record, which ends with a single newline after its last part.
std::vector<RecordCase> recordCases() {
  const std::string longText(40, 't');
  return {
      {"node", [](Channels& c, int32_t ch) {
         c.write(ch, FieldX{4}, FieldI{5, 17}, std::string_view("  \"ref(ZLOFF)+"),
                 FieldE{12, 4, -1.25f}, '"', FieldX{3}, FieldE{12, 4, 3.0e-7f});
       },
       "       17  \"ref(ZLOFF)+ -1.2500E+00\"     3.0000E-07\n"},
      {"move", [](Channels& c, int32_t ch) {
         // 1234567 needs 7 columns, more than I6 gives, so it becomes asterisks; -508 is padded to
         // 6 columns.
         c.write(ch, "PD;PA", FieldI{6, -508}, ',', FieldI{6, 1234567}, ';');
       },
       "PD;PA  -508,******;\n"},
      {"empty and negative widths", [](Channels& c, int32_t ch) {
         // Zero and negative widths and the empty view add nothing, which leaves only 'a' and 'b'.
         c.write(ch, "a", FieldI{0, 5}, FieldX{-2}, FieldE{-1, 4, 1.0f}, FieldF{0, 2, 1.0f},
                 std::string_view(), "b");
       },
       "ab\n"},
      {"long text and wide fields", [longText](Channels& c, int32_t ch) {
         c.write(ch, longText, FieldF{20, 3, 2.5f}, FieldX{20}, FieldI{20, -7});
       },
       longText + "               2.500" + std::string(20, ' ') + std::string(18, ' ') + "-7\n"},
      {"lines inside a record", [](Channels& c, int32_t ch) {
         // NL breaks the line inside the record. X5 and I4 of 1 give eight blanks before the 1,
         // and the record still ends with its own newline.
         c.write(ch, "(", records::NL, FieldX{5}, FieldI{4, 1}, records::NL, ")");
       },
       "(\n        1\n)\n"},
      {"an empty record", [](Channels& c, int32_t ch) { c.write(ch); }, "\n"},
  };
}

TEST(RecordBuilding, EveryKindOfPartInAFileAndOnTheConsole) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  std::string want;
  {
    Channels channels(in, out);
    channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
    for (const RecordCase& c : recordCases()) {
      c.write(channels, records::OUTPUT_FILE);
      c.write(channels, records::CONSOLE_OUT);
      want += c.want;
    }
    channels.close(records::OUTPUT_FILE);
  }
  EXPECT_EQ(lenstest::readFile(folder.name("lens.out")), want);
  EXPECT_EQ(out.str(), want);
}

TEST(RecordBuilding, BothChannelsGetTheSameRecord) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  {
    Channels channels(in, out);
    channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
    // One record, made of a blank, E12.4 of 10 and I3 of 7, reaches both channels identically.
    channels.writeBoth(records::CONSOLE_OUT, records::OUTPUT_FILE, ' ', FieldE{12, 4, 10.0f},
                       FieldI{3, 7});
    channels.close(records::OUTPUT_FILE);
  }
  EXPECT_EQ(out.str(), "   1.0000E+01  7\n");
  EXPECT_EQ(lenstest::readFile(folder.name("lens.out")), "   1.0000E+01  7\n");
}

// Far more than one buffer's worth, in records of changing lengths, so that
// the buffer is written out in the middle of the run many times.
TEST(RecordBuilding, RecordsAcrossManyBufferFlushesArriveWhole) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  std::string want;
  {
    Channels channels(in, out);
    channels.openWrite(records::TOR_FILE, folder.name("lens.tor"));
    for (int32_t i = 0; i < 40000; ++i) {
      // Widths 1 to 11 and trailing blanks 0 to 4 vary the record length, so buffer boundaries
      // fall at many different places within records.
      const int w = 1 + i % 11;
      channels.write(records::TOR_FILE, FieldI{w, i}, ',', FieldX{i % 5});
      want += referenceI(w, i) + "," + std::string(static_cast<size_t>(i % 5), ' ') + "\n";
    }
    channels.close(records::TOR_FILE);
  }
  // Keeps the run above 256 KiB, so shrinking the loop cannot quietly weaken the test.
  ASSERT_GT(want.size(), 4u * 64 * 1024);
  EXPECT_EQ(lenstest::readFile(folder.name("lens.tor")), want);
}

TEST(RecordBuilding, ARecordBeyondTheOutputCapLeavesNothingInTheFile) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  // The cap is 12 bytes. The first record, '      123' and its newline, takes 10; the second would
  // bring the total to 17, so that whole record is refused.
  channels.limitFileOutput(12);
  channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
  channels.write(records::OUTPUT_FILE, FieldI{9, 123});
  EXPECT_THROW(channels.write(records::OUTPUT_FILE, FieldI{6, 45}), records::IoError);
  // closeAll then reports nothing, and the file holds only the first record.
  EXPECT_EQ(channels.closeAll(), "");
  EXPECT_EQ(lenstest::readFile(folder.name("lens.out")), "      123\n");
}

TEST(RecordBuilding, AChannelThatIsNotOpenIsRefusedBeforeAnythingIsBuilt) {
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  try {
    channels.write(records::TOR_FILE, FieldI{6, 1});
    FAIL() << "no refusal";
  } catch (const records::IoError& error) {
    // Channel 43 is the tor file. The refusal also leaves the console empty.
    EXPECT_STREQ(error.what(), "write to a channel that is not open (channel 43)");
  }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
