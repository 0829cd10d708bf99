#pragma once

#include "core/Settings.h"

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The folder the real-data tests read (real logs, INIs, .upkg and language files):
// KELVO_REALWORLD_DIR as configured, by default ../shared/realworld beside the sources.
QString realWorldLookedFor();
// That folder as an absolute path, or an empty text when it is not there.
QString realWorldDir();
// Whether KELVO_REQUIRE_REALWORLD=1 is set: a missing real sample then fails the test
// that reads it instead of skipping it, so a build without the samples is not green.
bool realWorldRequired();
// Why the real sample at relative (a path inside the folder; the folder itself when
// empty) cannot be read, naming what was looked for; an empty text when it can.
QString realWorldMissing(const QString &relative = {});

// Copies the stand-in compiler the project builds (kelvo-ucc-standin) to target and
// makes it executable. On failure it says why through qWarning and returns false: a
// missing stand-in is a broken build, so callers fail rather than skip.
bool installStandInCompiler(const QString &target);

void writeBytes(const QString &path, const QByteArray &bytes);
// A one-byte file (and its folders) modified hoursAgo hours before a fixed moment.
void writeAged(const QString &path, int hoursAgo);
QByteArray readBytes(const QString &path);

// Every byte of data with each CR LF, lone CR and lone LF replaced by CR LF, and a
// final CR LF added when missing: what a line file writes back for data it read.
QByteArray withCrLf(const QByteArray &data);

// Runs body in a forked child whose file size limit is limitBytes; returns the
// child's wait status. Used to cut a write off half-way.
int runWithFileSizeLimit(qint64 limitBytes, bool ignoreSignal, void (*body)(const QString &), const QString &arg);

// A row of the game editor as discovery or the Options dialog makes it.
GameEntry gameRow(const QString &name, const QString &path, const QString &ini, const QStringList &moreInis = {});

} // namespace TestSupport

class AppState;
#include <QStringList>

namespace TestSupport {

// Sets up gamePath as the one game of the table and chooses it: its System folder gets
// an INI named ini listing packages, and the list is loaded from it as the window would.
void chooseGame(
    AppState &state, const QString &gamePath, const QStringList &packages, const QString &ini = QStringLiteral("Game.ini"));

} // namespace TestSupport

// Ends the current test when the real sample at relative (see realWorldMissing) is not
// there: a skip naming the path looked for, or a failure under KELVO_REQUIRE_REALWORLD=1.
#define KELVO_REQUIRE_REALWORLD(relative)                                                                                        \
    do {                                                                                                                         \
        const QString kelvoMissing_ = TestSupport::realWorldMissing(relative);                                                   \
        if (!kelvoMissing_.isEmpty()) {                                                                                          \
            if (TestSupport::realWorldRequired())                                                                                \
                QFAIL(qPrintable(kelvoMissing_));                                                                                \
            QSKIP(qPrintable(kelvoMissing_));                                                                                    \
        }                                                                                                                        \
    } while (false)
