/*
 * Runs the dialogue so that its endings meet one exit: an IoError or StopRun becomes an exit
 * status and a message, the channels are then closed, and each message goes to the error stream.
 */
#include "records/session.h"

#include <ostream>
#include <unistd.h>

#include "files/exit_status.h"

namespace records {

int runSession(Channels& channels, std::ostream& errors, const std::function<void()>& session) {
  int status = files::EXIT_DONE;
  std::string message;
  try {
    session();
    channels.flush(CONSOLE_OUT);
  } catch (const IoError& error) {
    status = files::EXIT_IO_ERROR;
    message = error.hasPlace() ? error.what() : std::string("input/output error: ") + error.what();
  } catch (const files::StopRun& stop) {
    status = stop.status();
    message = stop.what();
  }
  const std::string closing = channels.closeAll();
  if (status != files::EXIT_DONE) errors << "lensdesign: " << message << '\n';
  if (!closing.empty()) {
    errors << "lensdesign: input/output error: " << closing << '\n';
    // A failed close turns only an otherwise clean run into an input/output error; an earlier
    // status stays, though both lines are printed.
    if (status == files::EXIT_DONE) status = files::EXIT_IO_ERROR;
  }
  errors.flush();
  return status;
}

void noteStandardConsole(Channels& channels) {
  channels.noteConsoleFiles(identityOfDescriptor(STDIN_FILENO),
                            identityOfDescriptor(STDOUT_FILENO));
}

}  // namespace records
