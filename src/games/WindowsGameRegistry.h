#pragma once

#include "games/GameRegistry.h"

#include <QStringList>

#include <memory>

// The places "Software\Unreal Technology\Installed Apps" is read from, in reading order:
// HKLM's 32-bit view (where 32-bit games write, under WOW6432Node), HKLM's 64-bit view,
// then HKEY_CURRENT_USER (where store installs write).
enum class RegistryView { Machine32, Machine64, CurrentUser };

// Read-only access to the Installed Apps key of one view; the Windows build reads the real
// registry, tests give a fake.
class RegistryAccess
{
public:
    virtual ~RegistryAccess() = default;
    // Names of the key's sub-keys in the order listed; empty when the key cannot be opened.
    virtual QStringList subKeys(RegistryView view) const = 0;
    // The string value "Folder" of one sub-key; empty when missing.
    virtual QString folder(RegistryView view, const QString &subKey) const = 0;
};

// Walks the three views in order; the first sighting of a sub-key wins.
class WindowsGameRegistry : public GameRegistry
{
public:
    explicit WindowsGameRegistry(std::unique_ptr<RegistryAccess> access);
    QList<InstalledApp> installedApps() const override;

private:
    std::unique_ptr<RegistryAccess> m_access;
};

#ifdef _WIN32
// The real registry through QSettings' native formats.
std::unique_ptr<RegistryAccess> createNativeRegistryAccess();
#endif
