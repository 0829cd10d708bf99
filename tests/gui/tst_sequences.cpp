// Random sequences of what a user does in the main window and its dialogs, checked after
// every step against a small model of what must be true: the game INIs hold their own
// lines or a list the user confirmed for that game, the window shows the chosen game's
// list, compiled files go only for ticked packages of the chosen game, and confirmed
// settings reach kelvo.ini. Fixed seeds here; KELVO_SEQUENCE_SEEDS and
// KELVO_SEQUENCE_STEPS make longer runs (scripts/fuzz.sh runs some).
#include "core/AppState.h"
#include "core/IniStore.h"
#include "support/TestSupport.h"
#include "ui/AppWindows.h"
#include "ui/Dialogs.h"
#include "ui/fAddPkg.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <random>
#include <set>

namespace {

// One game as the model knows it: a folder, an INI name, and (by the key both make)
// the lines of that INI, its folders and compiled files.
struct GameRowModel {
    QString name, path, ini;
    // No value means that the game uses the default parameters. An empty string is a value of its
    // own: this game runs with none.
    std::optional<QString> params = std::nullopt;
    // The model splits this key at the bar into folder and INI name. Two rows with the same folder
    // and INI share one key, and with it the same lines and remembered ticks, whatever their
    // names.
    QString key() const { return gameKey(path, ini); }
};

// One message and the answer given to it. The model never decides an answer itself; it reads these
// records after an action to learn which way the window must have gone.
struct Asked {
    QString text;
    MessageKind kind;
    MessageButton answer;
};

// The INI around the package lines: the block always stands at the end of
// [Editor.EditorEngine], so a rewrite of any list puts it back in the same place.
const QByteArray kIniHead
    = "; Kelvo test game, caf\xe9 \xa9\r\n[Engine.Engine]\r\nGameName=Test\r\n[Editor.EditorEngine]\r\nCacheSizeMegs=32\r\n";
// Lines that resemble package lines but are not: another key with the same beginning, and the same
// key in another section. Rewriting a list must leave both as they are.
const QByteArray kIniTail = "[Other]\r\nEditPackagesInPath=..\\Mods\r\neditpackages=NotOne\r\n";

// The exact bytes expected on disk for a list. An empty list gives the head followed directly by
// the tail.
QByteArray iniBytes(const QStringList &packages)
{
    QByteArray block;
    for (const QString &p : packages)
        block += "EditPackages=" + p.toLatin1() + "\r\n";
    return kIniHead + block + kIniTail;
}

} // namespace

// Each action does something in the real window, then applies the same step to the model fields,
// using the recorded answers. Product code is not asked what the model should be, so a difference
// between the two is a failure and not a shared mistake.
class TestSequences : public QObject
{
    Q_OBJECT

    // The world outside Kelvo: folders, INIs, compiled files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::map<QString, QStringList> m_iniLines; // by game key: package lines on disk (no entry: no INI)
    // Keyed by folder rather than by game key, because two rows with different INIs in one folder
    // share the compiled files.
    std::map<QString, std::set<QString>> m_uFiles; // by game folder: compiled packages present
    std::map<QString, std::set<QString>> m_folders; // by game folder: packages with a Classes folder
    // This has an effect only while the backup option is on; without it no backup is written and
    // the save goes through.
    std::set<QString> m_refusing; // keys whose INI backup cannot be written

    // What Kelvo must show and remember.
    QList<GameRowModel> m_table;
    // Row in m_table, or -1 when no game is chosen, which happens once the table has been emptied.
    int m_chosen = -1;
    QStringList m_list;
    std::set<QString> m_ticked;
    // Set by adding, removing and moving, not by ticking. Ticks go to kelvo.ini and need no save
    // question.
    bool m_changed = false;
    // By game key. An entry may name packages that are no longer in the list; they count again
    // only if the name is in the list when it is loaded.
    std::map<QString, std::set<QString>> m_tickMemory;
    bool m_backup = false;
    QString m_params = QStringLiteral("-silent"); // the default ones

    // Declared before the window, so it is destroyed after it; the explicit resets keep the same
    // order.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TfrmMain> m_window;
    // Source of every choice in a run. The same seed and step count repeat the same sequence as
    // long as the actions draw the same number of values in the same order.
    std::mt19937 m_rng;
    // Emptied before each step, so answerTo finds only questions asked by the action at hand.
    QList<Asked> m_asked;
    QStringList m_trace;

    // Gives 0 to n-1. For n of 0 or less it returns 0 without drawing, so callers that index a
    // list have to rule out an empty one first.
    int pick(int n) { return n <= 0 ? 0 : int(m_rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    QString systemOf(const GameRowModel &g) const { return g.path + QStringLiteral("/System"); }
    QString iniPathOf(const GameRowModel &g) const { return systemOf(g) + u'/' + g.ini; }
    // Without a chosen game this is an empty row, whose empty path is what the window is expected
    // to report too.
    GameRowModel chosenGame() const { return m_chosen >= 0 ? m_table[m_chosen] : GameRowModel {}; }
    // The INI has to exist now and also have existed when the list was loaded. A list that was
    // loaded without an INI stays closed to adding.
    bool editable() const { return m_chosen >= 0 && m_iniLines.count(m_table[m_chosen].key()) > 0 && m_loadedFromDisk; }
    bool m_loadedFromDisk = false; // the chosen game's INI existed when its list was loaded
    QStringList m_readLines; // the chosen game's INI lines when its list was last read or written

    // A missing child ends the whole program at once, since no later step would mean anything and
    // the callers use the pointer unchecked.
    template <typename T> T *child(QObject *parent, const char *name) const
    {
        T *c = parent->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    // ---- set-up ----

    void makeGame(const QString &folder, const QString &ini, const QStringList &packages)
    {
        const QString system = m_dir->filePath(folder) + QStringLiteral("/System");
        QVERIFY(QDir().mkpath(system));
        const QString key = gameKey(m_dir->filePath(folder), ini);
        // Only Missing.ini with no packages is left unwritten. That gives Beta a row whose INI
        // does not exist and so has no entry in m_iniLines.
        if (!packages.isEmpty() || ini != QStringLiteral("Missing.ini")) {
            TestSupport::writeBytes(system + u'/' + ini, iniBytes(packages));
            m_iniLines[key] = packages;
        }
        const QString gameFolder = m_dir->filePath(folder);
        for (const QString &p : packages) {
            // The content carries the package's name, so compile can tell that a restored file is
            // the right one and not just present.
            TestSupport::writeBytes(system + u'/' + p + QStringLiteral(".u"), "compiled " + p.toLatin1());
            m_uFiles[gameFolder].insert(p);
        }
        // Fire is compiled but in no INI, so addPackage can add it without a question about a
        // missing folder.
        TestSupport::writeBytes(system + QStringLiteral("/Fire.u"), "compiled Fire");
        m_uFiles[gameFolder].insert(QStringLiteral("Fire"));
        QVERIFY(TestSupport::installStandInCompiler(system + QStringLiteral("/ucc")));
        TestSupport::writeBytes(system + QStringLiteral("/ok.log"),
            "Log: Log file open, 01/02/25 10:00:00\nLog: Success - 0 error(s), 0 warning(s)\n");
        TestSupport::writeBytes(system + QStringLiteral("/bad.log"),
            "Log: Log file open, 01/02/25 10:00:00\nError: ..\\AMod\\Classes\\A.uc(3) : Error, Missing ';'\n");
        TestSupport::writeBytes(system + QStringLiteral("/ucc-standin.ini"), "log=ok.log\n");
    }

    void setUpWorld()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // All rows of the test run on one object, so whatever the last seed left in the model has
        // to go before a new world is built.
        m_iniLines.clear();
        m_uFiles.clear();
        m_folders.clear();
        m_refusing.clear();
        makeGame(QStringLiteral("Alpha"), QStringLiteral("A.ini"), { "Core", "Engine", "AMod" });
        makeGame(QStringLiteral("Beta"), QStringLiteral("Missing.ini"), {});
        // A QVERIFY that fails inside makeGame returns only from makeGame. Without this check the
        // set-up would go on with half a world.
        if (QTest::currentTestFailed())
            return;
        // Beta's real INI, for when the user mends the game's row.
        TestSupport::writeBytes(m_dir->filePath(QStringLiteral("Beta/System/B.ini")), iniBytes({ "Core", "BMod" }));
        // The entry is there before any row uses it, so this INI is checked after every step and
        // may also be changed from outside.
        m_iniLines[gameKey(m_dir->filePath(QStringLiteral("Beta")), QStringLiteral("B.ini"))] = { "Core", "BMod" };
        makeGame(QStringLiteral("Gamma"), QStringLiteral("C.ini"), { "Core", "CMod1", "CMod2" });
        // The one package with sources at the start. Compiling CMod1 asks nothing extra, while
        // CMod2 has only a compiled file and brings up the question about missing sources.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("Gamma/CMod1/Classes"))));
        m_folders[m_dir->filePath(QStringLiteral("Gamma"))].insert(QStringLiteral("CMod1"));

        m_table = { { QStringLiteral("Alpha"), m_dir->filePath(QStringLiteral("Alpha")), QStringLiteral("A.ini") },
            { QStringLiteral("Beta"), m_dir->filePath(QStringLiteral("Beta")), QStringLiteral("Missing.ini") },
            { QStringLiteral("Gamma"), m_dir->filePath(QStringLiteral("Gamma")), QStringLiteral("C.ini") } };
        QByteArray settings = "[InstalledGames]\r\nNumGames=3\r\nActiveGame=0\r\n";
        for (int i = 0; i < m_table.size(); ++i) {
            settings += "Game" + QByteArray::number(i) + '=' + m_table[i].name.toUtf8() + '|' + m_table[i].path.toUtf8() + '|'
                + m_table[i].ini.toUtf8() + (i == 0 ? "|True\r\n" : "|False\r\n");
        }
        // Gone is ticked here but not in Alpha's INI. The INI decides what is listed, so the
        // window must show Core, Engine and AMod with only AMod ticked.
        settings += "[Packages]\r\nNumPkg=3\r\nPackage0=Core,False\r\nPackage1=Gone,True\r\nPackage2=AMod,True\r\n";
        TestSupport::writeBytes(m_dir->filePath(QStringLiteral("kelvo.ini")), settings);
        m_backup = false;
        m_params = QStringLiteral("-silent"); // a settings file without Params keeps the default
        m_tickMemory.clear();
        m_tickMemory[m_table[0].key()] = { QStringLiteral("Gone"), QStringLiteral("AMod") };
        m_chosen = 0;
        loadModelList();
    }

    // The model's list for the chosen game, as loading it from disk gives it.
    void loadModelList()
    {
        m_list.clear();
        m_ticked.clear();
        m_changed = false;
        // Cleared first, so the early returns below leave an empty list that cannot be added to,
        // for no game as well as for a missing INI.
        m_loadedFromDisk = false;
        m_readLines.clear();
        if (m_chosen < 0)
            return;
        const QString key = m_table[m_chosen].key();
        // Looked up with find, because the [] operator would add an entry and turn a missing INI
        // into an empty one.
        const auto it = m_iniLines.find(key);
        if (it == m_iniLines.end())
            return;
        m_loadedFromDisk = true;
        m_list = it->second;
        m_readLines = m_list;
        for (const QString &name : m_list) {
            // Ticks come back by name, so a package that moved within the INI keeps its tick.
            if (m_tickMemory[key].count(name))
                m_ticked.insert(name);
        }
    }

    // Walks the list rather than the set, because the window reports ticked names in list order
    // while the set is sorted.
    QStringList modelTicked() const
    {
        QStringList ticked;
        for (const QString &n : m_list) {
            if (m_ticked.count(n))
                ticked.append(n);
        }
        return ticked;
    }

    // Replaces the whole entry. A remembered name that was not in the list, such as Gone, is
    // forgotten the first time this runs for its game.
    void rememberModelTicks()
    {
        if (m_chosen >= 0)
            m_tickMemory[m_table[m_chosen].key()] = m_ticked;
    }

    void startKelvo()
    {
        // The settings path is set before the windows are made, so that they start from the test's
        // own kelvo.ini.
        m_state = std::make_unique<AppState>();
        m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        m_window = createAppWindows(*m_state);
        m_window->show();
    }

    // ---- the user's answers ----

    void installAnswers()
    {
        setMessageHandler([this](QWidget *, const MessageRequest &r) {
            MessageButton answer = MessageButton::OK;
            // Cancel is looked for first, because a box with Cancel also offers Yes. Here the
            // three answers are equally likely; a plain Yes or No question gets Yes in 70 of 100
            // cases.
            if (r.buttons.contains(MessageButton::Cancel))
                answer = std::array { MessageButton::Yes, MessageButton::No, MessageButton::Cancel }[pick(3)];
            else if (r.buttons.contains(MessageButton::Yes))
                answer = chance(70) ? MessageButton::Yes : MessageButton::No;
            m_asked.append({ r.text, r.kind, answer });
            return answer;
        });
    }

    // The answer to the one question whose text starts like key's built-in text, or None.
    MessageButton answerTo(const char *key) const
    {
        // Cuts the built-in text before its first line break mark or %s, whichever comes first, as
        // what follows differs from the text shown. A text like "Remove %s?" is matched by "Remove
        // " alone; one with neither is matched whole.
        QString start = UiText::defaultText(QLatin1String(key));
        start = start.left(std::min(start.indexOf(QLatin1String("\\n")) < 0 ? start.size() : start.indexOf(QLatin1String("\\n")),
            start.indexOf(QLatin1String("%s")) < 0 ? start.size() : start.indexOf(QLatin1String("%s"))));
        // The first match wins. An action that can ask the same question twice has to clear the
        // records in between, as options does.
        for (const Asked &a : m_asked) {
            if (a.kind == MessageKind::Question && a.text.startsWith(start))
                return a.answer;
        }
        return MessageButton::None;
    }
    int criticalCount() const
    {
        return int(
            std::count_if(m_asked.cbegin(), m_asked.cend(), [](const Asked &a) { return a.kind == MessageKind::Critical; }));
    }

    // Settles a changed list as the window does before replacing it: the answer to the
    // save question decides. Returns whether the replacing goes ahead.
    bool modelSettle()
    {
        // The same question guards picking another game, applying options and closing, so all
        // three share this function.
        const MessageButton answer = answerTo("Msg13");
        if (!m_changed) {
            // Asking without need is a failure too, not only a missing question.
            if (answer != MessageButton::None)
                QTest::qFail("asked to save an unchanged list", __FILE__, __LINE__);
            return true;
        }
        if (answer == MessageButton::None) {
            // qFail records the failure but does not leave the function, so the return has to
            // follow.
            QTest::qFail("a changed list was replaced without asking", __FILE__, __LINE__);
            return false;
        }
        if (answer == MessageButton::Cancel)
            return false;
        // No lets the replacing go ahead and drops the edits. Nothing is written here; the caller
        // loads a new list or closes.
        if (answer == MessageButton::No)
            return true;
        // A Yes counts only if the list reached the INI. A refused backup or a reload stops the
        // replacing as Cancel does.
        return modelSave();
    }

    // Writing the list: over an INI changed outside Kelvo only when the user says so
    // (reloading it instead drops the list's edits); a refused backup stops the write.
    enum class Saved { Yes, Refused, NotWritten };
    // Used only for a changed list, which implies a chosen game with an INI. It moves the model to
    // the state after the write, so it must run once for each write the window attempts.
    Saved modelSaveOutcome()
    {
        const QString key = m_table[m_chosen].key();
        // Changed on disk: not what the list was read from (a change undone is no change).
        if (m_iniLines[key] != m_readLines) {
            // This question is recognised by words inside its text, not by its beginning as in
            // answerTo.
            const auto asked = std::find_if(m_asked.cbegin(), m_asked.cend(), [](const Asked &a) {
                return a.kind == MessageKind::Question && a.text.contains(QLatin1String("was changed outside Kelvo"));
            });
            if (asked == m_asked.cend()) {
                QTest::qFail("a list was written over an INI changed outside Kelvo without asking", __FILE__, __LINE__);
                return Saved::NotWritten;
            }
            if (asked->answer == MessageButton::Yes) { // reload
                // The present ticks are stored first, because loading takes them from memory. The
                // edits to the list go, but a package still in the INI keeps its tick.
                rememberModelTicks();
                loadModelList();
                return Saved::NotWritten;
            }
            if (asked->answer != MessageButton::No) // No: overwrite
                return Saved::NotWritten;
        }
        // Nothing is changed here: the list stays marked as changed and the INI keeps its lines,
        // so a later save asks and tries again.
        if (m_backup && m_refusing.count(key))
            return Saved::Refused;
        m_iniLines[key] = m_list;
        m_changed = false;
        // The list just written is the new base for noticing changes from outside. With the old
        // base, the next save would expect a question about Kelvo's own write.
        m_readLines = m_list;
        return Saved::Yes;
    }
    bool modelSave() { return modelSaveOutcome() == Saved::Yes; }

    // ---- actions ----

    void pickGame()
    {
        if (m_table.isEmpty())
            return;
        const int index = pick(int(m_table.size()));
        m_trace << QStringLiteral("pick game %1").arg(index);
        auto *box = child<QComboBox>(m_window.get(), "cbGame");
        box->setCurrentIndex(index);
        // setCurrentIndex from code does not send activated, which comes only from a user's
        // choice, so the signal is sent by hand.
        Q_EMIT box->activated(index);
        if (index == m_chosen)
            return; // the same game: nothing reloads
        // When the user cancels or the save fails, the model stays with the old game. The next
        // check then requires the combo box to have gone back to it.
        if (!modelSettle())
            return;
        // This has to come before m_chosen changes, or the ticks would be stored under the new
        // game's key.
        rememberModelTicks();
        m_chosen = index;
        loadModelList();
    }

    void selectRow(int row) { m_state->packages.setCurrentRow(row); }

    void tick()
    {
        if (m_list.isEmpty())
            return;
        const int row = pick(int(m_list.size()));
        m_trace << QStringLiteral("tick %1").arg(m_list[row]);
        auto *view = child<QListView>(m_window.get(), "FileList");
        // The state after the click: an unticked package gets ticked and the other way round. The
        // change goes through the view's model, as a click on the box would.
        const bool now = m_ticked.count(m_list[row]) == 0;
        view->model()->setData(view->model()->index(row, 0), now ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        if (now)
            m_ticked.insert(m_list[row]);
        else
            m_ticked.erase(m_list[row]);
    }

    void removePackage()
    {
        if (m_list.isEmpty())
            return;
        const int row = pick(int(m_list.size()));
        m_trace << QStringLiteral("remove %1").arg(m_list[row]);
        // The Remove button works on the current row, so the row has to be chosen before the
        // click.
        selectRow(row);
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btnDelete"), Qt::LeftButton);
        if (answerTo("Msg4") == MessageButton::Yes) {
            // The tick is removed first, while m_list still holds the name at this row.
            m_ticked.erase(m_list[row]);
            m_list.removeAt(row);
            m_changed = true;
        }
    }

    void movePackage()
    {
        if (m_list.size() < 2)
            return;
        const int row = pick(int(m_list.size()));
        const bool up = chance(50);
        m_trace << QStringLiteral("move %1 %2").arg(m_list[row], up ? QStringLiteral("up") : QStringLiteral("down"));
        selectRow(row);
        auto *button = child<QPushButton>(m_window.get(), up ? "btnArrangeUp" : "btnArrangeDown");
        const int to = up ? row - 1 : row + 1;
        // The button itself has to know the ends of the list: row 0 moved up would go to -1, and
        // the last row moved down to the list's size.
        QCOMPARE(button->isEnabled(), to >= 0 && to < m_list.size());
        if (!button->isEnabled())
            return;
        QTest::mouseClick(button, Qt::LeftButton);
        m_list.move(row, to);
        m_changed = true;
    }

    void addPackage()
    {
        auto *add = child<QPushButton>(m_window.get(), "btnAdd");
        // Without a list loaded from an INI there is nothing to add to, and the button must say so
        // by being disabled.
        QCOMPARE(add->isEnabled(), editable());
        if (!add->isEnabled())
            return;
        // Chosen to reach every outcome: new names, one that differs only in case, one always in
        // the starting lists, one that is compiled but not listed, and one with a source folder in
        // Gamma.
        static const QStringList names { "NewMod", "newmod", "Core", "Fire", "XMod", "CMod1" };
        const QString name = names[pick(int(names.size()))];
        m_trace << QStringLiteral("add %1").arg(name);
        auto *dialog = m_window->addPkgDialog();
        dialog->show();
        child<QLineEdit>(dialog, "txtPkgName")->setText(name);
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        // The game folder, not a game key, as folders and compiled files are kept by folder.
        const QString key = m_table[m_chosen].path;
        // Names are compared without regard to case, so newmod is refused while NewMod is listed.
        const bool listed = std::any_of(
            m_list.cbegin(), m_list.cend(), [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        bool added = false;
        if (!listed) {
            // Sources or a compiled file are enough to add the package at once. Otherwise the
            // window asks to create the folder, and anything but Yes leaves the list alone.
            if (m_folders[key].count(name) || m_uFiles[key].count(name)) {
                added = true;
            } else if (answerTo("Msg9") == MessageButton::Yes) {
                m_folders[key].insert(name);
                added = true;
            }
        }
        if (added) {
            m_list.append(name);
            m_ticked.insert(name); // added to be compiled: it comes ticked
            m_changed = true;
        }
        // The dialog closes only after adding. It is cancelled below so that it is not open during
        // the next step.
        QCOMPARE(dialog->isVisible(), !added);
        if (dialog->isVisible())
            QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    }

    // A game's own parameters win even when they are empty; the default counts only if the game
    // has none or no game is chosen.
    QString effectiveParams() const { return m_chosen >= 0 && m_table[m_chosen].params ? *m_table[m_chosen].params : m_params; }

    // Typed into the box: the chosen game's own parameters, or the default without a game.
    void setParams()
    {
        static const QStringList params { "-silent", "-auto -nohomedir", "\"-silent\" \"-log=b.log\"", "" };
        const QString typed = params[pick(int(params.size()))];
        m_trace << QStringLiteral("params [%1]").arg(typed);
        auto *box = child<QLineEdit>(m_window.get(), "txtParams");
        // Typing what is already there would send no change, or would give the game its own copy
        // of the default. The model does neither, so the step ends here.
        if (box->text() == typed)
            return; // nothing to type
        // With everything selected, typing replaces the old text. For an empty text there are no
        // keys to type, so Delete clears it.
        box->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, typed);
        if (m_chosen >= 0)
            m_table[m_chosen].params = typed;
        else
            m_params = typed;
    }

    void toggleRefusal()
    {
        if (m_table.isEmpty())
            return;
        // Any row may be meant, not just the chosen game, so a refusal can lie waiting until that
        // game is picked and saved.
        const GameRowModel g = m_table[pick(int(m_table.size()))];
        const QString backup = iniPathOf(g) + QStringLiteral(".backup");
        m_trace << QStringLiteral("refusal %1").arg(g.name);
        if (m_refusing.count(g.key())) {
            QDir(backup).removeRecursively();
            m_refusing.erase(g.key());
        } else {
            // A backup file from an earlier save has to go first, because a folder cannot be made
            // where a file of that name stands.
            QFile::remove(backup);
            QDir().mkpath(backup); // a folder where the backup goes: the rewrite is refused
            m_refusing.insert(g.key());
        }
    }

    void compile()
    {
        auto *button = child<QPushButton>(m_window.get(), "btnCompile");
        // Only ticked packages are compiled, so the button depends on the ticks and not on the
        // list being changed.
        QCOMPARE(button->isEnabled(), !m_ticked.empty());
        if (!button->isEnabled())
            return;
        const bool fails = chance(40);
        m_trace << QStringLiteral("compile%1").arg(fails ? QStringLiteral(" (fails)") : QString());
        const GameRowModel g = m_table[m_chosen];
        // Written before the click, so the run finds its outcome ready. A failing run plays the
        // log with an error and exits with 1.
        TestSupport::writeBytes(
            systemOf(g) + QStringLiteral("/ucc-standin.ini"), fails ? "log=bad.log\nexit=1\n" : "log=ok.log\n");
        const int criticalBefore = criticalCount();
        // Set up before the click, so a run that ends quickly cannot send its signal unseen.
        QSignalSpy done(m_window.get(), &TfrmMain::compileFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        // No answer at all counts like No: nothing may start.
        if (answerTo("Msg11") != MessageButton::Yes) {
            QVERIFY(!m_window->isCompiling());
            return;
        }
        // A compiled package without sources goes only when the user names it.
        std::set<QString> deleted;
        for (const QString &name : m_ticked) {
            const bool compiled = m_uFiles[g.path].count(name) > 0;
            const bool sources = m_folders[g.path].count(name) > 0;
            const auto asked = std::find_if(m_asked.cbegin(), m_asked.cend(), [&](const Asked &a) {
                return a.kind == MessageKind::Question && a.text.startsWith(name + QStringLiteral(" has no sources"));
            });
            // The question must come exactly when there is a compiled file but no Classes folder.
            // AMod in Alpha is asked about at the start, CMod1 in Gamma is not.
            QCOMPARE(asked != m_asked.cend(), compiled && !sources);
            // A name goes into the run's set if no question was needed or the user said Yes to it.
            // A No leaves that compiled file out.
            if (asked == m_asked.cend() || asked->answer == MessageButton::Yes)
                deleted.insert(name);
        }
        if (m_changed) {
            // Saving comes after the questions about compiled files and before the compiler
            // starts, so a save that does not happen must leave no run behind.
            const Saved saved = modelSaveOutcome();
            if (saved != Saved::Yes) {
                QVERIFY(!m_window->isCompiling());
                // A refused write is reported; a question answered is not an error.
                QCOMPARE(criticalCount(), criticalBefore + (saved == Saved::Refused ? 1 : 0));
                return;
            }
        }
        QVERIFY(m_window->isCompiling());
        // Allows a minute for the run on a slow machine; it normally returns as soon as the signal
        // arrives.
        QVERIFY(done.wait(60000));
        // The stand-in builds nothing: every compiled file the run set aside comes back as
        // it was, whatever the run's end and the backup option.
        for (const QString &name : deleted) {
            // A package added with only a source folder never had a compiled file, so there is
            // nothing to expect back.
            const bool had = m_uFiles[g.path].count(name) > 0;
            // With the option on, the backup copy must exist in addition to the restored file.
            if (had && m_backup)
                QVERIFY2(QFile::exists(systemOf(g) + u'/' + name + QStringLiteral(".u.backup")), qPrintable(name));
            if (had)
                QCOMPARE(TestSupport::readBytes(systemOf(g) + u'/' + name + QStringLiteral(".u")), "compiled " + name.toLatin1());
        }
    }

    // Another program (kelvo-make --add, the user's editor) changes a game's INI. The
    // window takes an unchanged list in at once, ticks kept by name; a changed one stays
    // and its next write asks first.
    void changeIniOutside()
    {
        if (m_iniLines.empty())
            return;
        auto it = m_iniLines.begin();
        // Any INI of the world may be changed, including Beta's B.ini while no row uses it.
        std::advance(it, pick(int(m_iniLines.size())));
        const QString key = it->first;
        QStringList lines = it->second;
        // Puts a line in or takes it out again. A second change to the same INI therefore restores
        // the old lines, which modelSaveOutcome must treat as no change at all.
        if (lines.contains(QStringLiteral("PostBox")))
            lines.removeAll(QStringLiteral("PostBox"));
        else
            lines.insert(pick(int(lines.size()) + 1), QStringLiteral("PostBox"));
        m_trace << QStringLiteral("outside change %1").arg(key.section(u'|', 1));
        // The key is taken apart again: folder before the bar, INI name after it.
        const QString path = key.section(u'|', 0, 0) + QStringLiteral("/System/") + key.section(u'|', 1);
        TestSupport::writeBytes(path, iniBytes(lines));
        it->second = lines;
        // For a game that is not shown, or one loaded without its INI, only the disk changes; the
        // window must keep what it has.
        if (m_chosen < 0 || m_table[m_chosen].key() != key || !m_loadedFromDisk)
            return;
        // m_readLines deliberately keeps the old lines here. The difference is what makes the next
        // save expect its question.
        if (m_changed)
            return;
        rememberModelTicks();
        loadModelList();
        // The window notices the new file some time after the write, so this waits for the names
        // instead of comparing at once.
        QTRY_COMPARE(m_state->packages.names(), m_list);
    }

    void closeAndRestart()
    {
        m_trace << QStringLiteral("close");
        // The window refuses to close when its save question is cancelled or the save does not
        // succeed, which is what modelSettle works out from the same answers.
        const bool closed = m_window->close();
        const bool goesOn = modelSettle();
        QCOMPARE(closed, goesOn);
        if (!closed)
            return;
        // What a restart reads: the parameters trimmed as they were written.
        m_params = m_params.trimmed();
        for (GameRowModel &row : m_table) {
            if (row.params)
                row.params = row.params->trimmed();
        }
        // Checked while the old window still exists, so what is on disk comes from the close and
        // not from a later start.
        checkSettingsFile();
        m_window.reset();
        m_state.reset();
        // Kelvo starts again: the ticks of every game in the table came through kelvo.ini.
        rememberModelTicks();
        // Ticks of games deleted in the options are remembered as long as Kelvo runs, but do not
        // survive a restart. Only keys that have a row in the table are carried over.
        std::map<QString, std::set<QString>> kept;
        for (const GameRowModel &row : m_table) {
            if (const auto it = m_tickMemory.find(row.key()); it != m_tickMemory.end())
                kept[row.key()] = it->second;
        }
        m_tickMemory = kept;
        // The list comes from the INI again, so edits that the user chose not to save are gone
        // here as well.
        loadModelList();
        startKelvo();
    }

    void options()
    {
        m_trace << QStringLiteral("options");
        auto *dialog = m_window->optionsDialog();
        dialog->show();
        auto *list = child<QTreeWidget>(dialog, "GameList");
        // The dialog's draft. The model's own table stays as it is until the change is applied, so
        // a cancel just leaves this copy behind.
        QList<GameRowModel> rows = m_table;
        int selected = m_chosen;
        QCOMPARE(list->topLevelItemCount(), int(rows.size()));
        if (selected >= 0)
            QCOMPARE(list->indexOfTopLevelItem(list->selectedItems().value(0)), selected);
        bool backupBox = m_backup;
        QCOMPARE(child<QCheckBox>(dialog, "cbBackup")->isChecked(), backupBox);
        int use = -1; // the row "Use this game" named
        bool dirty = false; // changes not applied yet (Apply is enabled)

        // Scrolls first, because a row outside the visible area has no point that a click on the
        // viewport could reach.
        auto selectRowIn = [&](int row) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            QCOMPARE(list->selectedItems().value(0), item);
            selected = row;
        };
        const int edits = 1 + pick(3);
        for (int e = 0; e < edits; ++e) {
            switch (pick(6)) {
            case 0: // delete a row
                if (!rows.isEmpty()) {
                    const int row = pick(int(rows.size()));
                    m_trace << QStringLiteral("  delete row %1").arg(row);
                    selectRowIn(row);
                    QTest::mouseClick(child<QPushButton>(dialog, "btnDelete"), Qt::LeftButton);
                    rows.removeAt(row);
                    selected = -1;
                    // Keeps the index on the same game after a deletion. If row 2 was named and
                    // row 0 goes, it becomes 1; if row 2 itself goes, nothing is named any more.
                    use = use == row ? -1 : use > row ? use - 1 : use;
                    dirty = true;
                }
                break;
            case 1: { // Delete All
                if (!child<QPushButton>(dialog, "btnDelAll")->isEnabled())
                    break;
                m_trace << QStringLiteral("  delete all");
                // Delete All may come up twice in one visit. Without this, answerTo would find the
                // answer from the first time.
                m_asked.clear();
                QTest::mouseClick(child<QPushButton>(dialog, "btnDelAll"), Qt::LeftButton);
                if (answerTo("AskDeleteAllGames") == MessageButton::Yes) {
                    rows.clear();
                    selected = -1;
                    use = -1;
                    dirty = true;
                }
                break;
            }
            case 2: { // add a row, often a folder already there, or Beta mended
                const QStringList folders { "Alpha", "Beta", "Gamma" };
                const QString folder = folders[pick(3)];
                const QString ini = folder == QLatin1String("Alpha") ? QStringLiteral("A.ini")
                    : folder == QLatin1String("Beta")                ? QStringLiteral("B.ini")
                                                                     : QStringLiteral("C.ini");
                const GameRowModel row { folder + QStringLiteral("2"), m_dir->filePath(folder), ini };
                m_trace << QStringLiteral("  add row %1").arg(row.name);
                // Leaves every row and clicks into the empty area below them, so the text fields
                // describe a new row instead of editing the selected one.
                list->clearSelection();
                list->setCurrentItem(nullptr);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
                selected = -1;
                child<QLineEdit>(dialog, "txtGame")->setText(row.name);
                child<QLineEdit>(dialog, "txtPath")->setText(row.path);
                child<QLineEdit>(dialog, "txtIni")->setText(row.ini);
                QTest::mouseClick(child<QPushButton>(dialog, "btnAdd"), Qt::LeftButton);
                // A second row for the same folder and INI is allowed. Alpha2 has Alpha's key,
                // which is why games are compared by key further down.
                rows.append(row);
                dirty = true;
                break;
            }
            case 3: // select a row: shown for editing, chosen by nothing
                if (!rows.isEmpty()) {
                    const int row = pick(int(rows.size()));
                    m_trace << QStringLiteral("  select row %1").arg(row);
                    selectRowIn(row);
                }
                break;
            case 4:
                m_trace << QStringLiteral("  backup box");
                child<QCheckBox>(dialog, "cbBackup")->click();
                backupBox = !backupBox;
                // It stays set even if a second click puts the box back: the dialog is expected to
                // count that an edit was made, not to compare values.
                dirty = true;
                break;
            case 5: // "Use this game": the row becomes the chosen game on Apply
                if (!rows.isEmpty()) {
                    const int row = pick(int(rows.size()));
                    m_trace << QStringLiteral("  use row %1").arg(row);
                    selectRowIn(row);
                    QTest::mouseClick(child<QPushButton>(dialog, "btnUseGame"), Qt::LeftButton);
                    use = row;
                    dirty = true;
                }
                break;
            }
        }
        // Selecting a row is no change, so a visit that only selected rows must leave Apply
        // disabled.
        QCOMPARE(child<QPushButton>(dialog, "btnApply")->isEnabled(), dirty);
        // Cancel drops unapplied changes only when the user says so; until then the
        // dialog stays.
        auto cancel = [&] {
            // Each try has a 30 in 100 chance of No, which keeps the dialog open, so several may
            // be needed. The limit stops the loop if the dialog never closes.
            for (int tries = 0; tries < 40 && dialog->isVisible(); ++tries) {
                m_asked.clear();
                QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
                const MessageButton answer = answerTo("AskDropOptions");
                QCOMPARE(answer != MessageButton::None, dirty);
                // No keeps the dialog; Yes, or no question because nothing changed, closes it.
                QCOMPARE(dialog->isVisible(), answer == MessageButton::No);
            }
            QVERIFY(!dialog->isVisible());
        };
        const int end = pick(3);
        // Answers from the editing above must not be taken for those that applying brings up.
        m_asked.clear();
        if (end == 2) {
            m_trace << QStringLiteral("  cancel");
            cancel();
            return;
        }
        m_trace << (end == 0 ? QStringLiteral("  apply") : QStringLiteral("  ok"));
        auto *apply = child<QPushButton>(dialog, end == 0 ? "btnApply" : "btnOK");
        // With nothing to apply, both buttons are disabled and the visit ends like a cancel.
        if (!apply->isEnabled()) {
            cancel();
            return;
        }
        QTest::mouseClick(apply, Qt::LeftButton);

        // Which game the table chooses: the row named by "Use this game", else the
        // loaded game's row, else the first: a game is chosen whenever there is one.
        int target = use;
        const QString loadedKey = m_chosen >= 0 ? m_table[m_chosen].key() : QString();
        // Runs only if no row was named, and stops at the first row with the loaded key. If Beta
        // at row 1 is deleted while Gamma is loaded, Gamma is found at its new place, row 1.
        for (int i = 0; i < rows.size() && target < 0; ++i) {
            if (rows[i].key() == loadedKey)
                target = i;
        }
        if (target < 0 && !rows.isEmpty())
            target = 0;
        // The same game by key, whatever its row or name, or no game before and after. The loaded
        // list then stays with its unsaved edits and no save question is due.
        const bool keep = target >= 0 ? rows[target].key() == loadedKey : m_chosen < 0;
        // The list is settled before anything is applied, so the save still uses the old table,
        // game and backup option. If it fails, none of the draft takes effect and the dialog stays
        // open.
        if (!keep && !modelSettle()) {
            QVERIFY(dialog->isVisible());
            cancel();
            return;
        }
        dirty = false;
        m_backup = backupBox;
        // Stored before the table is replaced, because m_chosen is an index into the old one.
        rememberModelTicks();
        m_table = rows;
        m_chosen = target;
        if (!keep)
            loadModelList();
        // Apply leaves the dialog open. Nothing is pending now, so this cancel must close it
        // without a question.
        if (dialog->isVisible())
            cancel();
    }

    // ---- what must hold ----

    void checkInvariants()
    {
        // Every INI holds its own lines, or a list confirmed for that very game; nothing
        // else in it changes.
        for (const auto &[key, lines] : m_iniLines) {
            // Covers all INIs, also those of games not shown, so a list saved into the wrong game
            // is noticed at once.
            const QString path = key.section(u'|', 0, 0) + QStringLiteral("/System/") + key.section(u'|', 1);
            QCOMPARE(TestSupport::readBytes(path), iniBytes(lines));
        }
        // Compiled files go only where the model says.
        for (const auto &[folder, present] : m_uFiles) {
            const QString system = folder + QStringLiteral("/System/");
            // The same names are tried in every folder, so a file that appears where it never
            // belonged fails like one that is missing.
            for (const char *name : { "Core", "Engine", "AMod", "BMod", "CMod1", "CMod2", "Fire" })
                QCOMPARE(
                    QFile::exists(system + QLatin1String(name) + QStringLiteral(".u")), present.count(QLatin1String(name)) > 0);
        }
        // The screen shows the model's game and list.
        auto *box = child<QComboBox>(m_window.get(), "cbGame");
        QCOMPARE(box->count(), int(m_table.size()));
        for (int i = 0; i < m_table.size(); ++i)
            QCOMPARE(box->itemText(i), m_table[i].name);
        // Both are -1 when no game is chosen, which is also what an empty combo box reports.
        QCOMPARE(box->currentIndex(), m_chosen);
        QCOMPARE(m_state->SelectedGameIndex(), m_chosen);
        QCOMPARE(m_state->packages.names(), m_list);
        QCOMPARE(m_state->packages.checkedNames(), modelTicked());
        // Compares the changed mark itself, so a wrong one is found at the step that caused it and
        // not only at the next save question.
        QCOMPARE(m_state->PackagesChanged(), m_changed);
        QCOMPARE(m_state->GamePath(), chosenGame().path);
        QCOMPARE(child<QPushButton>(m_window.get(), "btnAdd")->isEnabled(), editable());
        QCOMPARE(child<QPushButton>(m_window.get(), "btnCompile")->isEnabled(), !m_ticked.empty());
        QCOMPARE(m_state->bBackup, m_backup);
        QCOMPARE(child<QLineEdit>(m_window.get(), "txtParams")->text(), effectiveParams());
    }

    // Compares the file with the model after a close that went ahead. The parameters in the model
    // are trimmed by then, as they are expected to be in the file.
    void checkSettingsFile()
    {
        const IniDocument ini = IniStore(m_dir->filePath(QStringLiteral("kelvo.ini"))).snapshot();
        QCOMPARE(ini.ReadString(QStringLiteral("Compiler"), QStringLiteral("Params")), m_params.trimmed());
        for (int i = 0; i < m_table.size(); ++i) {
            const QString line = ini.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game%1").arg(i));
            // Name, folder, INI and the True or False field need three bars. A fourth says that
            // own parameters follow, even if they are empty, which keeps "none typed" apart from
            // "use the default".
            QCOMPARE(line.count(u'|') >= 4, m_table[i].params.has_value());
            // Takes everything after the fourth bar, so a bar within the parameters would not cut
            // them short.
            if (m_table[i].params)
                QCOMPARE(line.section(u'|', 4), m_table[i].params->trimmed());
        }
        QCOMPARE(ini.ReadBool(QStringLiteral("Compiler"), QStringLiteral("bBackup")), m_backup);
        QCOMPARE(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), -1), int(m_table.size()));
        // The fallback is -2 because -1 is a valid value here, meaning no game. A missing key
        // therefore cannot pass for it.
        QCOMPARE(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("ActiveGame"), -2), m_chosen);
        QStringList ticked;
        for (int i = 0; i < ini.ReadInteger(QStringLiteral("Packages"), QStringLiteral("NumPkg"), 0); ++i) {
            const QString v = ini.ReadString(QStringLiteral("Packages"), QStringLiteral("Package%1").arg(i));
            // Unticked entries are passed over; only the ticked names and their order are
            // compared.
            if (v.endsWith(QLatin1String(",True")))
                ticked.append(v.section(u',', 0, 0));
        }
        QCOMPARE(ticked, modelTicked());
    }

    void runSequence(unsigned seed, int steps)
    {
        // Seeded before the world is built, so nothing left over from the last run affects the
        // choices.
        m_rng.seed(seed);
        m_trace.clear();
        setUpWorld();
        if (QTest::currentTestFailed())
            return;
        // The answers are in place before the window exists, so a message during its start cannot
        // open a real box and block the run.
        installAnswers();
        startKelvo();
        checkInvariants();
        for (int step = 0; step < steps; ++step) {
            m_asked.clear();
            // Eleven actions share twelve numbers; picking a game has two of them, so changes of
            // game come up twice as often as any other action.
            switch (pick(12)) {
            case 0:
            case 1:
                pickGame();
                break;
            case 2:
                tick();
                break;
            case 3:
                removePackage();
                break;
            case 4:
                movePackage();
                break;
            case 5:
                addPackage();
                break;
            case 6:
                options();
                break;
            case 7:
                compile();
                break;
            case 8:
                setParams();
                break;
            case 9:
                toggleRefusal();
                break;
            case 10:
                closeAndRestart();
                break;
            case 11:
                changeIniOutside();
                break;
            }
            // A failed check inside an action returns only from that action. Stopping here keeps
            // the later steps from adding failures that merely follow from the first.
            if (QTest::currentTestFailed()) {
                qWarning("seed %u failed after: %s", seed, qPrintable(m_trace.join(QStringLiteral(" / "))));
                return;
            }
            checkInvariants();
            if (QTest::currentTestFailed()) {
                // Prints the seed with every action so far. Running the same seed again repeats
                // the path, and the last entry names the step that broke the rule.
                qWarning("seed %u broke an invariant after: %s", seed, qPrintable(m_trace.join(QStringLiteral(" / "))));
                return;
            }
        }
        // And the last close writes what was confirmed.
        m_asked.clear();
        if (m_window->close() != modelSettle())
            QFAIL("closing disagreed with the model");
        m_window.reset();
        m_state.reset();
    }

private Q_SLOTS:
    // Needed for runs that stopped early: the window is still open then, and the handler still
    // points to this object.
    void cleanup()
    {
        setMessageHandler({});
        m_window.reset();
        m_state.reset();
    }

    void randomSequences_keepEveryInvariant_data()
    {
        QTest::addColumn<unsigned>("seed");
        // Longer runs begin at 1000 so that they do not repeat the built-in seeds 1 to 12. With
        // KELVO_SEQUENCE_SEEDS set to 50, the rows are 1000 to 1049.
        const unsigned first = qEnvironmentVariableIsSet("KELVO_SEQUENCE_SEEDS") ? 1000 : 1;
        const int count
            = qEnvironmentVariableIsSet("KELVO_SEQUENCE_SEEDS") ? qEnvironmentVariableIntValue("KELVO_SEQUENCE_SEEDS") : 12;
        for (int i = 0; i < count; ++i)
            QTest::addRow("seed %u", first + unsigned(i)) << first + unsigned(i);
    }
    void randomSequences_keepEveryInvariant()
    {
        QFETCH(unsigned, seed);
        // Forty steps by default. A value that is not a number is read as 0, which leaves only the
        // set-up, the first check and the last close.
        const int steps
            = qEnvironmentVariableIsSet("KELVO_SEQUENCE_STEPS") ? qEnvironmentVariableIntValue("KELVO_SEQUENCE_STEPS") : 40;
        runSequence(seed, steps);
    }
};

QTEST_MAIN(TestSequences)
#include "tst_sequences.moc"
