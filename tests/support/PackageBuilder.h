#pragma once

#include <QByteArray>
#include <QList>

// A compiled package file (System/<Name>.u) built by hand, laid out as the compiler of
// Unreal Engine 1 and 2 writes one: the header, the names, the imports, each object's
// data, and the export table at the end. Only what the class reader needs is real; the
// object data is filler.
class PackageBuilder
{
public:
    struct Export {
        int classRef = 0; // 0: a class
        int superRef = 0;
        int outer = 0;
        int name = 0;
        int serialSize = 16;
        int serialOffset = -1; // -1: where its data was put
    };

    explicit PackageBuilder(int version = 69)
        : version(version)
    {
        nameOf("None");
    }

    // The index of text in the name table, added at its end the first time.
    int nameOf(const QByteArray &text)
    {
        const qsizetype found = names.indexOf(text);
        if (found >= 0)
            return int(found);
        names.append(text);
        return int(names.size() - 1);
    }
    void addClass(const QByteArray &name, int superRef = 0) { exports.append(Export { 0, superRef, 0, nameOf(name) }); }
    // An object of an imported class (import -1: the first).
    void addObject(const QByteArray &name, int classRef = -1) { exports.append(Export { classRef, 0, 0, nameOf(name) }); }

    QByteArray bytes() const
    {
        QByteArray out(36, '\0');
        if (version >= 68) {
            out += QByteArray(16, '\x5A'); // GUID
            appendInt(out, 1); // one generation
            appendInt(out, int(exports.size()));
            appendInt(out, int(names.size()));
        } else {
            appendInt(out, 1); // one GUID in the heritage table, right after
            appendInt(out, int(out.size() + 4));
            out += QByteArray(16, '\x5A');
        }
        const int nameOffset = int(out.size());
        for (const QByteArray &name : names) {
            if (version >= 64)
                out += compact(name.size() + 1);
            out += name + '\0';
            appendInt(out, 0x04070010); // flags
        }
        const int importOffset = int(out.size());
        for (int i = 0; i < imports; ++i) { // Core.Texture, say: names as indexes
            out += compact(0);
            out += compact(0);
            appendInt(out, 0);
            out += compact(0);
        }
        QList<int> dataOffsets;
        for (const Export &e : exports) {
            dataOffsets.append(int(out.size()));
            if (e.serialSize > 0)
                out += QByteArray(e.serialSize, '\xAB');
        }
        const int exportOffset = int(out.size());
        for (qsizetype i = 0; i < exports.size(); ++i) {
            const Export &e = exports[i];
            out += compact(e.classRef);
            out += compact(e.superRef);
            appendInt(out, e.outer);
            out += compact(e.name);
            appendInt(out, 0x00070004); // object flags
            out += compact(e.serialSize);
            if (e.serialSize > 0)
                out += compact(e.serialOffset >= 0 ? e.serialOffset : dataOffsets[i]);
        }
        setInt(out, 0, int(0x9E2A83C1));
        setInt(out, 4, version | (licensee << 16));
        setInt(out, 8, 0x0001); // package flags: may be downloaded
        setInt(out, 12, int(names.size()));
        setInt(out, 16, nameOffset);
        setInt(out, 20, int(exports.size()));
        setInt(out, 24, exportOffset);
        setInt(out, 28, imports);
        setInt(out, 32, importOffset);
        return out;
    }

    // The compact index of the package format: sign, "more" and six bits, then seven
    // bits and "more" per byte, eight bits in a fifth.
    static QByteArray compact(qint64 value)
    {
        QByteArray out;
        quint64 rest = quint64(value < 0 ? -value : value);
        char first = char((value < 0 ? 0x80 : 0) | (rest & 0x3F));
        rest >>= 6;
        if (rest)
            first = char(first | 0x40);
        out += first;
        for (int i = 1; rest && i < 5; ++i) {
            if (i == 4) {
                out += char(rest & 0xFF);
                break;
            }
            char b = char(rest & 0x7F);
            rest >>= 7;
            if (rest)
                b = char(b | 0x80);
            out += b;
        }
        return out;
    }
    static void appendInt(QByteArray &out, int value)
    {
        for (int i = 0; i < 4; ++i)
            out += char((quint32(value) >> (8 * i)) & 0xFF);
    }
    static void setInt(QByteArray &out, qsizetype at, int value)
    {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
    }

    int version;
    int licensee = 0;
    int imports = 1;
    QList<QByteArray> names;
    QList<Export> exports;
};
