/*
 * Works out what a compile would do before it starts, and gathers the settings for the run.
 * planCompile checks the ticked names on disk, then against the list of the INI that
 * compilerIniPath finds in the parameters; compileRequest builds its result separately from the
 * loaded state.
 */
#include "compiler/CompilePlan.h"

#include "compiler/CompileRun.h"
#include "compiler/CompileTexts.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "packages/EditPackages.h"
#include "packages/NewPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

QString compilerIniPath(const QString &systemDir, const QString &params)
{
    const QStringList tokens = QProcess::splitCommand(params);
    for (QString token : tokens) {
        while (token.startsWith(u'-'))
            token.remove(0, 1);
        // A bare "ini=" (size 4) names no file, so the search goes on; the first token with a name
        // wins. "--INI=a\b.ini" gives a/b.ini under systemDir.
        if (!token.startsWith(QLatin1String("ini="), Qt::CaseInsensitive) || token.size() == 4)
            continue;
        const QString name = QString(token.mid(4)).replace(u'\\', u'/');
        return QDir::isAbsolutePath(name) ? name : AppPaths::joinPath(systemDir, name);
    }
    return {};
}

CompilePlan planCompile(const QString &gamePath, const QString &systemDir, const QStringList &ticked, const QString &params)
{
    CompilePlan plan;
    const QDir system(systemDir);
    for (const QString &name : ticked) {
        // Without a compiled file there is nothing to set aside, so such a package is not reported
        // as lacking sources either.
        if (!QFileInfo(system.filePath(name + QStringLiteral(".u"))).isFile())
            continue;
        plan.compiledFiles.append(name + QStringLiteral(".u"));
        if (!QFileInfo(classesFolder(gamePath, name)).isDir())
            plan.withoutSources.append(name);
    }

    plan.compilerIni = compilerIniPath(systemDir, params);
    if (plan.compilerIni.isEmpty())
        return plan;
    QStringList listed;
    try {
        listed = readEditPackageNames(plan.compilerIni);
    } catch (const FileError &e) {
        // The file results stay valid, but notInCompilerList is empty here because nothing was
        // compared, not because every package is listed.
        plan.compilerIniError = e.message();
        return plan;
    }
    for (const QString &name : ticked) {
        const bool found = std::any_of(
            listed.cbegin(), listed.cend(), [&](const QString &l) { return l.compare(name, Qt::CaseInsensitive) == 0; });
        if (!found)
            plan.notInCompilerList.append(name);
    }
    return plan;
}

CompileRequest compileRequest(const AppState &state, const QStringList &ticked, const QString &params)
{
    CompileRequest request;
    request.systemDir = state.systemDir();
    request.gameIniPath = state.packages.source().iniPath;
    request.packageList = state.packages.names();
    request.tickedPackages = ticked;
    request.backup = state.bBackup;
    request.params = params;
    setCompileTexts(request, state.ui);
    return request;
}
