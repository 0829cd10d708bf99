// Reading the classes of a compiled package: any bytes are read or refused without a
// read outside them (the view is the fuzzer's own buffer, exactly as long as the input,
// so a read past its end is caught); a refusal says why; bytes added after a readable
// package change nothing, since every table and object lies inside the file.
#include "FuzzSupport.h"

#include "packages/CompiledPackage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CompiledClasses read = readCompiledClasses(bytes);
    if (!read.ok()) {
        FUZZ_CHECK(read.classes.isEmpty());
        return 0;
    }
    FUZZ_CHECK(read.version >= 61 && read.version <= 129);
    for (const QString &name : read.classes)
        FUZZ_CHECK(!name.contains(QChar(0)));
    const QByteArray longer = bytes.toByteArray() + QByteArray(7, '\xFF');
    const CompiledClasses again = readCompiledClasses(longer);
    FUZZ_CHECK(again.ok() && again.classes == read.classes && again.version == read.version);
    return 0;
}
