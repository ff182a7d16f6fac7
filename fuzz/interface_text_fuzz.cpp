// Feeds arbitrary bytes to the interface text reader: both passes, message formatting and
// placeholder filling must never crash, and every entry must land where its rules say.
#include "platform/text/Text.h"
#include "player/core/InterfaceText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString content = lumo::text::DecodeText(bytes);

    lumo::text::TextStream early(content);
    for (const lumo::core::ControlText &t : lumo::core::ApplyCourseSelectionTexts(early))
        if (t.window != QLatin1String("CourseSelection"))
            std::abort();

    lumo::core::InterfaceText text;
    lumo::text::TextStream full(content);
    lumo::core::LoadInterfaceText(full, text);
    for (const lumo::core::ControlText &t : text.controls)
        if (t.window == QLatin1String("CourseSelection") || t.control.isEmpty())
            std::abort();
    for (const QString &key : lumo::core::InterfaceText::KeptKeys())
        if (key.startsWith(QLatin1String("Test_")) && text.Get(key).contains(u'>'))
            std::abort();

    // The first line as a message, the rest as its values.
    const qsizetype nl = content.indexOf(u'\n');
    const QString message = content.left(nl < 0 ? content.size() : nl);
    const QString values = nl < 0 ? QString() : content.mid(nl + 1);
    const QString filled = lumo::core::FillPlaceholders(message, values);
    if (message.count(u'#') == 0 && filled != message)
        std::abort();
    if (lumo::core::FormatMessageText(message).contains(u'>'))
        std::abort();
    return 0;
}
