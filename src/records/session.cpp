#include "records/session.h"

#include <ostream>
#include <unistd.h>

namespace records {

int runSession(Channels& channels, std::ostream& errors, const std::function<void()>& session) {
  int status = 0;
  std::string message;
  try {
    session();
    channels.flush(CONSOLE_OUT);
  } catch (const IoError& error) {
    status = 2;
    message = error.hasPlace() ? error.what() : std::string("input/output error: ") + error.what();
  } catch (const StopRun& stop) {
    status = stop.status();
    message = stop.what();
  }
  const std::string closing = channels.closeAll();
  if (status != 0) errors << "lensdesign: " << message << '\n';
  if (!closing.empty()) {
    errors << "lensdesign: input/output error: " << closing << '\n';
    if (status == 0) status = 2;
  }
  errors.flush();
  return status;
}

void noteStandardConsole(Channels& channels) {
  channels.noteConsoleFiles(identityOfDescriptor(STDIN_FILENO),
                            identityOfDescriptor(STDOUT_FILENO));
}

}  // namespace records
