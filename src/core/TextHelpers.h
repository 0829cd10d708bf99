#pragma once

#include <QString>
#include <QStringList>

// Field n (from 1) of text split at delimiter; empty when there are fewer fields.
QString ExtractField(QStringView text, QChar delimiter, int n);
int CountChar(QStringView text, QChar ch);
// ASCII letters, digits and "_" only; the empty text passes.
bool IsValidPackageName(QStringView name);
// "true"/"false" in any letter case; anything else is false.
bool isTrueText(QStringView text);
// Replaces "\n" (either case) by CR LF and "%s" (either case) by value.
QString expandMessage(QString text, const QString &value = {});

// The names among candidates that differ from name by at most two letters (a letter
// left out, added, changed or two swapped), letter case aside; the closest first.
QStringList nearNames(const QString &name, const QStringList &candidates);
// What kelvo-make adds to "unknown package": "did you mean A, B?", or that none is near.
QString nearNamesHint(const QString &name, const QStringList &candidates);
