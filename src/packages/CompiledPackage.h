#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The classes a compiled package (System/<Name>.u) defines, read from its tables alone:
// the header, the name table and the export table. An export whose class reference is
// null is a class (the class of a class is Class itself, which no table names).
struct CompiledClasses {
    int version = 0; // the file version (the low 16 bits of the header's version)
    QStringList classes; // in the export table's order, as the names table writes them
    QString error; // why the bytes are no package this reader knows; empty when read
    bool ok() const { return error.isEmpty(); }
};

// Reads the package file formats of Unreal Engine 1 and 2 (file versions 61 to 129: Unreal,
// Unreal Tournament, UT2003/UT2004 and the games built on them). Later versions (Unreal
// Engine 3 and on, whose header and export entries hold more fields) are refused with a
// message that says so. Never reads outside bytes: a damaged file (another tag, counts or
// offsets beyond the file, a negative size, a compact index longer than five bytes or
// beyond 32 bits, a name index out of range) gives an error naming what is wrong.
CompiledClasses readCompiledClasses(QByteArrayView bytes);
