// Decoding a line file: whatever the bytes, reading what was written gives the same
// lines in the same encoding, and 8-bit and UTF-8 files keep every byte, their line
// ends too unless they mixed several kinds (then every line ends in CR LF). A log read
// as bytes and line starts gives the same lines.
#include "FuzzSupport.h"

#include "core/LineFile.h"
#include "core/LogText.h"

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
    // A log held as bytes and line starts reads the same lines.
    FUZZ_CHECK(LogText::fromBytes(bytes).toStringList() == first.lines);

    using E = LineFile::Encoding;
    if (first.encoding == E::Ansi || first.encoding == E::Utf8 || first.encoding == E::Utf8Bom) {
        const qsizetype mark = first.encoding == E::Utf8Bom ? 3 : 0;
        const QByteArray text = bytes.mid(mark);
        const qsizetype crLf = text.count("\r\n");
        const bool mixed = (crLf > 0) + (text.count('\n') > crLf) + (text.count('\r') > crLf) > 1;
        FUZZ_CHECK(written == (mixed ? bytes.left(mark) + withCrLf(FuzzSupport::rawLines(text)) : bytes));
    }
    for (const QString &line : first.lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    return 0;
}
