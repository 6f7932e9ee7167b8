/*
 * Filters one warning out of Qt's messages, matched by its type and opening words, and passes the
 * others on.
 */
#include "RuntimeDirectoryNotice.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace vcl {
namespace {

QtMessageHandler previousHandler = nullptr;

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  if (previousHandler != nullptr)
    previousHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

// Call once: a second call would store HandleMessage as its own predecessor, and passing a message
// on would never end.
void HideRuntimeDirectoryNotice() { previousHandler = qInstallMessageHandler(HandleMessage); }

}  // namespace vcl
