/*
 * Holds the built-in English wording of the interface in constant tables and answers questions
 * about its keys. The tables separate captions from messages, and the window design's captions
 * from those added later. kelvoKeys and messageKeys list the keys in table order, while
 * defaultText looks a key up in one hash merged from all the tables. The lists and the hash are
 * built on first use and do not change afterwards; what a language file supplies is kept in the
 * UiText object instead. Messages are reached through the Msg enum, whose values are positions in
 * the message table.
 */
#include "core/UiText.h"

#include <iterator>

namespace {

// A row of the two caption tables. Adding a row is enough to make a caption known: the key list,
// the default text and, for the second table, the English fallback for language files that lack
// the key all follow from it.
struct DefaultText {
    // Looked up with exact letter case, so callers must pass the key just as it is spelled here.
    const char16_t *key;
    // Kept unexpanded: a line break is a backslash and an n, and placeholders are still in place.
    // expandMessage puts the same value in for every %s, so a text with two different values, such
    // as SummaryCounts, cannot be filled by a single call of it.
    const char16_t *text;
};

// The English wording, the same as lang/kelvo.int ships.
constexpr DefaultText kKelvoDefaults[] = {
    { u"Packages", u"Packages:" },
    { u"AddPkg", u"Add Package" },
    { u"RemPkg", u"Remove Package" },
    { u"PkgUp", u"Package up" },
    { u"PkgDown", u"Package down" },
    { u"Params", u"Params:" },
    { u"ParamsHint", u"Add here ucc params to compile with it" },
    { u"CreateBackup", u"Create file backup(s)" },
    { u"ShowLog", u"Show Log Window" },
    { u"HideLog", u"Hide Log Window" },
    { u"Exit", u"Exit" },
    { u"Compile", u"Compile" },
    { u"Line", u"Line:" },
    { u"Type", u"Type:" },
    { u"Message", u"Message:" },
    { u"File", u"File:" },
    { u"Error", u"Errors" },
    { u"Log", u"Log" },
    { u"BrowseExistPkg", u"Browse for existing package" },
    { u"PkgName", u"Package Name:" },
    { u"OK", u"OK" },
    { u"Cancel", u"Cancel" },
    { u"Yes", u"Yes" },
    { u"No", u"No" },
    { u"DlgConfirmation", u"Confirmation" },
    { u"DlgInformation", u"Information" },
    { u"Folders", u"Folders:" },
    { u"PkgFlags", u"Package Flags:" },
    { u"PkgSetting", u"Settings of %s..." },
    { u"PkgSettings", u"Package Settings" },
    { u"Game", u"Game:" },
    { u"GameHint", u"Choose the game to compile packages" },
    { u"Options", u"Options" },
    { u"Name", u"Name:" },
    { u"Path", u"Path:" },
    { u"GameIni", u"Game INI:" },
    { u"Add", u"Add" },
    { u"Apply", u"Apply" },
    { u"FindGames", u"Find Games" },
    { u"Delete", u"Delete" },
    { u"DeleteAll", u"Delete All" },
    { u"BrowseFolder", u"Browse for folder" },
    { u"BrowseIni", u"Browse for Ini" },
};

// Keys Kelvo added, read from section KELVO after the design's keys.
constexpr DefaultText kAddedKelvoDefaults[] = {
    { u"Stop", u"Stop" },
    { u"TickChanged", u"Tick changed packages" },
    { u"FileNotFound", u"The file %s does not exist." },
    { u"EditorFailed", u"The editor could not be started: %s\\nSet the editor in Options (the ... button beside the game box)." },
    { u"IniNotFound", u"%s not found" },
    { u"IniUnreadable", u"%s cannot be read" },
    { u"NoGame", u"Choose a game, or set one up with the ... button." },
    { u"TickedChanged", u"Ticked %s packages changed since they were compiled." },
    { u"NoneChanged", u"No package has changed since it was compiled." },
    { u"FilesToDelete", u"Deleted first: %s" },
    { u"OtherSectionsKept", u"%s lists packages too; Kelvo keeps it as it is" },
    { u"IniReloaded", u"%s changed on disk; its package list was read again." },
    { u"IniChangedUnsaved", u"%s changed on disk; saving your changed list will ask first." },
    { u"ReloadList", u"Reload" },
    { u"UseGame", u"Use this game" },
    { u"UseGameHint", u"Make the selected game the one the main window shows when you press Apply or OK" },
    { u"ChangeGame", u"Change" },
    { u"NotCompiledYet", u"Not compiled yet when first loaded, as every package built anew: %s" },
    { u"UnlistedFolders", u"Package folders not in the list:" },
    { u"NewClassExtends", u"New class extends:" },
    { u"SaveList", u"Save the package list" },
    { u"RevertList", u"Revert the package list" },
    { u"ListSaved", u"The package list was saved to %s." },
    { u"StopAndClose", u"Stop and close" },
    { u"KeepCompiling", u"Keep compiling" },
    { u"OverwriteIni", u"Overwrite" },
    { u"SourcePreviewHint", u"Select a row that names a file to see its source here." },
    // The package order check; %1, %2, ... are filled in turn.
    { u"CheckOrder", u"Check order" },
    { u"FixOrder", u"Fix order" },
    { u"OrderComesAfter", u"%1 uses %2.%3 (%4 line %5), but %2 comes after %1" },
    { u"OrderLoadsAfter", u"%1 loads %2 (%3 line %4), but %2 comes after %1" },
    { u"OrderDefaultsAfter",
        u"%1 refers to %2.%3 in its default properties (%4 line %5), but %2 comes after %1: the reference stays None "
        u"until %2 is loaded" },
    // A cycle: the packages, then the loop, each step "→ Q (file:line)".
    { u"OrderEachOtherLoop", u"%1 and %2 use each other: %3" },
    { u"OrderCircleLoop", u"%1 use one another in a circle: %2" },
    { u"OrderLoopStep", u"\u2192 %1 (%2:%3)" },
    { u"OrderUnlisted", u"%1 uses %2, which no listed package defines but the unlisted package %3 does" },
    { u"OrderAmbiguous", u"%1 uses %2, which several listed packages define: %3" },
    { u"OrderDefinedNowhere",
        u"Class %2 is defined nowhere: %1 builds on it (%3 line %4), but no source and no compiled package of the game "
        u"defines it" },
    { u"OrderUsesHere", u"%1 uses %2.%3 here" },
    { u"OrderLoadsHere", u"%1 loads %2 here" },
    { u"OrderMoved", u"Moved %1 from place %2 to place %3" },
    { u"OrderRight", u"The package order is right." },
    { u"OrderChecking", u"Checking the package order..." },
    { u"OrderNoFix", u"No order is right while packages use each other; nothing was changed." },
    { u"OrderWritten", u"The fixed order was written to %1" },
    { u"OrderSummary", u"%1 packages checked: %2 error(s), %3 warning(s)" },
    { u"OrderAsk", u"The ticked packages are in an order the compiler cannot build:\\n%s\\nFix the order first?" },
    { u"OrderAskNoFix", u"The ticked packages use one another, so no order of the list can build them:\\n%s\\nCompile anyway?" },
    { u"OrderFixButton", u"Fix the order" },
    { u"OrderCompileAnyway", u"Compile anyway" },
    // Compile progress, results, restored files and package states.
    { u"ProgressStarting", u"Starting the compiler" },
    { u"ProgressChecking", u"Checking %s" },
    { u"ProgressPackage", u"Compiling %s" },
    { u"ProgressCount", u"(%s of %s)" },
    { u"ProgressAnalyzing", u"Analyzing" },
    { u"ProgressParsing", u"Parsing %s" },
    { u"ProgressCompiling", u"Compiling %s" },
    { u"ProgressImporting", u"Importing defaults for %s" },
    { u"SummaryCounts", u"%s error(s), %s warning(s)" },
    { u"SuccessWarnings", u"Compile finished with warnings" },
    { u"ResultWarnings", u"The packages were compiled with %s warning(s)." },
    { u"ResultFailed", u"Compile failed: %s error(s), %s warning(s)." },
    { u"ResultStopped", u"The compile was stopped." },
    { u"Restored", u"The last good compiled file was put back for: %s." },
    { u"RestoreFailed", u"The previous %s could not be put back" },
    { u"StateUpToDate", u"Up to date" },
    { u"StateChanged", u"Sources changed since the last compile" },
    { u"StateNeverCompiled", u"Never compiled" },
    { u"StateNoSources", u"No sources (a stock package)" },
    { u"StateMissing", u"No sources and no compiled file" },
    { u"PkgSettingsOf", u"Package Settings: %s" },
    { u"PkgSettingsReadOnly", u"Package Settings: %s (no sources here, read only)" },
    { u"FolderExists", u"The folder %s exists, so it stays: Kelvo never deletes a folder." },
    { u"FlagAllowDownload",
        u"Clients that lack this package may download it from the server (the compiler's default without a .upkg file)." },
    { u"FlagClientOptional", u"Clients may join without this package; they use it only if they have it." },
    { u"FlagServerSideOnly", u"Only the server loads this package; clients never need it and it is never sent to them." },
    { u"FlagBrokenLinks", u"Set by the engine for a package loaded with broken links to other packages; leave it unticked." },
    { u"FlagUnsecure", u"Marks the package as not trusted; the engine sets this itself, so leave it unticked." },
    { u"FlagNeed", u"Marks the package as one clients must download; the engine sets this itself, so leave it unticked." },
    { u"Editor", u"Editor:" },
    { u"EditorHelp",
        u"%f stands for the file, %l for the line, %% for a percent sign. Empty: the system's default application." },
    { u"EditorCommand", u"Editor command" },
    { u"TestEditor", u"Test" },
    { u"TestEditorHint", u"Open a small test file at line 3 with this command" },
    { u"TestEditorName", u"Test the editor command" },
    { u"EditorTestLine", u"If the cursor is on this line, the editor command works." },
    { u"NotifyEnded", u"Notify when a compile ends in the background" },
};

// A row of the message table. A message is asked for by enum value and not by key, so the row also
// carries its id. The id lets the table's order be checked while building and lets isAddedKey tell
// the design's messages from the added ones.
struct MessageText {
    Msg id;
    const char16_t *key;
    const char16_t *text;
};

// Section Messages: the design's Msg1..Msg14, then the ones Kelvo added, in the order of
// enum Msg (checked below).
constexpr MessageText kMessages[] = {
    { Msg::CompiledWithoutErrors, u"Msg1", u"The packages were compiled without errors." },
    { Msg::CompileFailed, u"Msg2", u"Compile failed (see the errors above)" },
    { Msg::CompileSucceeded, u"Msg3", u"Compile finished without errors" },
    { Msg::AskRemovePackage, u"Msg4", u"Remove the package %s from the list?" },
    { Msg::PackageAlreadyListed, u"Msg5", u"A package of this name is already in the list." },
    { Msg::EnterPackageName, u"Msg6", u"Please enter a package name." },
    { Msg::PackageNameTooShort, u"Msg7", u"The package name must be at least 4 characters long." },
    { Msg::PackageNameInvalid, u"Msg8", u"The package name may hold only letters, digits and underscores." },
    { Msg::AskCreatePackageFolder, u"Msg9", u"The package folder does not exist. Create it?" },
    { Msg::AskSavePackageSettings, u"Msg10",
        u"Save the package settings now?\\nMissing folders are created and the package flag file is rewritten." },
    { Msg::AskCompile, u"Msg11",
        u"Compile the ticked packages now?\\nTheir compiled .u files are deleted first and then rebuilt." },
    { Msg::AskFindGames, u"Msg12", u"Search for installed games now?\\nThe games found are added to the game list." },
    { Msg::AskSaveChangedList, u"Msg13", u"The package list has changed. Save it to the game INI?" },
    { Msg::FillInGame, u"Msg14", u"Please fill in the name, the path and the game INI." },
    { Msg::AskDeleteAllGames, u"AskDeleteAllGames", u"Remove every game from the list?\\nThe games' own files are not touched." },
    { Msg::NoGamesFound, u"NoGamesFound", u"No installed games were found that are not in the list already." },
    { Msg::AskCloseWithoutSettings, u"AskCloseWithoutSettings", u"The settings could not be saved.\\nClose Kelvo anyway?" },
    { Msg::AskDeleteWithoutSources, u"AskDeleteWithoutSources",
        u"%s has no sources in the game folder, so its compiled file cannot be rebuilt.\\nDelete it and compile it anyway?" },
    { Msg::EditorNotFound, u"EditorNotFound",
        u"The editor %s was not found.\\nGive the program's full path, or the name of a program on your PATH." },
    { Msg::EditorTestFailed, u"EditorTestFailed", u"The editor could not be started: %s" },
    { Msg::AskCloseWhileCompiling, u"AskCloseWhileCompiling",
        u"A compile is running. Stop it and close Kelvo?\\nThe packages it has not rebuilt yet are put back as they were." },
    { Msg::AskNotInCompilerList, u"AskNotInCompilerList",
        u"%s is not in the package list of %s, the INI the parameters name, so the compiler would not rebuild it.\\nDelete its "
        u"compiled file anyway?" },
    { Msg::AskDropOptions, u"AskDropOptions", u"Drop the changes made in Options?" },
    { Msg::AskRevertList, u"AskRevertList", u"Drop the changes to the package list and read it again from %s?" },
    { Msg::AskIniChanged, u"AskIniChanged",
        u"%s was changed outside Kelvo after its package list was read.\\nReload it (the changes to the list on screen are "
        u"dropped), overwrite it with the list on screen, or cancel?" },
};

// Compares each row's id with its index. key(Msg) takes the row at the enum's value without
// searching, so a row inserted in the middle of the table but not at the same place in the enum
// would give the messages after it the wrong keys and texts.
constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kMessages); ++i) {
        // Row 3, for instance, must hold AskRemovePackage, the fourth enumerator, whose value is
        // 3.
        if (static_cast<std::size_t>(kMessages[i].id) != i)
            return false;
    }
    // The loop alone would accept a table that ends too early, so the number of rows has to match
    // as well: AskIniChanged has the value 24, which calls for 25 rows. It is named here as the
    // last enumerator, so a message appended after it in the enum must take its place in this
    // line.
    return std::size(kMessages) == static_cast<std::size_t>(Msg::AskIniChanged) + 1;
}
// A mismatch stops the build, so key(Msg) does not have to compare ids at run time.
static_assert(inEnumOrder(), "kMessages lists every Msg once, in the enum's order");

// Serves both row types, since all it needs is a member named key. The table is taken as a
// reference to an array, not as a pointer, so its length is known and the loop covers every row.
// The result keeps the table's order.
template <typename Row, std::size_t N> QStringList keysOf(const Row (&table)[N])
{
    QStringList keys;
    for (const Row &d : table)
        keys.append(QString::fromUtf16(d.key));
    return keys;
}

// Copies every row's key and text into texts. Inserting under a key that is already there replaces
// its text, so the order of the calls matters if two tables share a key.
template <typename Row, std::size_t N> void insertAll(QHash<QString, QString> &texts, const Row (&table)[N])
{
    for (const Row &d : table)
        texts.insert(QString::fromUtf16(d.key), QString::fromUtf16(d.text));
}

// Merges captions and messages into one hash that does not record their section. A key therefore
// has to be unique across both sections: if a message used a caption's key, the message, inserted
// last, would replace the caption's English text.
QHash<QString, QString> buildDefaults()
{
    QHash<QString, QString> texts;
    insertAll(texts, kKelvoDefaults);
    insertAll(texts, kAddedKelvoDefaults);
    insertAll(texts, kMessages);
    return texts;
}

} // namespace

// Joins both caption tables, the design's keys first. The list is built on the first call, and C++
// runs the initialisation of such a local static only once even when several threads arrive
// together. The reference returned stays valid while the program runs.
const QStringList &UiText::kelvoKeys()
{
    static const QStringList keys = keysOf(kKelvoDefaults) + keysOf(kAddedKelvoDefaults);
    return keys;
}

// As the table follows the enum, the position in this list is also the message's value: entry 3 is
// "Msg4", the same as key(Msg::AskRemovePackage).
const QStringList &UiText::messageKeys()
{
    static const QStringList keys = keysOf(kMessages);
    return keys;
}

// Decides whether an empty text falls back to English. value() asks this when it has no text for a
// key: with a language file that lacks both, "Stop" still gives the English caption, while "Exit"
// gives an empty one. Captions and messages are both covered, and a key that is in no table does
// not count as added.
bool UiText::isAddedKey(const QString &key)
{
    // Gathered once by a lambda that is called on the spot, because the messages, unlike the
    // captions, share one table with the design's own and have to be filtered.
    static const QStringList added = [] {
        QStringList keys = keysOf(kAddedKelvoDefaults);
        for (const MessageText &m : kMessages) {
            // Compares places in the enum: AskDeleteAllGames and what follows count as added,
            // FillInGame and what precedes it do not. A new message belongs after that border;
            // placed before it, the message would be taken for one of the design's and would stay
            // empty when a language file lacks it.
            if (m.id >= kFirstAddedMessage)
                keys.append(QString::fromUtf16(m.key));
        }
        return keys;
    }();
    return added.contains(key);
}

// Captions and messages are looked up alike here. text() comes here while no language file is
// loaded, and value() for an added key that has no text. Every table row has a text, so an empty
// result means that the key is in none of them.
QString UiText::defaultText(const QString &key)
{
    static const QHash<QString, QString> defaults = buildDefaults();
    return defaults.value(key);
}

// Takes the row at the enum's value: AskCompile is 10, and row 10 holds "Msg11". For the first
// fourteen messages the number in the key is thus one above the value; from AskDeleteAllGames on,
// the key is spelled like the enumerator. The index is not checked, so the argument must be a real
// enumerator and not a number cast to Msg.
QString UiText::key(Msg message)
{
    return QString::fromUtf16(kMessages[static_cast<std::size_t>(message)].key);
}
