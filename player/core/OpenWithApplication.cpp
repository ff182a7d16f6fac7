#include "player/core/OpenWithApplication.h"

#include "platform/files/Files.h"
#include "player/core/InterfaceText.h"
#include "player/core/MessageSink.h"

namespace lumo::core {

QString OpenFailureKey(int result)
{
    if (desktop::Succeeded(result))
        return {};
    switch (result) {
    // Codes 0 and 8 share one text, and a failure code not listed here gets "GenericErr".
    case 0:
    case 8: return QStringLiteral("OOM");
    case 2: return QStringLiteral("FNF");
    case 3: return QStringLiteral("PNF");
    case 5: return QStringLiteral("PFAE");
    case 11: return QStringLiteral("BadFormat");
    case 26: return QStringLiteral("SV");
    case 27: return QStringLiteral("AsocInCmpt");
    case 28: return QStringLiteral("DDETimeOut");
    case 29: return QStringLiteral("DDEFail");
    case 30: return QStringLiteral("Busy");
    case 31: return QStringLiteral("NOAsoc");
    case 32: return QStringLiteral("DLLNF");
    default: return QStringLiteral("GenericErr");
    }
}

namespace {
// The message of a failed request, now or when the opener reports it later.
void TellFailure(MessageSink &messages, const InterfaceText &text, const QString &file, int result)
{
    if (result == desktop::kFileNotFound && files::FileExists(file))
        return;
    messages.ShowMessage(text.RepyErrHdr, text.Get(OpenFailureKey(result)), MessageIcon::Exclamation);
}
}  // namespace

bool OpenWithApplication(desktop::Desktop &desktop, MessageSink &messages, const InterfaceText &text,
                         const QString &file, desktop::ShowMode mode, const QString &parameters, const QString &folder,
                         const QString &verb)
{
    if (file.toUpper().contains(QLatin1String(".EXE")))
        mode = desktop::ShowMode::Hidden;
    // The messages and texts live as long as the program; the desktop drops a report still to
    // come when it goes.
    const int result = desktop.Open(verb, file, mode, parameters, folder,
                                    [&messages, &text, file](int late) { TellFailure(messages, text, file, late); });
    if (desktop::Succeeded(result))
        return true;
    TellFailure(messages, text, file, result);
    return false;
}

}  // namespace lumo::core
