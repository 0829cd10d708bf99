#include "packages/PackageOrder.h"

#include "core/PackageListModel.h"
#include "core/UiText.h"
#include "packages/EditPackages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <queue>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The package list as a graph: node i is order[i]; an edge i -> j says that the
// package at i uses the one at j, so j has to come first.
struct Graph {
    struct Edge {
        int from;
        int to;
        const PackageUse *use;
        const QString *user; // the using package's listed name
    };
    int size = 0;
    std::vector<int> listed; // node -> listed index of the snapshot, -1 for none
    std::vector<std::vector<Edge>> edges; // node -> the packages it uses
    // node -> the packages its default properties only refer to: no compile needs them
    // first, so they make no circle and bind no fix.
    std::vector<std::vector<Edge>> defaultsEdges;
    std::vector<bool> stock; // no sources: never moves

    Graph(const SourceSnapshot &s, const QStringList &order)
        : size(int(order.size()))
        , listed(size_t(size), -1)
        , edges(size_t(size))
        , defaultsEdges(size_t(size))
        , stock(size_t(size), true)
    {
        QHash<QString, int> indexOf;
        for (int i = s.listedCount - 1; i >= 0; --i)
            indexOf.insert(s.packages[i].name.toLower(), i); // listed twice: the first
        std::vector<int> nodeOf(size_t(s.listedCount), -1);
        for (int n = 0; n < size; ++n) {
            const int i = indexOf.value(order[n].toLower(), -1);
            if (i < 0 || nodeOf[size_t(i)] >= 0)
                continue; // unknown, or listed twice: the first place counts
            nodeOf[size_t(i)] = n;
            listed[size_t(n)] = i;
            stock[size_t(n)] = !s.packages[i].hasSources();
        }
        for (int n = 0; n < size; ++n) {
            const int i = listed[size_t(n)];
            if (i < 0)
                continue;
            for (const PackageUse &use : s.uses[i]) {
                const int to = use.package >= 0 && use.package < s.listedCount ? nodeOf[size_t(use.package)] : -1;
                if (to >= 0 && to != n)
                    (use.inDefaults ? defaultsEdges : edges)[size_t(n)].push_back(Edge { n, to, &use, &s.packages[i].name });
            }
        }
    }
};

OrderReference referenceOf(const SourceSnapshot &s, const Graph::Edge &e)
{
    return OrderReference { *e.user, s.packages[e.use->package].name, e.use->name, e.use->file, e.use->line };
}

// Strongly connected parts of the graph (Tarjan), each as its nodes in list order.
std::vector<std::vector<int>> components(const Graph &g)
{
    std::vector<int> index(size_t(g.size), -1), low(size_t(g.size), 0);
    std::vector<bool> onStack(size_t(g.size), false);
    std::vector<int> stack;
    std::vector<std::vector<int>> parts;
    int counter = 0;
    std::function<void(int)> visit = [&](int v) {
        index[size_t(v)] = low[size_t(v)] = counter++;
        stack.push_back(v);
        onStack[size_t(v)] = true;
        for (const Graph::Edge &e : g.edges[size_t(v)]) {
            if (index[size_t(e.to)] < 0) {
                visit(e.to);
                low[size_t(v)] = std::min(low[size_t(v)], low[size_t(e.to)]);
            } else if (onStack[size_t(e.to)]) {
                low[size_t(v)] = std::min(low[size_t(v)], index[size_t(e.to)]);
            }
        }
        if (low[size_t(v)] == index[size_t(v)]) {
            std::vector<int> part;
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[size_t(w)] = false;
                part.push_back(w);
            } while (w != v);
            std::sort(part.begin(), part.end());
            parts.push_back(std::move(part));
        }
    };
    for (int v = 0; v < g.size; ++v) {
        if (index[size_t(v)] < 0)
            visit(v);
    }
    return parts;
}

// A circle through start inside one strongly connected part: the edges taken.
std::vector<const Graph::Edge *> circleFrom(const Graph &g, int start, const std::vector<int> &partOf)
{
    // Breadth first, so the circle reported is a shortest one.
    std::vector<const Graph::Edge *> via(size_t(g.size), nullptr);
    std::vector<bool> seen(size_t(g.size), false);
    std::queue<int> queue;
    queue.push(start);
    seen[size_t(start)] = true;
    const Graph::Edge *closing = nullptr;
    int last = -1;
    while (!queue.empty() && !closing) {
        const int v = queue.front();
        queue.pop();
        for (const Graph::Edge &e : g.edges[size_t(v)]) {
            if (partOf[size_t(e.to)] != partOf[size_t(start)])
                continue;
            if (e.to == start) {
                closing = &e;
                last = v;
                break;
            }
            if (!seen[size_t(e.to)]) {
                seen[size_t(e.to)] = true;
                via[size_t(e.to)] = &e;
                queue.push(e.to);
            }
        }
    }
    std::vector<const Graph::Edge *> path;
    if (!closing)
        return path;
    path.push_back(closing);
    for (int v = last; v != start; v = via[size_t(v)]->from)
        path.push_back(via[size_t(v)]);
    std::reverse(path.begin(), path.end());
    return path;
}

// The shortest loop inside one strongly connected part: breadth first from each of its
// nodes. Of loops as short, the one through the earliest package, which it starts from.
std::vector<const Graph::Edge *> shortestLoop(const Graph &g, const std::vector<int> &part, const std::vector<int> &partOf)
{
    std::vector<const Graph::Edge *> best;
    for (int start : part) {
        std::vector<const Graph::Edge *> loop = circleFrom(g, start, partOf);
        if (!loop.empty() && (best.empty() || loop.size() < best.size()))
            best = std::move(loop);
        if (best.size() == 2)
            break; // none is shorter
    }
    return best;
}

QString text(const UiText &ui, const char16_t *key)
{
    const QString k = QString::fromUtf16(key);
    const QString t = ui.text(k);
    return t.isEmpty() ? UiText::defaultText(k) : t;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A reference's file from the folder of the package whose source it is
// ("A/Classes/X.uc"), else its file name.
QString shownPath(const OrderReference &reference)
{
    const QStringList parts = QDir::fromNativeSeparators(reference.file).split(u'/');
    for (qsizetype i = parts.size() - 2; i >= 1; --i) {
        if (parts[i].compare(QLatin1String("Classes"), Qt::CaseInsensitive) == 0
            && parts[i - 1].compare(reference.from, Qt::CaseInsensitive) == 0)
            return parts.sliced(i - 1).join(u'/');
    }
    return fileName(reference.file);
}

// Ones that cannot all keep their place: the largest set of nodes no two of which
// conflict, when the conflict relation is a strict partial order on them (a < b when a
// comes first but b has to come before a). By Dilworth's theorem that set, a largest
// antichain, has size n minus a largest matching of the comparability graph.
class Antichain
{
public:
    Antichain(const std::vector<int> &nodes, const std::function<bool(int, int)> &less)
        : m_nodes(nodes)
        , m_less(nodes.size())
    {
        for (size_t a = 0; a < nodes.size(); ++a) {
            for (size_t b = 0; b < nodes.size(); ++b) {
                if (a != b && less(nodes[a], nodes[b]))
                    m_less[a].push_back(int(b));
            }
        }
    }

    // The largest antichain among the nodes marked in active.
    std::vector<int> largest(const std::vector<bool> &active) const
    {
        std::vector<int> matchOfRight, matchOfLeft;
        match(active, matchOfLeft, matchOfRight);
        // König: the left nodes reachable from unmatched left nodes by alternating
        // paths, and the right ones reached, give the smallest cover; the nodes in
        // neither side of it form the antichain.
        const size_t n = m_nodes.size();
        std::vector<bool> leftSeen(n, false), rightSeen(n, false);
        std::vector<int> stack;
        for (size_t a = 0; a < n; ++a) {
            if (active[a] && matchOfLeft[a] < 0) {
                leftSeen[a] = true;
                stack.push_back(int(a));
            }
        }
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            for (int b : m_less[size_t(a)]) {
                if (!active[size_t(b)] || rightSeen[size_t(b)])
                    continue;
                rightSeen[size_t(b)] = true;
                const int next = matchOfRight[size_t(b)];
                if (next >= 0 && !leftSeen[size_t(next)]) {
                    leftSeen[size_t(next)] = true;
                    stack.push_back(next);
                }
            }
        }
        std::vector<int> chosen;
        for (size_t a = 0; a < n; ++a) {
            if (active[a] && leftSeen[a] && !rightSeen[a])
                chosen.push_back(int(a));
        }
        return chosen;
    }

    int largestSize(const std::vector<bool> &active) const
    {
        std::vector<int> matchOfLeft, matchOfRight;
        const int matched = match(active, matchOfLeft, matchOfRight);
        return int(std::count(active.begin(), active.end(), true)) - matched;
    }

    bool comparable(size_t a, size_t b) const
    {
        return std::find(m_less[a].begin(), m_less[a].end(), int(b)) != m_less[a].end()
            || std::find(m_less[b].begin(), m_less[b].end(), int(a)) != m_less[b].end();
    }

    int node(size_t a) const { return m_nodes[a]; }
    size_t size() const { return m_nodes.size(); }

private:
    int match(const std::vector<bool> &active, std::vector<int> &matchOfLeft, std::vector<int> &matchOfRight) const
    {
        const size_t n = m_nodes.size();
        matchOfLeft.assign(n, -1);
        matchOfRight.assign(n, -1);
        int matched = 0;
        std::vector<int> visited(n, -1);
        std::function<bool(int, int)> augment = [&](int a, int round) -> bool {
            for (int b : m_less[size_t(a)]) {
                if (!active[size_t(b)] || visited[size_t(b)] == round)
                    continue;
                visited[size_t(b)] = round;
                if (matchOfRight[size_t(b)] < 0 || augment(matchOfRight[size_t(b)], round)) {
                    matchOfRight[size_t(b)] = a;
                    matchOfLeft[size_t(a)] = b;
                    return true;
                }
            }
            return false;
        };
        for (size_t a = 0; a < n; ++a) {
            if (active[a] && augment(int(a), int(a)))
                ++matched;
        }
        return matched;
    }

    std::vector<int> m_nodes;
    std::vector<std::vector<int>> m_less;
};

// Up to this many packages in conflict, the tie between fixes with as few moves is
// broken in favour of the earlier packages (one matching per package); beyond it any
// largest set is kept.
constexpr size_t kTieBreakLimit = 96;

} // namespace

bool OrderProblem::concerns(const QString &package) const
{
    if (packages.isEmpty())
        return false;
    if (kind == EachOther || kind == Circle)
        return (tangle.isEmpty() ? packages : tangle).contains(package, Qt::CaseInsensitive);
    return packages.first().compare(package, Qt::CaseInsensitive) == 0;
}

int OrderReport::errorCount() const
{
    return int(std::count_if(problems.begin(), problems.end(), [](const OrderProblem &p) { return p.isError(); }));
}

int OrderReport::warningCount() const
{
    return int(problems.size()) - errorCount();
}

bool OrderReport::hasCycle() const
{
    return std::any_of(problems.begin(), problems.end(),
        [](const OrderProblem &p) { return p.kind == OrderProblem::EachOther || p.kind == OrderProblem::Circle; });
}

QList<OrderProblem> OrderReport::problemsOf(const QString &package) const
{
    return problemsOf(QStringList { package });
}

QList<OrderProblem> OrderReport::problemsOf(const QStringList &packages) const
{
    QList<OrderProblem> found;
    for (const OrderProblem &p : problems) {
        if (std::any_of(packages.begin(), packages.end(), [&](const QString &name) { return p.concerns(name); }))
            found.append(p);
    }
    return found;
}

OrderReport checkPackageOrder(const SourceSnapshot &snapshot, const QStringList &order)
{
    const Graph g(snapshot, order);
    std::vector<int> partOf(size_t(g.size), -1);
    const std::vector<std::vector<int>> parts = components(g);
    for (size_t c = 0; c < parts.size(); ++c) {
        for (int v : parts[c])
            partOf[size_t(v)] = int(c);
    }

    struct Placed {
        int node;
        OrderProblem problem;
    };
    std::vector<Placed> placed;
    for (const std::vector<int> &part : parts) {
        if (part.size() < 2)
            continue;
        // One loop a tangle: the shortest, each step cited, so the user sees where to cut.
        const std::vector<const Graph::Edge *> loop = shortestLoop(g, part, partOf);
        OrderProblem problem;
        problem.kind = loop.size() == 2 ? OrderProblem::EachOther : OrderProblem::Circle;
        for (const Graph::Edge *e : loop) {
            problem.packages.append(order[e->from]);
            problem.references.append(referenceOf(snapshot, *e));
        }
        for (int v : part)
            problem.tangle.append(order[v]);
        placed.push_back(Placed { loop.front()->from, problem });
    }
    for (int v = 0; v < g.size; ++v) {
        for (const Graph::Edge &e : g.edges[size_t(v)]) {
            if (e.to > v && partOf[size_t(e.to)] != partOf[size_t(v)]) {
                OrderProblem problem;
                problem.kind = OrderProblem::ComesAfter;
                problem.packages = QStringList { order[v], order[e.to] };
                problem.references.append(referenceOf(snapshot, e));
                placed.push_back(Placed { v, problem });
            }
        }
        for (const Graph::Edge &e : g.defaultsEdges[size_t(v)]) {
            if (e.to > v) {
                OrderProblem problem;
                problem.kind = OrderProblem::DefaultsComeAfter;
                problem.packages = QStringList { order[v], order[e.to] };
                problem.references.append(referenceOf(snapshot, e));
                placed.push_back(Placed { v, problem });
            }
        }
        const int i = g.listed[size_t(v)];
        if (i < 0)
            continue;
        for (const UseWarning &w : snapshot.warnings[i]) {
            OrderProblem problem;
            problem.kind = w.kind == UseWarning::Unlisted ? OrderProblem::Unlisted
                : w.kind == UseWarning::Ambiguous         ? OrderProblem::Ambiguous
                                                          : OrderProblem::DefinedNowhere;
            problem.packages = QStringList { order[v] } + w.packages;
            problem.name = w.name;
            problem.references.append(OrderReference { order[v], w.packages.value(0), w.name, w.file, w.line });
            placed.push_back(Placed { v, problem });
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.node != b.node)
            return a.node < b.node;
        return a.problem.isError() && !b.problem.isError();
    });
    OrderReport report;
    for (Placed &p : placed)
        report.problems.append(std::move(p.problem));
    return report;
}

OrderFix planOrderFix(const SourceSnapshot &snapshot, const QStringList &order)
{
    OrderFix fix;
    fix.order = order;
    Graph g(snapshot, order);
    const int n = g.size;
    for (const std::vector<int> &part : components(g)) {
        if (part.size() > 1)
            return fix;
    }
    fix.possible = true;

    // before[v]: the nodes that have to come after v, directly. A package with sources
    // stays after every stock package it comes after now.
    auto before = std::vector<std::vector<int>>(size_t(n));
    for (int v = 0; v < n; ++v) {
        for (const Graph::Edge &e : g.edges[size_t(v)])
            before[size_t(e.to)].push_back(v);
    }
    for (int s = 0; s < n; ++s) {
        if (!g.stock[size_t(s)])
            continue;
        for (int v = s + 1; v < n; ++v) {
            if (!g.stock[size_t(v)])
                before[size_t(s)].push_back(v);
        }
    }

    // after[v][w]: v has to come before w, through any chain of uses.
    std::vector<std::vector<bool>> after(size_t(n), std::vector<bool>(size_t(n), false));
    {
        std::vector<int> state(size_t(n), 0);
        std::function<void(int)> fill = [&](int v) {
            state[size_t(v)] = 1;
            for (int w : before[size_t(v)]) {
                if (state[size_t(w)] == 0)
                    fill(w);
                after[size_t(v)][size_t(w)] = true;
                for (int x = 0; x < n; ++x) {
                    if (after[size_t(w)][size_t(x)])
                        after[size_t(v)][size_t(x)] = true;
                }
            }
            state[size_t(v)] = 2;
        };
        for (int v = 0; v < n; ++v) {
            if (state[size_t(v)] == 0)
                fill(v);
        }
    }
    // a and b (a first now) cannot both keep their places when b has to come before a.
    const auto conflict = [&](int a, int b) { return a < b && after[size_t(b)][size_t(a)]; };

    std::vector<bool> keep(size_t(n), true);
    std::vector<int> candidates;
    for (int v = 0; v < n; ++v) {
        if (g.stock[size_t(v)])
            continue;
        bool forced = false, involved = false;
        for (int w = 0; w < n && !forced; ++w) {
            if (!conflict(std::min(v, w), std::max(v, w)))
                continue;
            involved = true;
            forced = g.stock[size_t(w)];
        }
        if (forced)
            keep[size_t(v)] = false;
        else if (involved)
            candidates.push_back(v);
    }
    // A candidate in conflict only with forced ones keeps its place in any case.
    {
        std::vector<int> still;
        for (int v : candidates) {
            bool any = false;
            for (int w : candidates)
                any = any || (w != v && conflict(std::min(v, w), std::max(v, w)));
            if (any)
                still.push_back(v);
        }
        candidates = std::move(still);
    }

    if (!candidates.empty()) {
        const Antichain chain(candidates, conflict);
        std::vector<bool> active(candidates.size(), true);
        std::vector<int> chosen;
        if (candidates.size() <= kTieBreakLimit) {
            const int best = chain.largestSize(active);
            for (size_t a = 0; a < candidates.size(); ++a) {
                if (!active[a])
                    continue;
                std::vector<bool> trial = active;
                for (size_t b = 0; b < candidates.size(); ++b) {
                    if (b != a && chain.comparable(a, b))
                        trial[b] = false;
                }
                if (chain.largestSize(trial) == best)
                    active = std::move(trial);
                else
                    active[a] = false;
            }
            for (size_t a = 0; a < candidates.size(); ++a) {
                if (active[a])
                    chosen.push_back(int(a));
            }
        } else {
            chosen = chain.largest(active);
        }
        for (int v : candidates)
            keep[size_t(v)] = false;
        for (int a : chosen)
            keep[size_t(chain.node(size_t(a)))] = true;
    }

    // Kahn's order over the uses plus the kept packages' order, taking at each step
    // the available package that came first: moved packages land as near their old
    // place as the uses let them.
    std::vector<std::vector<int>> next = before;
    int previousKept = -1;
    for (int v = 0; v < n; ++v) {
        if (!keep[size_t(v)])
            continue;
        if (previousKept >= 0)
            next[size_t(previousKept)].push_back(v);
        previousKept = v;
    }
    std::vector<int> incoming(size_t(n), 0);
    for (int v = 0; v < n; ++v) {
        for (int w : next[size_t(v)])
            ++incoming[size_t(w)];
    }
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int v = 0; v < n; ++v) {
        if (incoming[size_t(v)] == 0)
            ready.push(v);
    }
    std::vector<int> placed;
    while (!ready.empty()) {
        const int v = ready.top();
        ready.pop();
        placed.push_back(v);
        for (int w : next[size_t(v)]) {
            if (--incoming[size_t(w)] == 0)
                ready.push(w);
        }
    }
    if (int(placed.size()) != n) { // cannot happen: the kept order agrees with every use
        fix.possible = false;
        return fix;
    }
    fix.order.clear();
    for (int i = 0; i < n; ++i) {
        const int v = placed[size_t(i)];
        fix.order.append(order[v]);
        // A package that ends where it was, the others moved round it, is not reported.
        if (!keep[size_t(v)] && v != i)
            fix.moves.append(OrderMove { order[v], v + 1, i + 1 });
    }
    return fix;
}

void applyOrderFix(PackageListModel &list, const OrderFix &fix)
{
    if (!fix.possible || fix.order.size() != list.count())
        return;
    QStringList sortedNow = list.names(), sortedFix = fix.order;
    sortedNow.sort();
    sortedFix.sort();
    if (sortedNow != sortedFix)
        return;
    const QString current = list.currentRow() >= 0 ? list.name(list.currentRow()) : QString();
    for (int i = 0; i < fix.order.size(); ++i) {
        int from = i;
        while (from < list.count() && list.name(from) != fix.order[i])
            ++from;
        if (from > i && from < list.count())
            list.move(from, i);
    }
    if (!current.isNull())
        list.setCurrentRow(int(list.names().indexOf(current)));
}

void writeOrderFix(const QString &iniPath, const OrderFix &fix, bool backup, const QByteArray &expectedDigest)
{
    WriteEditPackages(iniPath, fix.order, backup, expectedDigest);
}

OrderCheck checkGameOrder(SourceIndex &index, const QString &gamePath, const QStringList &order)
{
    OrderCheck check;
    check.sources = index.refresh(gamePath, order);
    check.report = checkPackageOrder(check.sources, order);
    return check;
}

QString orderProblemText(const OrderProblem &problem, const UiText &ui)
{
    const QString p = problem.packages.value(0);
    const OrderReference r = problem.references.value(0);
    switch (problem.kind) {
    case OrderProblem::ComesAfter:
        if (r.name.isEmpty())
            return text(ui, u"OrderLoadsAfter").arg(p, problem.packages.value(1), fileName(r.file), QString::number(r.line));
        return text(ui, u"OrderComesAfter").arg(p, problem.packages.value(1), r.name, fileName(r.file), QString::number(r.line));
    case OrderProblem::EachOther:
        return text(ui, u"OrderEachOtherLoop").arg(p, problem.packages.value(1), orderLoopText(problem, ui));
    case OrderProblem::Circle:
        return text(ui, u"OrderCircleLoop").arg(problem.packages.join(QStringLiteral(", ")), orderLoopText(problem, ui));
    case OrderProblem::DefaultsComeAfter:
        return text(ui, u"OrderDefaultsAfter")
            .arg(p, problem.packages.value(1), r.name, fileName(r.file), QString::number(r.line));
    case OrderProblem::Unlisted:
        return text(ui, u"OrderUnlisted").arg(p, problem.name, problem.packages.mid(1).join(QStringLiteral(", ")));
    case OrderProblem::Ambiguous:
        return text(ui, u"OrderAmbiguous").arg(p, problem.name, problem.packages.mid(1).join(QStringLiteral(", ")));
    case OrderProblem::DefinedNowhere:
        return text(ui, u"OrderDefinedNowhere").arg(p, problem.name, fileName(r.file), QString::number(r.line));
    }
    return {};
}

QString orderReferenceText(const OrderReference &reference, const UiText &ui)
{
    if (reference.name.isEmpty())
        return text(ui, u"OrderLoadsHere").arg(reference.from, reference.to);
    return text(ui, u"OrderUsesHere").arg(reference.from, reference.to, reference.name);
}

QString orderLoopText(const OrderProblem &problem, const UiText &ui)
{
    QString loop = problem.packages.value(0);
    for (const OrderReference &r : problem.references)
        loop += u' ' + text(ui, u"OrderLoopStep").arg(r.to, shownPath(r), QString::number(r.line));
    return loop;
}

QString orderMoveText(const OrderMove &move, const UiText &ui)
{
    return text(ui, u"OrderMoved").arg(move.package, QString::number(move.from), QString::number(move.to));
}

QString orderTooltip(const OrderReport &report, const QString &package, const UiText &ui)
{
    QStringList lines;
    for (const OrderProblem &p : report.problemsOf(package))
        lines.append(orderProblemText(p, ui));
    return lines.join(u'\n');
}
