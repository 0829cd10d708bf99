/*
 * Small text routines that keep no state, so they can be called in any order. Each returns a new
 * value and leaves the caller's text as it was. The largest part is the search for similar names:
 * nearNames measures the candidates against the name and sorts those that are close enough, and
 * nearNamesHint turns that list into a phrase for the user.
 */
#include "core/TextHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

QString ExtractField(QStringView text, QChar delimiter, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        // Each round steps past one delimiter: for field 3 of "a,,c" start goes from 0 to 2 and
        // then to 3, which gives "c". Field 2 of that text exists but comes out empty, like a
        // missing one.
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    qsizetype end = text.indexOf(delimiter, start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start).toString();
}

int CountChar(QStringView text, QChar ch)
{
    return int(text.count(ch));
}

bool IsValidPackageName(QStringView name)
{
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

bool isTrueText(QStringView text)
{
    return text.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
}

QString expandMessage(QString text, const QString &value)
{
    // Line breaks are replaced before the value goes in, so a value such as C:\new keeps its
    // backslash and n.
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("%s"), value, Qt::CaseInsensitive);
    return text;
}

QStringList nearNames(const QString &name, const QStringList &candidates)
{
    const QString typed = name.toLower();
    std::vector<std::pair<int, QString>> near;
    for (const QString &candidate : candidates) {
        const QString other = candidate.toLower();
        // Each letter of difference in length costs at least one edit, so such a pair cannot come
        // within two and needs no table.
        if (std::abs(other.size() - typed.size()) > 2)
            continue;
        // Optimal string alignment distance over the two names.
        const qsizetype n = typed.size(), m = other.size();
        // d[i][j] is the cost of turning the first i letters of typed into the first j letters of
        // other.
        std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
        for (qsizetype i = 0; i <= n; ++i)
            d[size_t(i)][0] = int(i);
        for (qsizetype j = 0; j <= m; ++j)
            d[0][size_t(j)] = int(j);
        for (qsizetype i = 1; i <= n; ++i) {
            for (qsizetype j = 1; j <= m; ++j) {
                const int cost = typed[i - 1] == other[j - 1] ? 0 : 1;
                int best = std::min(
                    { d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1, d[size_t(i - 1)][size_t(j - 1)] + cost });
                // Two neighbouring letters in swapped order cost one step: "Enigne" is at distance
                // 1 from "Engine", where replacing letters would cost 2.
                if (i > 1 && j > 1 && typed[i - 1] == other[j - 2] && typed[i - 2] == other[j - 1])
                    best = std::min(best, d[size_t(i - 2)][size_t(j - 2)] + 1);
                d[size_t(i)][size_t(j)] = best;
            }
        }
        const int distance = d[size_t(n)][size_t(m)];
        // A name listed twice, in whatever letter case, is offered once, in its first spelling.
        if (distance <= 2 && !std::any_of(near.begin(), near.end(), [&](const auto &p) {
                return p.second.compare(candidate, Qt::CaseInsensitive) == 0;
            }))
            near.emplace_back(distance, candidate);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &p : near)
        names.append(p.second);
    return names;
}

QString nearNamesHint(const QString &name, const QStringList &candidates)
{
    const QStringList near = nearNames(name, candidates);
    return near.isEmpty() ? QStringLiteral("no package has a similar name")
                          : QStringLiteral("did you mean %1?").arg(near.join(QStringLiteral(", ")));
}
