#pragma once
// The desktop as the player uses it: sounds come from the program folder, the connection check
// and everything else from the machine's desktop.
#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"

#include <memory>

namespace lumo::app {

class ProgramDesktop : public core::DesktopServices {
public:
    explicit ProgramDesktop(const core::PlayerState &state) : m_state(state), m_desktop(desktop::CreateSystemDesktop())
    {
    }
    void PlaySound(const QString &name) override { m_desktop->PlaySound(files::Join(m_state.programFolder, name)); }
    bool IsOnline() override { return m_desktop->IsOnline(); }
    desktop::Desktop &System() { return *m_desktop; }

private:
    const core::PlayerState &m_state;
    std::unique_ptr<desktop::Desktop> m_desktop;
};

}  // namespace lumo::app
