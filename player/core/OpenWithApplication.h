#pragma once
// Opening a document with the application associated to it, and telling the learner in the
// configured words when that fails.
#include "platform/desktop/Desktop.h"

#include <QString>

namespace lumo::core {

struct InterfaceText;
class MessageSink;

// The key of the interface text that explains a failed open request ("FNF" for 2, ...), or
// the empty text for a success.
QString OpenFailureKey(int result);

// Asks the desktop to carry out verb on file. A file whose name holds ".EXE" (any case) is
// asked for hidden. True when the application was started (or is being started). On failure
// the message of the result code is shown (title RepyErrHdr, exclamation icon), except when
// the desktop says "file not found" while the file is there: then false without a message. A
// failure the desktop learns only after this has returned is shown the same way when it comes.
bool OpenWithApplication(desktop::Desktop &desktop, MessageSink &messages, const InterfaceText &text,
                         const QString &file, desktop::ShowMode mode, const QString &parameters, const QString &folder,
                         const QString &verb);

}  // namespace lumo::core
