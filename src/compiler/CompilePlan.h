#pragma once

#include <QString>
#include <QStringList>

class AppState;
struct CompileRequest;

// What compiling the ticked packages will do to the game's files, worked out before
// anything happens so that the user can be asked about it. The window and kelvo-make
// both decide from it.
struct CompilePlan {
    QStringList compiledFiles; // "<name>.u" of the ticked packages that have one: set aside first
    QStringList withoutSources; // ticked packages with a compiled file and no sources: cannot be rebuilt
    // The INI whose list "ucc make" builds when the parameters name one ("ini=FILE"),
    // and the ticked packages that list does not name: the compiler would not rebuild
    // them. Empty when the parameters name no INI (the game's own list is the list).
    QString compilerIni;
    QStringList notInCompilerList;
    QString compilerIniError; // why that INI could not be read; empty when it could
};

CompilePlan planCompile(const QString &gamePath, const QString &systemDir, const QStringList &ticked, const QString &params);

// The INI the parameters name with "ini=FILE" (any letter case, dashes before it are
// ignored, as ucc does), as a path: a relative name starts from systemDir, "\" separates
// folders. Empty when they name none.
QString compilerIniPath(const QString &systemDir, const QString &params);

// The run that compiles the ticked packages of the loaded list: the list's own INI and
// game, the backup option and the language file's texts. The window and kelvo-make
// start the same run; each saves a changed list first.
CompileRequest compileRequest(const AppState &state, const QStringList &ticked, const QString &params);
