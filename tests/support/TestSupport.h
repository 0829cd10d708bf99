#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The folder of real game files, or an empty text when it is not beside the project.
QString realWorldDir();

void writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// Every byte of data with each CR LF, lone CR and lone LF replaced by CR LF, and a
// final CR LF added when missing: what a line file writes back for data it read.
QByteArray withCrLf(const QByteArray &data);

// Runs body in a forked child whose file size limit is limitBytes; returns the
// child's wait status. Used to cut a write off half-way.
int runWithFileSizeLimit(qint64 limitBytes, bool ignoreSignal, void (*body)(const QString &), const QString &arg);

} // namespace TestSupport

class AppState;
#include <QStringList>

namespace TestSupport {

// Sets up gamePath as the one game of the table and chooses it: its System folder gets
// an INI named ini listing packages, and the list is loaded from it as the window would.
void chooseGame(AppState &state, const QString &gamePath, const QStringList &packages,
                const QString &ini = QStringLiteral("Game.ini"));

} // namespace TestSupport
