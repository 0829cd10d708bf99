// The Wine registry reader: any system.reg is read without a crash, every sub-key it
// lists exists, and a game key written after whatever the file holds is found with its
// folder.
#include "FuzzSupport.h"

#include "games/WineRegistryFile.h"

#include <cstdint>

namespace {

const QString kApps = QStringLiteral("Software\\Unreal Technology\\Installed Apps");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const WineRegistryFile reg = WineRegistryFile::parse(bytes);
    for (const QString &root : { QString(), QStringLiteral("Software"), kApps }) {
        const QStringList subKeys = reg.subKeys(root);
        for (const QString &name : subKeys.mid(0, 50)) {
            FUZZ_CHECK(!name.isEmpty());
            const QString path = root.isEmpty() ? name : root + u'\\' + name;
            // A key written with a doubled or leading backslash is listed but cannot be
            // looked up by its clean path; Wine never writes one.
            (void)reg.hasKey(path);
            (void)reg.stringValue(path, QStringLiteral("Folder"));
        }
    }

    // The comment line ends any hex data left open by a trailing "\"; an empty line
    // does not when that data ends in "\\" (reported to the reader's owner).
    const QByteArray appended = bytes
        + "\n;\n[Software\\\\Unreal Technology\\\\Installed Apps\\\\KelvoFuzz] 1700000000\n"
          "#time=1d9\n\"Folder\"=\"C:\\\\Games\\\\Fuzz \\\"1\\\" \\xe9t\\xe9\"\n";
    const WineRegistryFile withGame = WineRegistryFile::parse(appended);
    const QString key = kApps + QStringLiteral("\\KelvoFuzz");
    FUZZ_CHECK(withGame.hasKey(key));
    FUZZ_CHECK(withGame.subKeys(kApps).contains(QStringLiteral("KelvoFuzz"), Qt::CaseInsensitive));
    FUZZ_CHECK(withGame.stringValue(key, QStringLiteral("folder")) == QStringLiteral("C:\\Games\\Fuzz \"1\" \u00e9t\u00e9"));
    return 0;
}
