/*
 * Feeds short UnrealScript snippets to scanScript and compares what it returns, as text, with
 * hand-written lists. Tables supply most of the snippets: each row holds a source and the
 * references it must give, which render turns into one string apiece so that kind, name, line and
 * order are checked together. Further tests look at the class declaration and its line, and repeat
 * one text in several encodings and with several line ends, where names and line numbers must come
 * out the same. The scanner gets a fixed set of package names, because a bare Pkg.Name counts only
 * when Pkg is one of them.
 */
#include "packages/ScriptScan.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

// "kind Pkg.Name line" per reference, in the order found.
QStringList render(const ScriptScan &scan)
{
    // Indexed directly by r.kind, so the order here must follow the order of the kinds in
    // ScriptReference; a kind added in the middle there would shift the words.
    static const char *const kinds[] = { "class", "cast", "qualified", "object", "load", "function" };
    QStringList out;
    for (const ScriptReference &r : scan.references()) {
        // The three strings go in with one call and the line number fills the %4 that is left.
        // Without a package the dot goes too: "class BaseGun 1" against "class BasePack.BaseGun
        // 1".
        out.append(QStringLiteral("%1 %2%3 %4")
                       .arg(QLatin1String(kinds[r.kind]), r.package.isEmpty() ? QString() : r.package + u'.', r.name)
                       .arg(r.line)
            + (r.inDefaults ? QStringLiteral(" (defaults)") : QString()));
    }
    return out;
}

// The names the scanner takes for packages. BasePack.BaseGun in plain code is kept because of this
// list, while Level.Game is dropped because Level is not in it.
const QStringList kPackages { QStringLiteral("BasePack"), QStringLiteral("WeaponPack"), QStringLiteral("Engine") };

} // namespace

class TestScriptScan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs these by name: a slot ending in _data fills the table, then the slot without
    // the ending runs once for each row. Renaming one of a pair means renaming both.
    void references_data();
    void references();
    void declaration_data();
    void declaration();
    void encodings_keepNamesAndLines_data();
    void encodings_keepNamesAndLines();
    void lineEnds_countAsTheLineFilesDo_data();
    void lineEnds_countAsTheLineFilesDo();
    void repeatedNames_keptOnceAtTheirFirstLine();
};

void TestScriptScan::references_data()
{
    // Column names and types must match the QFETCH lines in references(), which look them up by
    // name at run time.
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("expected");

    // The class line.
    QTest::newRow("extends") << QByteArray("class Gun extends BaseGun;\n") << QStringList { QStringLiteral("class BaseGun 1") };
    // Keywords match in any letter case, and a dotted name is split into package and class.
    QTest::newRow("extends qualified, any case") << QByteArray("CLASS Gun EXTENDS BasePack.BaseGun\n\tplaceable;\n")
                                                 << QStringList { QStringLiteral("class BasePack.BaseGun 1") };
    QTest::newRow("expands (older engines)")
        << QByteArray("class Gun expands BaseGun;\n") << QStringList { QStringLiteral("class BaseGun 1") };
    QTest::newRow("within, dependson, config")
        << QByteArray("class Menu extends GUIPage within BaseController\n"
                      "\tconfig(User) dependson(BaseTypes, BasePack.BaseEnums);\n")
        << QStringList { QStringLiteral("class GUIPage 1"), QStringLiteral("class BaseController 1"),
               QStringLiteral("class BaseTypes 2"), QStringLiteral("class BasePack.BaseEnums 2") };
    QTest::newRow("interface and implements")
        << QByteArray("interface Usable extends BaseUsable implements(Tagged);\n")
        << QStringList { QStringLiteral("class BaseUsable 1"), QStringLiteral("class Tagged 1") };

    // Variables, parameters, return values.
    QTest::newRow("variable types") << QByteArray("class A extends Actor;\n"
                                                  "var() config BaseGun Gun;\n"
                                                  "var class<BaseGun> GunClass;\n"
                                                  "var array< class<BasePack.BaseAmmo> > AmmoClasses;\n"
                                                  "var localized string Name;\n"
                                                  "var private{private} transient BaseHud Hud;\n")
                                    << QStringList { QStringLiteral("class Actor 1"), QStringLiteral("class BaseGun 2"),
                                           QStringLiteral("class BasePack.BaseAmmo 4"), QStringLiteral("class BaseHud 6") };
    QTest::newRow("struct and enum members") << QByteArray("struct GunSlot\n{\n\tvar BaseGun Gun;\n\tvar int Count;\n};\n"
                                                           "var enum EMode { MODE_A, MODE_B } Mode;\n")
                                             << QStringList { QStringLiteral("class BaseGun 3") };
    // References come in text order: return type, function name, parameter types. The second
    // BaseAmmo, inside class<...>, is a repeat of the return type and is dropped.
    QTest::newRow("function signature") << QByteArray(
        "simulated function BaseAmmo GiveAmmo(Pawn Other, optional out class<BaseAmmo> Kind, coerce float F)\n{\n}\n")
                                        << QStringList { QStringLiteral("class BaseAmmo 1"),
                                               QStringLiteral("function GiveAmmo 1"), QStringLiteral("class Pawn 1") };
    QTest::newRow("event and delegate") << QByteArray("event Touched(BaseGun G);\ndelegate OnPick(GUIComponent Sender);\n")
                                        << QStringList { QStringLiteral("function Touched 1"), QStringLiteral("class BaseGun 1"),
                                               QStringLiteral("function OnPick 2"), QStringLiteral("class GUIComponent 2") };
    QTest::newRow("locals") << QByteArray("function F()\n{\n\tlocal BaseGun G, H;\n\tlocal class<BasePack.BaseAmmo> C;\n}\n")
                            << QStringList { QStringLiteral("function F 1"), QStringLiteral("class BaseGun 3"),
                                   QStringLiteral("class BasePack.BaseAmmo 4") };

    // Code.
    QTest::newRow("cast") << QByteArray("G = BaseGun(Other.Weapon);\n") << QStringList { QStringLiteral("cast BaseGun 1") };
    // A name after a dot belongs to the object before it, so an opening bracket behind it makes no
    // cast.
    QTest::newRow("member call is no cast") << QByteArray("Other.BaseGun(3);\nSuper.Fire();\n") << QStringList {};
    QTest::newRow("statement words are no casts")
        << QByteArray("if (a) while (b) for (i=0;;) switch (c) return (d);\n") << QStringList {};
    // Spawn is reported as a cast because a call and a cast look alike in the text. The scanner
    // leaves the choice to its caller, which knows the classes and the declared functions.
    QTest::newRow("class literal") << QByteArray("Spawn(class'BasePack.BaseGun');\nX = new class'BaseAmmo';\n")
                                   << QStringList { QStringLiteral("cast Spawn 1"), QStringLiteral("class BasePack.BaseGun 1"),
                                          QStringLiteral("class BaseAmmo 2") };
    QTest::newRow("class literal with a blank")
        << QByteArray("C = class 'BaseGun';\n") << QStringList { QStringLiteral("class BaseGun 1") };
    // The type inside the angle brackets counts once, as a class; the bracket that follows does
    // not make it a cast as well. Class'Class' is a class literal like any other.
    QTest::newRow("metaclass cast") << QByteArray("C = class<BaseGun>(DynamicLoadObject(S, class'Class'));\n")
                                    << QStringList { QStringLiteral("class BaseGun 1"),
                                           QStringLiteral("cast DynamicLoadObject 1"), QStringLiteral("class Class 1") };
    // An object literal needs a package to be of use: Sound'GunFire' has none and gives nothing,
    // while everything after the first dot of the other belongs to the object's name.
    QTest::newRow("object literal") << QByteArray("Skins[0] = Texture'BasePack.Skins.GunSkin';\nSound = Sound'GunFire';\n")
                                    << QStringList { QStringLiteral("object BasePack.Skins.GunSkin 1") };
    // After a word such as case, or after a bracket, a quoted text is a plain name, even with a
    // dot in it. The row with a blank after class shows the exception: there the quote still
    // belongs to the word.
    QTest::newRow("quote apart from its word is a name")
        << QByteArray("case 'BasePack.X': GotoState('BasePack.Y');\n") << QStringList { QStringLiteral("cast GotoState 1") };
    // Just the first word of a dotted chain can be a package, so the BasePack in Other.BasePack.Y
    // is a member. BaseGun, standing after a dot, is not reported a second time as a cast.
    QTest::newRow("qualified name of a package")
        << QByteArray("G = BasePack.BaseGun(Other);\nX = Other.BasePack.Y;\nZ = Level.Game;\n")
        << QStringList { QStringLiteral("qualified BasePack.BaseGun 1") };
    // Super with brackets names a parent class, so this is a class reference and neither Super nor
    // BaseGun is a cast.
    QTest::newRow("super with a class") << QByteArray("Super(BaseGun).Fire();\n")
                                        << QStringList { QStringLiteral("class BaseGun 1") };

    // Text that names nothing.
    QTest::newRow("line comment") << QByteArray("// class A extends BasePack.BaseGun; BaseGun(x) class'BasePack.B'\n")
                                  << QStringList {};
    QTest::newRow("block comment over lines") << QByteArray("/* var BaseGun G;\n   class'BasePack.B'\n */ var BaseAmmo A;\n")
                                              << QStringList { QStringLiteral("class BaseAmmo 3") };
    // The source holds \" in the middle of the string. Taken as the closing quote, it would leave
    // BasePack.BaseGun outside the string as a qualified name.
    QTest::newRow("strings") << QByteArray("Log(\"BaseGun(x) class'BasePack.B' \\\" BasePack.BaseGun\");\n")
                             << QStringList { QStringLiteral("cast Log 1") };
    // An unclosed string must not swallow the next line, or BaseGun would be lost along with
    // whatever follows.
    QTest::newRow("string ends at its line")
        << QByteArray("S = \"open\nvar BaseGun G;\n") << QStringList { QStringLiteral("class BaseGun 2") };
    QTest::newRow("a backslash does not carry a string past its line")
        << QByteArray("S = \"open\\\nvar BaseGun G;\n") << QStringList { QStringLiteral("class BaseGun 2") };

    // Default properties: object references count, strings and array indexes do not.
    // They are marked, and a name used in code as well is kept for both.
    QTest::newRow("default properties") << QByteArray("var BaseEmitter E;\ndefaultproperties\n{\n"
                                                      "\tInventoryType=Class'WeaponPack.LightningRifle'\n"
                                                      "\tItemClass=\"BasePack.BaseGun\"\n"
                                                      "\tFireModeClass(0)=BasePack.BaseFire\n"
                                                      "\tPickupSound=Sound'BasePack.Sounds.Pickup'\n"
                                                      "\tBegin Object Class=BaseEmitter Name=Smoke\n"
                                                      "\tEnd Object\n"
                                                      "}\n"
                                                      "function F() { Log(1); }\n")
                                        << QStringList { QStringLiteral("class BaseEmitter 1"),
                                               QStringLiteral("class WeaponPack.LightningRifle 4 (defaults)"),
                                               QStringLiteral("qualified BasePack.BaseFire 6 (defaults)"),
                                               QStringLiteral("object BasePack.Sounds.Pickup 7 (defaults)"),
                                               QStringLiteral("class BaseEmitter 8 (defaults)"), QStringLiteral("function F 11"),
                                               QStringLiteral("cast Log 11") };
    QTest::newRow("C++ text is skipped") << QByteArray(
        "cpptext\n{\n\tvoid Fire(BaseGun* G) { class Foo x; }\n}\nvar BaseAmmo A;\n")
                                         << QStringList { QStringLiteral("class BaseAmmo 5") };

    // Directives.
    QTest::newRow("exec obj load") << QByteArray("#exec OBJ LOAD FILE=..\\System\\BasePack.u\n"
                                                 "#exec obj load file=\"Textures\\Skins.utx\" package=WeaponPack.Skins\n"
                                                 "#exec TEXTURE IMPORT NAME=X FILE=X.pcx PACKAGE=BasePack\n"
                                                 "  #exec obj load file=Engine\n")
                                   << QStringList { QStringLiteral("load BasePack 1"), QStringLiteral("load WeaponPack 2"),
                                          QStringLiteral("load Engine 4") };
    // A directive needs its hash as the first thing on a line, blanks aside; the last line of the
    // row above is indented and still counts.
    QTest::newRow("hash inside a line is no directive") << QByteArray("S = \"#\" $ X; A = B # C;\n") << QStringList {};
}

void TestScriptScan::references()
{
    // Reads the current row's cell into a local variable of the same name.
    QFETCH(QByteArray, source);
    QFETCH(QStringList, expected);
    // Comparing whole lists makes a surplus, missing or misplaced reference fail as well as a
    // wrong one.
    QCOMPARE(render(scanScript(source, PackageNameSet(kPackages))), expected);
}

void TestScriptScan::declaration_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");

    QTest::newRow("after a header") << QByteArray("//====\n// Gun.\n//====\n\nclass Gun extends BaseGun\n\tplaceable;\n")
                                    << QStringLiteral("Gun") << 5;
    QTest::newRow("after an exec line") << QByteArray(
        "#exec OBJ LOAD FILE=Tex.utx\n\nclass MutRPG extends Mutator\n\tconfig(RPG);\n")
                                        << QStringLiteral("MutRPG") << 3;
    // The line is that of the class name, not of the keyword above it. The later class<Gun> is a
    // type and must not be taken for a declaration.
    QTest::newRow("over several lines") << QByteArray("class\n  Gun\n  extends Weapon;\nvar class<Gun> B;\n")
                                        << QStringLiteral("Gun") << 2;
    QTest::newRow("none") << QByteArray("var int A;\n") << QString() << 0;
}

void TestScriptScan::declaration()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, name);
    QFETCH(int, line);
    const ScriptScan scan = scanScript(source, PackageNameSet(kPackages));
    QCOMPARE(scan.className, name);
    QCOMPARE(scan.classLine, line);
}

void TestScriptScan::encodings_keepNamesAndLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Letters outside ASCII stand in front of the class line and in a comment behind code, so a
    // wrong decoding that loses or adds a line end would move what follows. The lines end in CR
    // LF, and each pair must count as one.
    const QString text = QStringLiteral("// Überarbeitet: Waffe für das Paket\r\nclass Gun extends BasePack.BaseGun;\r\n"
                                        "var string S; // “quotes” é\r\nvar BaseAmmo A;\r\n");
    QStringEncoder latin1(QStringConverter::Latin1);
    // Latin-1 has no curly quotes, so plain ones take their place. They stand inside a comment and
    // open no string. The byte for ü is not valid in UTF-8, so this row cannot be decoded as such.
    QTest::newRow("8-bit") << QByteArray(latin1(QString(text).replace(u'“', u'"').replace(u'”', u'"')));
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // WriteBom puts the byte order mark in front of the first text an encoder converts, so each
    // byte order has an encoder of its own.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 LE") << QByteArray(le(text));
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 BE") << QByteArray(be(text));
}

void TestScriptScan::encodings_keepNamesAndLines()
{
    QFETCH(QByteArray, bytes);
    const ScriptScan scan = scanScript(bytes, PackageNameSet(kPackages));
    QCOMPARE(scan.className, QStringLiteral("Gun"));
    QCOMPARE(scan.classLine, 2);
    // The extra brackets keep the preprocessor from splitting the list at its commas, which braces
    // alone do not prevent.
    QCOMPARE(render(scan), (QStringList { QStringLiteral("class BasePack.BaseGun 2"), QStringLiteral("class BaseAmmo 4") }));
}

void TestScriptScan::lineEnds_countAsTheLineFilesDo_data()
{
    QTest::addColumn<QByteArray>("newline");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestScriptScan::lineEnds_countAsTheLineFilesDo()
{
    QFETCH(QByteArray, newline);
    // Eight lines: the block comment takes 2 and 3, the class 4, the directive 5, a string with a
    // comment behind it 6, the open string 7 and BaseAmmo 8. Each spot where the scanner passes a
    // line end in its own way is visited once.
    QByteArray source = "// one\n/* two\nthree */\nclass Gun extends BaseGun;\n#exec obj load file=BasePack.u\n\"s\" // x\n"
                        "S = \"open\\\nvar BaseAmmo A;\n";
    // The text is written with LF and then converted; for the LF row this changes nothing.
    source.replace("\n", newline);
    QCOMPARE(render(scanScript(source, PackageNameSet(kPackages))),
        (QStringList {
            QStringLiteral("class BaseGun 4"), QStringLiteral("load BasePack 5"), QStringLiteral("class BaseAmmo 8") }));
}

void TestScriptScan::repeatedNames_keptOnceAtTheirFirstLine()
{
    // Names are the same whatever their letter case, and the first spelling stays. The repeat is
    // judged by kind as well: BaseGun as a class and BaseGun as a cast are two entries, while
    // basegun(C) adds nothing to the second.
    const QByteArray source
        = "var BaseGun A;\nvar basegun B;\nfunction F(BASEGUN C) { local BaseGun D; D = BaseGun(C); D = basegun(C); }\n";
    QCOMPARE(render(scanScript(source, PackageNameSet(kPackages))),
        (QStringList { QStringLiteral("class BaseGun 1"), QStringLiteral("function F 3"), QStringLiteral("cast BaseGun 3") }));
}

// Supplies main() with no GUI behind it. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScriptScan)
#include "tst_scriptscan.moc"
