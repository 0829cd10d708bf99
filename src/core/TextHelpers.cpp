#include "core/TextHelpers.h"

QString ExtractField(QStringView text, QChar delimiter, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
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
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("%s"), value, Qt::CaseInsensitive);
    return text;
}
