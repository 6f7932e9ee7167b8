/*
 * Waits for the message box to close before halting, so the reason can be read first.
 */
#include "FatalError.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

void FatalError(const std::string& message) {
  vcl::MessageDlg(message, vcl::mtWarning, vcl::mbOK, 0);
  vcl::Halt(0);
}
