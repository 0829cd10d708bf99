// The main window when files and the compiler misbehave: a game INI or kelvo.ini that
// cannot be written, a missing compiler, a compiler that floods its output, a huge
// log, damaged settings. The user is told, nothing on disk is lost, and the window
// stays usable. The game folder's path has blanks, parentheses, an apostrophe and
// non-ASCII letters.
#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/LogLineModel.h"
#include "ui/fMain.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestFaultsMainWindow : public QObject
{
    Q_OBJECT

    struct Asked {
        QString text;
        MessageKind kind;
    };

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    QString m_game;
    QList<Asked> m_asked;

    QString system() const { return m_game + QStringLiteral("/System"); }
    QString ini() const { return system() + QStringLiteral("/Game.ini"); }

    void makeGame(const QByteArray &iniBytes)
    {
        QDir().mkpath(system());
        TestSupport::writeBytes(ini(), iniBytes);
    }
    void writeSettings(const QByteArray &extra = {})
    {
        TestSupport::writeBytes(m_state->settingsPath,
            "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Test Game|" + m_game.toUtf8() + "|Game.ini|True\r\n"
                + extra);
    }
    bool installCompiler(const QByteArray &control, const QByteArray &log)
    {
        if (!TestSupport::installStandInCompiler(system() + QStringLiteral("/ucc")))
            return false;
        TestSupport::writeBytes(system() + QStringLiteral("/given.log"), log);
        TestSupport::writeBytes(system() + QStringLiteral("/ucc-standin.ini"), "log=given.log\n" + control);
        return true;
    }
    std::unique_ptr<TfrmMain> makeWindow()
    {
        auto w = std::make_unique<TfrmMain>(*m_state);
        w->show();
        return w;
    }
    QStringList critical() const
    {
        QStringList texts;
        for (const Asked &a : m_asked) {
            if (a.kind == MessageKind::Critical)
                texts.append(a.text);
        }
        return texts;
    }
    bool compile(TfrmMain *w)
    {
        QSignalSpy done(w, &TfrmMain::compileFinished);
        w->CompileCommand();
        return !w->isCompiling() || done.wait(120000);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        m_game = m_dir->filePath(QStringLiteral("Jeux (x86)/L'Été Unreal"));
        m_asked.clear();
        setMessageHandler([this](QWidget *, const MessageRequest &r) {
            m_asked.append({ r.text, r.kind });
            return r.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
        });
    }
    void cleanup()
    {
        setMessageHandler({});
        m_state.reset();
        m_dir.reset();
    }

    // The INI's backup cannot be written (a folder stands in its place, which binds
    // root too): the compile stops before anything is deleted, and says why.
    void compile_iniRewriteRefused_toldAndNothingLost()
    {
        const QByteArray iniBytes("[Editor.EditorEngine]\r\nEditPackages=A\r\nEditPackages=B\r\n");
        makeGame(iniBytes);
        writeSettings("[Compiler]\r\nbBackup=True\r\n[Packages]\r\nNumPkg=2\r\nPackage0=A,True\r\nPackage1=B,True\r\n");
        QVERIFY(QDir().mkpath(ini() + QStringLiteral(".backup")));
        TestSupport::writeBytes(system() + QStringLiteral("/A.u"), "compiled A");
        auto w = makeWindow();
        m_state->packages.move(0, 1); // the list changed: the compile rewrites the INI first

        w->CompileCommand();
        QVERIFY(!w->isCompiling());
        QCOMPARE(critical().size(), 1);
        QVERIFY2(critical().first().contains(QStringLiteral("Game.ini")), qPrintable(critical().first()));
        QCOMPARE(TestSupport::readBytes(ini()), iniBytes);
        QCOMPARE(TestSupport::readBytes(system() + QStringLiteral("/A.u")), QByteArray("compiled A"));
        QVERIFY(m_state->PackagesChanged()); // still to be written
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnCompile"))->isEnabled());
    }

    // kelvo.ini cannot be replaced at shutdown: the user is told and asked whether to close
    // anyway; No keeps the window (and what it would have saved), Yes closes it.
    void shutdown_settingsRefused_toldAndAsked()
    {
        makeGame("[Editor.EditorEngine]\r\nEditPackages=A\r\n");
        writeSettings();
        const QByteArray settings = TestSupport::readBytes(m_state->settingsPath);
        auto w = makeWindow();
        const QString blocked = m_state->settingsPath;
        m_state->settingsPath = m_dir->filePath(QStringLiteral("blocked/kelvo.ini"));
        QVERIFY(QDir().mkpath(m_state->settingsPath)); // a folder where the file would go
        MessageButton answer = MessageButton::No;
        setMessageHandler([this, &answer](QWidget *, const MessageRequest &r) {
            m_asked.append({ r.text, r.kind });
            return r.buttons.contains(MessageButton::Yes) ? answer : MessageButton::OK;
        });
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(critical().size(), 1);
        QVERIFY2(critical().first().contains(QStringLiteral("kelvo.ini")), qPrintable(critical().first()));
        QCOMPARE(m_asked.last().kind, MessageKind::Question);
        answer = MessageButton::Yes;
        QVERIFY(w->close());
        QCOMPARE(TestSupport::readBytes(blocked), settings);
    }

    void compile_noCompiler_toldInTheErrorList()
    {
        makeGame("[Editor.EditorEngine]\r\nEditPackages=A\r\n");
        writeSettings("[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n");
        TestSupport::writeBytes(system() + QStringLiteral("/A.u"), "compiled A");
        auto w = makeWindow();
        QVERIFY(compile(w.get()));
        QVERIFY(w->logPanelOpen());
        const ErrorListModel *errors = w->errorModel();
        QVERIFY(errors->count() >= 2);
        QString all;
        for (int i = 0; i < errors->count(); ++i)
            all += errors->row(i).message + u'\n';
        QVERIFY2(all.contains(QDir::toNativeSeparators(system() + QStringLiteral("/ucc"))), qPrintable(all));
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnCompile"))->isEnabled());
    }

    // Floods of output and a log that is one 10 MB line reach the window whole, and the
    // window stays usable afterwards.
    void compile_floodAndHugeLine_shown()
    {
        makeGame("[Editor.EditorEngine]\r\nEditPackages=A\r\n");
        writeSettings("[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n");
        QByteArray printed;
        for (int i = 0; i < 20000; ++i)
            printed += "Compiling line " + QByteArray::number(i) + "\n";
        TestSupport::writeBytes(system() + QStringLiteral("/printed.txt"), printed);
        QVERIFY(installCompiler("stdout=printed.txt\n", QByteArray(10 * 1024 * 1024, 'q') + " Error: late"));
        auto w = makeWindow();
        QVERIFY(compile(w.get()));
        QCOMPARE(w->logModel()->lineCount(), 1);
        QCOMPARE(w->logModel()->line(0).size(), 10 * 1024 * 1024 + 12);
        QVERIFY(w->logPanelOpen()); // "Error:" failed the run
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnCompile"))->isEnabled());
    }

    // Damaged settings and an odd game INI: the window starts, lists what it can, and
    // a later close writes a sound kelvo.ini.
    void startUp_damagedSettingsAndOddIni()
    {
        // The compiler's section twice, with another between: both parts are the list.
        static const char odd[] = "[Editor.EditorEngine]\r\nEditPackages=First\r\n[X]\r\nN=\0\0\r\n[editor.editorengine]\r\n"
                                  "EditPackages=\xC3\x9Cn\xC3\xAF\r\nEditPackages=Last";
        makeGame(QByteArray(odd, sizeof odd - 1));
        TestSupport::writeBytes(m_state->settingsPath,
            "[Main]\r\nHWndSize=abc,\x01\r\nHWndPos=-99999999999,7\r\nActiveView=42\r\n"
            "[Packages]\r\nNumPkg=-4\r\nPackage0=First,True\r\n"
            "[InstalledGames]\r\nNumGames=2000000000\r\nActiveGame=-3\r\nGame0=G|"
                + m_game.toUtf8() + "|Game.ini|True\r\nGame-1=Bad|/|x|True\r\n");
        auto w = makeWindow();
        QCOMPARE(
            m_state->packages.names(), (QStringList { QStringLiteral("First"), QStringLiteral("Ünï"), QStringLiteral("Last") }));
        QCOMPARE(m_state->packages.checkedCount(), 0); // ActiveGame does not name this game
        w->close();
        QVERIFY(critical().isEmpty());
        AppState again;
        again.settingsPath = m_state->settingsPath;
        WindowSettings window;
        ReadSettingsFile(again, window);
        QVERIFY(again.Games.size() < 100);
    }
};

QTEST_MAIN(TestFaultsMainWindow)
#include "tst_faults_mainwindow.moc"
