#include "games/EditorCommand.h"

#include "core/LineFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// One pass over the text, so a file name holding "%l" is not replaced again.
QString substitute(const QString &token, const QString &file, const QString &line, bool *usedFile)
{
    QString out;
    out.reserve(token.size() + file.size());
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c != u'%' || i + 1 >= token.size()) {
            out += c;
            continue;
        }
        const QChar next = token[i + 1].toLower();
        if (next == u'f') {
            out += file;
            *usedFile = true;
        } else if (next == u'l') {
            out += line;
        } else if (next == u'%') {
            out += u'%';
        } else {
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

// Whether program names a file: a path as it stands, a bare name on PATH. A file that
// cannot be run is left to the system to refuse, in its own words.
bool programExists(const QString &program)
{
    const QString path = QDir::fromNativeSeparators(program);
    if (path.contains(u'/'))
        return QFileInfo(path).isFile();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

EditorStart startEditor(const EditorLaunch &launch)
{
    // Checked first: the system's own words for a missing program ("execve: No such
    // file or directory") do not tell the user that it is the program that is missing.
    if (launch.program.isEmpty() || !programExists(launch.program))
        return { EditorStart::Result::NotFound, {} };
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    if (!process.startDetached())
        return { EditorStart::Result::Failed, process.errorString() };
    return { EditorStart::Result::Started, {} };
}

EditorCommand::EditorCommand(const QString &setting)
    : m_tokens(QProcess::splitCommand(setting))
{ }

QString EditorCommand::readSetting(const QString &settingsPath)
{
    if (!QFileInfo(settingsPath).isFile())
        return {};
    const QStringList lines = LineFile::read(settingsPath).lines;
    bool inMain = false;
    for (const QString &raw : lines) {
        const QStringView line = QStringView(raw).trimmed();
        if (line.startsWith(u'[')) {
            inMain = line.compare(QLatin1String("[Main]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Editor"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed().toString();
    }
    return {};
}

EditorLaunch EditorCommand::launchFor(const QString &file, int line) const
{
    EditorLaunch launch;
    if (m_tokens.isEmpty())
        return launch;
    const QString lineText = QString::number(qMax(line, 1));
    bool usedFile = false;
    // The program itself is taken as written: a path such as C:\Tools\50%fix\ed.exe must not change.
    launch.program = m_tokens.first();
    for (qsizetype i = 1; i < m_tokens.size(); ++i)
        launch.arguments.append(substitute(m_tokens[i], file, lineText, &usedFile));
    if (!usedFile)
        launch.arguments.append(file);
    return launch;
}
