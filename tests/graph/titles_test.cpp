/*
 * Tests TitleEditor's line editing (EDITC) and title entry (TITLL) on a scripted console. EDITC
 * applies one command line to a 76-column pending line and returns EDIT_DONE, EDIT_END or
 * EDIT_UNKNOWN. TITLL reads a whole new line the first time or in reply-file mode. Otherwise it
 * shows the earlier title and runs EDITC commands until E. The prompt character set by X stays
 * with the editor across calls.
 */
#include "graph/titles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "records/channels.h"
#include "records/replies.h"
#include "temp_folder.h"

namespace {

using graph::CTRL_D;
using graph::CTRL_S;
using graph::CTRL_T;
using graph::EDIT_DONE;
using graph::EDIT_END;
using graph::EDIT_UNKNOWN;

// Pending lines are always 76 columns, blank-filled.
std::string field76(const std::string& text) {
  std::string f = text;
  f.resize(76, ' ');
  return f;
}

// The title editor on a scripted console.
struct EditorBench {
  // The console defaults to empty for EDITC tests, which read no input.
  explicit EditorBench(const std::string& console = "")
      : in(console), channels(in, out), replies(channels), io(channels, replies), editor(io) {}
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels;
  records::ReplyReader replies;
  records::DialogueIo io;
  graph::TitleEditor editor;
};

struct TemplateCase {
  const char* name;
  std::string command;
  std::string before;
  std::string after;
};

// Lets gtest name a failing case by its name instead of dumping the struct.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class EditTemplate : public ::testing::TestWithParam<TemplateCase> {};

// A P template prints the changed line after three blanks.
TEST_P(EditTemplate, ChangesThePendingLineAndShowsIt) {
  const TemplateCase& c = GetParam();
  EditorBench bench;
  std::string pending = field76(c.before);
  EXPECT_EQ(bench.editor.EDITC(c.command, pending), EDIT_DONE);
  EXPECT_EQ(pending, field76(c.after));
  EXPECT_EQ(bench.out.str(), "   " + field76(c.after) + "\n");
}

// In a P template each prompt character ("/" by default) keeps one column, and any other character
// overtypes it. CTRL_S inserts the rest of the command, CTRL_T deletes what remains, CTRL_D
// deletes one character, and trailing blanks are ignored. For example, inserting "12" before 75
// "a" and "Z" pushes the "Z" and one "a" past column 76, where they are lost.
INSTANTIATE_TEST_SUITE_P(
    Templates, EditTemplate,
    ::testing::Values(
        TemplateCase{"overtype", "P//X", "ABCDEF", "ABXDEF"},
        TemplateCase{"delete", std::string("P//") + CTRL_D, "ABCDEF", "ABDEF"},
        TemplateCase{"deleteTwice", std::string("P/") + CTRL_D + CTRL_D, "ABCDEF", "ADEF"},
        TemplateCase{"truncate", std::string("P/") + CTRL_T, "ABCDEF", "A"},
        TemplateCase{"insertAtStart", std::string("P") + CTRL_S + "XY", "ABCDEF", "XYABCDEF"},
        TemplateCase{"insertInside", std::string("P///") + CTRL_S + "12", "ABCDEF", "ABC12DEF"},
        TemplateCase{"blankOvertypes", "P/ /", "ABCDEF", "A CDEF"},
        TemplateCase{"trailingBlanksDoNothing", "P/ X   ", "ABCDEF", "A XDEF"},
        TemplateCase{"onlyTheLetter", "P", "ABCDEF", "ABCDEF"},
        TemplateCase{"lowerCaseLetter", "p//X", "ABCDEF", "ABXDEF"},
        TemplateCase{"pastTheText", "P//////XY", "ABC", "ABC   XY"},
        TemplateCase{"insertShiftsOffTheEnd", std::string("P") + CTRL_S + "12",
                     std::string(75, 'a') + "Z", "12" + std::string(74, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

// The command letter is column 1, so text column 75 is line column 76. After "P" and 74 slashes, Q
// lands on text index 74 and the Z's fall beyond. For R, 75 "r" fill line columns 2..76, and "ST"
// is dropped.
TEST(EDITC, ColumnsBeyond76OfTheCommandLineAreIgnored) {
  EditorBench bench;
  std::string pending = field76(std::string(76, 'o'));
  // Column 76 of the line (text column 75) still counts; 77 and 78 do not.
  EXPECT_EQ(bench.editor.EDITC("P" + std::string(74, '/') + "QZZ", pending), EDIT_DONE);
  EXPECT_EQ(pending, std::string(74, 'o') + "Qo");

  std::string replaced = field76("");
  EXPECT_EQ(bench.editor.EDITC("R" + std::string(75, 'r') + "ST", replaced), EDIT_DONE);
  EXPECT_EQ(replaced, std::string(75, 'r') + " ");
}

// R keeps a leading blank but drops trailing blanks. Lowercase "r" with no text empties the line.
// R prints nothing.
TEST(EDITC, ReplaceTakesTheTextAfterTheLetter) {
  EditorBench bench;
  std::string pending = field76("OLD TEXT");
  EXPECT_EQ(bench.editor.EDITC("R New  title   ", pending), EDIT_DONE);
  EXPECT_EQ(pending, field76(" New  title"));
  EXPECT_EQ(bench.editor.EDITC("r", pending), EDIT_DONE);
  EXPECT_EQ(pending, field76(""));
  EXPECT_EQ(bench.out.str(), "");
}

// X takes the next column as the prompt character; "/" then becomes an ordinary overtyping
// character. X with nothing after it resets the prompt to a blank.
TEST(EDITC, ChangedPromptCharacterKeepsColumnsAndSlashOvertypes) {
  EditorBench bench;
  std::string pending = field76("ABCDEF");
  EXPECT_EQ(bench.editor.EDITC("X-", pending), EDIT_DONE);
  EXPECT_EQ(bench.editor.promptCharacter(), '-');
  EXPECT_EQ(bench.editor.EDITC("P-/-", pending), EDIT_DONE);
  EXPECT_EQ(pending, field76("A/CDEF"));
  EXPECT_EQ(bench.editor.EDITC("x", pending), EDIT_DONE);
  EXPECT_EQ(bench.editor.promptCharacter(), ' ');
}

// E ends whatever follows it. An empty line, an unknown letter and a leading blank are all
// unknown; none of these print or change the line.
TEST(EDITC, EndUnknownAndEmptyLeaveThePendingLine) {
  EditorBench bench;
  for (const auto& [command, result] : {std::pair<std::string, int32_t>{"E", EDIT_END},
                                        {"e ignored text", EDIT_END},
                                        {"", EDIT_UNKNOWN},
                                        {"Q", EDIT_UNKNOWN},
                                        {" P//X", EDIT_UNKNOWN}}) {
    std::string pending = field76("ABCDEF");
    EXPECT_EQ(bench.editor.EDITC(command, pending), result) << command;
    EXPECT_EQ(pending, field76("ABCDEF")) << command;
  }
  EXPECT_EQ(bench.out.str(), "");
}

// Help leaves the pending line unchanged and prints the list exactly as here, spelling included.
TEST(EDITC, QuestionMarkListsTheCommands) {
  EditorBench bench;
  std::string pending = field76("ABCDEF");
  EXPECT_EQ(bench.editor.EDITC("?", pending), EDIT_DONE);
  EXPECT_EQ(pending, field76("ABCDEF"));
  EXPECT_EQ(bench.out.str(),
            " Editer Commands\n"
            "   ?  . . . . List Commands\n"
            "   R  . . . . Replace Pending Line with Text\n"
            "   P  . . . . Edit Pending Line\n"
            "     Prompt . Retain Text\n"
            "     CTRL S . Insert Text\n"
            "     CTRL T . Delete Remaining Text\n"
            "     CTRL D . Delete Character\n"
            "   X  . . . . Change Prompt Character\n"
            "   E  . . . . End Edit\n");
}

// With entered 0 the whole line is read. Leading blanks are kept and trailing ones dropped, so
// length is 13 whatever it held. entered becomes 1, and nothing is printed.
TEST(TITLL, FirstTimeReadsTheWholeLineFromTheConsole) {
  EditorBench bench("  Radius (in)  \n");
  std::string title = field76("");
  int32_t length = -7;
  int32_t entered = 0;
  bench.editor.TITLL(title, length, entered);
  EXPECT_EQ(title, field76("  Radius (in)"));
  EXPECT_EQ(length, 13);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(bench.out.str(), "");
}

// With entered 1 on the console, the line is shown and each command is followed by the " /"
// prompt. The unknown Z only repeats the prompt. length is recounted from the final text.
TEST(TITLL, LaterRequestsOnTheConsoleOpenTheEditor) {
  const std::string console = std::string("P//X\n") + "Z\n" + "P/" + CTRL_T + "\nE\n";
  EditorBench bench(console);
  std::string title = field76("ABCDEF");
  int32_t length = 6;
  int32_t entered = 1;
  bench.editor.TITLL(title, length, entered);
  EXPECT_EQ(title, field76("A"));
  EXPECT_EQ(length, 1);
  EXPECT_EQ(bench.out.str(), "   " + field76("ABCDEF") + "\n /" +  // shown, prompt
                                 "   " + field76("ABXDEF") + "\n /" +  // after P//X
                                 " /" +                                // unknown Z
                                 "   " + field76("A") + "\n /");       // after P/^T, then E
}

// The prompt set in the first call applies to the second: " -" replaces " /", and "-" keeps a
// column.
TEST(TITLL, ChangedPromptCharacterIsShownAndKeptForLaterTitles) {
  EditorBench bench("X-\nP--Q\nE\nP-Z\nE\n");
  std::string first = field76("ABCDEF");
  std::string second = field76("abc");
  int32_t length = 0;
  int32_t entered = 1;
  bench.editor.TITLL(first, length, entered);
  bench.editor.TITLL(second, length, entered);
  EXPECT_EQ(first, field76("ABQDEF"));
  EXPECT_EQ(second, field76("aZc"));
  EXPECT_EQ(bench.out.str(), "   " + field76("ABCDEF") + "\n /" + " -" + "   " +
                                 field76("ABQDEF") + "\n -" + "   " + field76("abc") +
                                 "\n -" + "   " + field76("aZc") + "\n -");
}

// R with no text leaves an all-blank line of length 0.
TEST(TITLL, ReplaceWithNoTextGivesLengthZero) {
  EditorBench bench("R\nE\n");
  std::string title = field76("Feed side");
  int32_t length = 9;
  int32_t entered = 1;
  bench.editor.TITLL(title, length, entered);
  EXPECT_EQ(title, field76(""));
  EXPECT_EQ(length, 0);
}

// Running out of console input before E raises IoError.
TEST(TITLL, EndOfConsoleWhileEditingIsAnInputError) {
  EditorBench bench("P//X\n");
  std::string title = field76("ABCDEF");
  int32_t length = 6;
  int32_t entered = 1;
  EXPECT_THROW(bench.editor.TITLL(title, length, entered), records::IoError);
}

// In reply-file mode a line is read afresh even with entered 1, echoed as its 76-column field
// without a prompt, and cut to 76 columns. entered becomes 1, and the console is never read.
TEST(TITLL, ReplyFileModeAlwaysReadsAfreshAndEchoes) {
  lenstest::TempFolder folder;
  const std::string replyFile =
      folder.file("replies.txt", "Upper face\n" + std::string(80, 'w') + "\n");
  EditorBench bench("P//X\nE\n");  // console lines that must not be read
  bench.channels.openRead(records::REPLY_FILE, replyFile);
  bench.replies.useReplyFile();
  std::string title = field76("old title");
  int32_t length = 9;
  int32_t entered = 1;
  bench.editor.TITLL(title, length, entered);
  EXPECT_EQ(title, field76("Upper face"));
  EXPECT_EQ(length, 10);
  entered = 0;
  bench.editor.TITLL(title, length, entered);
  EXPECT_EQ(title, std::string(76, 'w'));
  EXPECT_EQ(length, 76);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(bench.out.str(), field76("Upper face") + "\n" + std::string(76, 'w') + "\n");
}

}  // namespace
