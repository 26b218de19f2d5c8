#include "capture/CaptureBackendRegistry.h"

#include "app/SettingDeclarations.h"
#include "platform/SoundPlayer.h"

namespace sd {

CaptureBackendRegistry::CaptureBackendRegistry(SettingsRegistry *declarations)
    : m_declarations(declarations)
{
}

CaptureBackendRegistry::~CaptureBackendRegistry() = default;

bool CaptureBackendRegistry::add(CaptureBackendEntry entry)
{
    if (!entry.create || entry.cardTypes.isEmpty())
        return false;
    for (CardType type : entry.cardTypes) {
        if (find(type))
            return false;
    }
    if (m_declarations && entry.settings)
        m_declarations->add(*entry.settings);
    m_entries.push_back(std::move(entry));
    return true;
}

const CaptureBackendEntry *CaptureBackendRegistry::find(CardType type) const
{
    for (const CaptureBackendEntry &entry : m_entries) {
        if (entry.cardTypes.contains(type))
            return &entry;
    }
    return nullptr;
}

std::unique_ptr<CaptureSettingsDialog> CaptureBackendRegistry::createSettingsDialog(const CaptureSettingsDialogRequest &request) const
{
    if (!request.backend)
        return nullptr;
    for (const CaptureBackendEntry &entry : m_entries) {
        if (!entry.settingsDialog)
            continue;
        if (std::unique_ptr<CaptureSettingsDialog> dialog = entry.settingsDialog(request))
            return dialog;
    }
    return nullptr;
}

std::unique_ptr<SoundPlayer> CaptureBackendRegistry::createSoundPlayer(Warn warn) const
{
    if (m_soundPlayer) {
        if (std::unique_ptr<SoundPlayer> player = m_soundPlayer(std::move(warn)))
            return player;
    }
    return std::make_unique<NullSoundPlayer>();
}

} // namespace sd
