#pragma once

#include "packages/SourceIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

class PackageListModel;
class UiText;

// One place where a package's source names another package.
struct OrderReference {
    QString from; // the package whose source it is
    QString to; // the package named
    QString name; // the class (or object) named; empty for "#exec obj load"
    QString file; // full path of the .uc file
    int line = 0;
};

// A problem of a package list's order. The first reference is where it is reported.
struct OrderProblem {
    enum Kind {
        ComesAfter, // error: P uses Q, but Q comes after P
        EachOther, // error: P and Q use each other (the shortest loop of their tangle has two steps)
        Circle, // error: three or more packages use one another in a loop
        // warning: P's default properties refer to Q.Name, but Q comes after P: the
        // reference stays None until Q is loaded; the compile does not fail.
        DefaultsComeAfter,
        Unlisted, // warning: P uses a name only packages that are not listed define
        Ambiguous, // warning: P uses a name that several listed packages define
        // error: P's class declaration builds on (extends, within, dependson) a class that no
        // source and no compiled package of System defines; reported only when every
        // compiled package without sources could be read.
        DefinedNowhere,
    };
    Kind kind = ComesAfter;
    // ComesAfter, DefaultsComeAfter: P, Q. EachOther, Circle: the packages of the shortest loop
    // of the tangle, in loop order, from the one listed first. Unlisted: P, then the unlisted
    // packages. Ambiguous: P, then the listed packages. DefinedNowhere: P.
    QStringList packages;
    QString name; // Unlisted, Ambiguous, DefinedNowhere: the name as written
    // ComesAfter, DefaultsComeAfter, the other warnings: P's reference. EachOther, Circle: one
    // reference for each step of the loop (packages[i] uses packages[i + 1], the last the
    // first), each the user's strongest use of the package it steps to.
    QList<OrderReference> references;
    // EachOther, Circle: every package of the tangle (those that use one another through any
    // chain, the loop's and the others), in list order; none of them can be built first.
    QStringList tangle;

    bool isError() const { return kind == ComesAfter || kind == EachOther || kind == Circle || kind == DefinedNowhere; }
    const QString &package() const { return packages.first(); }
    // Whether the problem is one of package's: its own, or a tangle it is part of.
    bool concerns(const QString &package) const;
};

struct OrderReport {
    QList<OrderProblem> problems; // by the list position of their package; errors first
    int errorCount() const;
    int warningCount() const;
    bool hasErrors() const { return errorCount() > 0; }
    bool hasCycle() const;
    // The problems of package (those the package list marks it with).
    QList<OrderProblem> problemsOf(const QString &package) const;
    // The problems of any of packages (the ticked ones, before a compile).
    QList<OrderProblem> problemsOf(const QStringList &packages) const;
};

// Checks order (the package list, any letter case) against what snapshot found in the
// sources. Names of order that the snapshot does not list are taken as stock packages.
OrderReport checkPackageOrder(const SourceSnapshot &snapshot, const QStringList &order);

struct OrderMove {
    QString package;
    int from = 0; // 1-based places in the list
    int to = 0;
};

struct OrderFix {
    bool possible = false; // false when packages use each other: no order is right
    QStringList order; // the fixed order (the given one when no fix is possible)
    QList<OrderMove> moves; // by their new place; empty when the order was right
};

// The order that satisfies every use and moves the fewest packages: the largest set
// of packages that can keep their relative order stays, the others are placed as
// near their old place as the uses allow. Stock packages (no sources) never move, and
// no package is moved above a stock package it came after, since what it uses there
// cannot be seen. Of several fixes with as few moves, the one keeping the earlier
// packages in place is taken.
OrderFix planOrderFix(const SourceSnapshot &snapshot, const QStringList &order);

// Puts the package list into fix.order, each package keeping its tick mark and the
// selection staying on its package. Does nothing unless fix is possible and holds
// exactly the list's names.
void applyOrderFix(PackageListModel &list, const OrderFix &fix);
// Writes fix.order to the game INI: the same atomic rewrite, with the backup rule,
// as every change of the list; with expectedDigest, only over the bytes the order was
// read from (WriteEditPackages). Throws FileError; the INI is then unchanged.
void writeOrderFix(const QString &iniPath, const OrderFix &fix, bool backup, const QByteArray &expectedDigest = {});

// Refreshes index for gamePath and order and checks order: what the window runs off
// the user-interface thread. Texts come from orderProblemText afterwards.
struct OrderCheck {
    SourceSnapshot sources;
    OrderReport report;
};
OrderCheck checkGameOrder(SourceIndex &index, const QString &gamePath, const QStringList &order);

// The texts the user sees, from the language file with the English built in.
QString orderProblemText(const OrderProblem &problem, const UiText &ui);
// "Q uses P.Class here": the further references of a cycle.
QString orderReferenceText(const OrderReference &reference, const UiText &ui);
// A cycle's loop, each step with the place that makes it:
// "A → B (A/Classes/X.uc:12) → A (B/Classes/Y.uc:3)".
QString orderLoopText(const OrderProblem &problem, const UiText &ui);
QString orderMoveText(const OrderMove &move, const UiText &ui);
// The tooltip of a package in the list: its problems, one a line; empty when none.
QString orderTooltip(const OrderReport &report, const QString &package, const UiText &ui);
