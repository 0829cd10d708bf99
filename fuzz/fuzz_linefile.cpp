// Decoding a line file: whatever the bytes, reading what was written gives the same
// lines in the same encoding, and 8-bit and UTF-8 files keep every byte but their
// line ends.
#include "FuzzSupport.h"

#include "core/LineFile.h"

#include <cstdint>

namespace {

// Each CR LF, lone CR and lone LF becomes CR LF, and a missing final one is added.
QByteArray withCrLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const LineFile first = LineFile::fromBytes(bytes);
    const QByteArray written = first.toBytes();
    const LineFile second = LineFile::fromBytes(written);
    FUZZ_CHECK(second.encoding == first.encoding);
    FUZZ_CHECK(second.lines == first.lines);
    FUZZ_CHECK(second.toBytes() == written);

    using E = LineFile::Encoding;
    if (first.encoding == E::Ansi || first.encoding == E::Utf8) {
        FUZZ_CHECK(written == withCrLf(FuzzSupport::rawLines(bytes)));
    } else if (first.encoding == E::Utf8Bom) {
        FUZZ_CHECK(written == "\xEF\xBB\xBF" + withCrLf(FuzzSupport::rawLines(bytes.mid(3))));
    }
    for (const QString &line : first.lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    return 0;
}
