/*
 * Builds the course path afresh per call from two stored fields.
 */
#include "player/core/PlayerState.h"

#include "platform/files/Files.h"

namespace lumo::core {

QString PlayerState::CourseFolder() const { return files::Join(programFolder, courseFolderName); }

}  // namespace lumo::core
