/*
 * Collects the installed games from three registry views and merges them into one list.
 * installedApps() gets its sub-keys and folders from a RegistryAccess, so the walk does not depend
 * on the real registry. NativeRegistryAccess, built only on Windows, reads that one through
 * QSettings and opens the key anew for each question.
 */
#include "games/WindowsGameRegistry.h"

#ifdef _WIN32
#include <QSettings>
#endif

WindowsGameRegistry::WindowsGameRegistry(std::unique_ptr<RegistryAccess> access)
    : m_access(std::move(access))
{ }

QList<InstalledApp> WindowsGameRegistry::installedApps() const
{
    QList<QList<InstalledApp>> views;
    if (!m_access)
        return {};
    // The order decides which duplicate survives: a game under both Machine32 and CurrentUser
    // keeps the Machine32 folder, because mergeInstalledApps() takes the first.
    for (RegistryView view : { RegistryView::Machine32, RegistryView::Machine64, RegistryView::CurrentUser }) {
        QList<InstalledApp> apps;
        for (const QString &name : m_access->subKeys(view))
            apps.append({ name, m_access->folder(view, name) });
        views.append(apps);
    }
    return mergeInstalledApps(views);
}

#ifdef _WIN32
namespace {

class NativeRegistryAccess : public RegistryAccess
{
public:
    QStringList subKeys(RegistryView view) const override
    {
        QSettings key(keyPath(view), format(view));
        return key.childGroups();
    }

    QString folder(RegistryView view, const QString &subKey) const override
    {
        // QSettings separates groups with "/"; a name holding one cannot be read back.
        if (subKey.contains(QLatin1Char('/')))
            return {};
        QSettings key(keyPath(view), format(view));
        key.beginGroup(subKey);
        const QVariant value = key.value(QStringLiteral("Folder"));
        // A "Folder" value of another type, such as a number, counts as missing instead of being
        // converted to text.
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    }

private:
    static QString keyPath(RegistryView view)
    {
        const QString hive
            = view == RegistryView::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
        return hive + QStringLiteral("\\Software\\Unreal Technology\\Installed Apps");
    }

    static QSettings::Format format(RegistryView view)
    {
        // The two machine formats name their view outright, so the result does not depend on
        // whether this program is a 32-bit or a 64-bit build.
        switch (view) {
        case RegistryView::Machine32:
            return QSettings::Registry32Format;
        case RegistryView::Machine64:
            return QSettings::Registry64Format;
        case RegistryView::CurrentUser:
            break;
        }
        return QSettings::NativeFormat;
    }
};

} // namespace

std::unique_ptr<RegistryAccess> createNativeRegistryAccess()
{
    return std::make_unique<NativeRegistryAccess>();
}
#endif
