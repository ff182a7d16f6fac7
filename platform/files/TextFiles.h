#pragma once
// Text files of a program folder or course package, read through the file-system layer: names
// matched without regard to case, the bytes unscrambled where the file is scrambled, then
// decoded once (valid UTF-8 as UTF-8, anything else as Windows-1252).
#include "platform/text/Text.h"

#include <QString>
#include <optional>

namespace lumo::files {

// folder + name (names matched without regard to case); nullopt when the file is missing or
// unreadable.
std::optional<text::TextStream> OpenTextForReading(const QString &folder, const QString &name,
                                                   text::Scrambled scrambled = text::Scrambled::No);
// Creates the folder and an empty file when missing, then opens it.
text::TextStream OpenTextEnsuringFile(const QString &folder, const QString &name,
                                      text::Scrambled scrambled = text::Scrambled::No);

}  // namespace lumo::files
