/*
 * Turns item numbers into the text shown beside list paragraphs. The first pair of braces in a
 * marker format is its placeholder; number() converts an item number by the placeholder's name,
 * and marker() puts the result between the text around the braces. label() works on a paragraph's
 * chain of lists, outermost first: it takes the innermost list's pattern, fills in %1 to %9
 * through number() of the list at that depth, and falls back to marker() when there is no pattern.
 * Nothing here counts items; the numbers come from the caller.
 */
#include "platform/text/TextList.h"

namespace {

QString alphabetic(qint64 n, bool upper)
{
    // 1 → a, 26 → z, 27 → aa, …
    if (n <= 0)
        return QString::number(n);
    QString out;
    while (n > 0) {
        // There is no zero digit, so n is shifted down by one before each division. For 28: 27 %
        // 26 gives b and 27 / 26 leaves 1, then 0 gives a in front, so the result is "ab".
        --n;
        out.prepend(QChar(char16_t((upper ? u'A' : u'a') + n % 26)));
        n /= 26;
    }
    return out;
}

QString latin(qint64 n, bool upper)
{
    // 1 → a … 26 → z, 27 → aa, 28 → bb (letter repeated)
    if (n <= 0)
        return QString::number(n);
    // 28 gives repeat 2 and letter index 1, hence "bb". Past 64 letters, from 1665 on, the decimal
    // number is shown, which keeps the label short.
    const qint64 repeat = (n - 1) / 26 + 1;
    const QChar c(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
    return repeat > 64 ? QString::number(n) : QString(int(repeat), c);
}

QString roman(qint64 n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    // The rows must stay in descending order with the subtractive pairs among them, as the loop
    // takes the largest value that still fits: 1994 gives m, cm, xc, iv. The range check above
    // keeps n within 1 to 3999.
    static const struct { int value; const char *text; } table[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto &t : table) {
        while (n >= t.value) {
            out += QLatin1String(t.text);
            n -= t.value;
        }
    }
    return upper ? out.toUpper() : out;
}

}  // namespace

TextList::TextList(QString markerFormat, unsigned options, int startingItemNumber)
    : m_markerFormat(std::move(markerFormat)), m_options(options), m_startingItemNumber(startingItemNumber)
{
}

QString TextList::placeholder() const
{
    const qsizetype open = m_markerFormat.indexOf(u'{');
    if (open < 0)
        return {};
    const qsizetype close = m_markerFormat.indexOf(u'}', open + 1);
    if (close < 0)
        return {};
    return m_markerFormat.mid(open + 1, close - open - 1);
}

bool TextList::isBullet() const
{
    const QString p = placeholder();
    return p == u"box" || p == u"check" || p == u"circle" || p == u"diamond" || p == u"disc" || p == u"hyphen"
        || p == u"square";
}

QString TextList::marker(int itemNumber) const
{
    const qsizetype open = m_markerFormat.indexOf(u'{');
    const qsizetype close = open < 0 ? -1 : m_markerFormat.indexOf(u'}', open + 1);
    if (close < 0)
        return m_markerFormat;
    return m_markerFormat.left(open) + number(itemNumber) + m_markerFormat.mid(close + 1);
}

QString TextList::number(int itemNumber) const
{
    const qsizetype open = m_markerFormat.indexOf(u'{');
    const qsizetype close = open < 0 ? -1 : m_markerFormat.indexOf(u'}', open + 1);
    if (close < 0)
        return {};
    const QString p = m_markerFormat.mid(open + 1, close - open - 1);
    const qint64 n = itemNumber;
    if (p == u"none")
        return {};
    QString label;
    if (p == u"box")
        label = QString(QChar(0x25FB));
    else if (p == u"check")
        label = QString(QChar(0x2713));
    else if (p == u"circle")
        label = QString(QChar(0x25E6));
    else if (p == u"diamond")
        label = QString(QChar(0x25C6));
    else if (p == u"disc")
        label = QString(QChar(0x2022));
    else if (p == u"hyphen")
        label = QString(QChar(0x2043));
    else if (p == u"square")
        label = QString(QChar(0x25AA));
    else if (p == u"lower-hexadecimal")
        label = QString::number(n, 16);
    else if (p == u"upper-hexadecimal")
        label = QString::number(n, 16).toUpper();
    else if (p == u"octal")
        label = QString::number(n, 8);
    else if (p == u"lower-alpha")
        label = alphabetic(n, false);
    else if (p == u"upper-alpha")
        label = alphabetic(n, true);
    else if (p == u"lower-latin")
        label = latin(n, false);
    else if (p == u"upper-latin")
        label = latin(n, true);
    else if (p == u"lower-roman")
        label = roman(n, false);
    else if (p == u"upper-roman")
        label = roman(n, true);
    else
        label = QString::number(n);
    return label;
}

QString TextList::label(const QList<std::shared_ptr<TextList>> &lists, const QList<int> &numbers)
{
    if (lists.isEmpty() || !lists.constLast())
        return {};
    const TextList &own = *lists.constLast();
    const qsizetype last = lists.size() - 1;
    const int n = numbers.value(last, own.startingItemNumber());
    const QString &pattern = own.labelPattern();
    if (pattern.isEmpty())
        return own.marker(n);
    if (own.isBullet())
        return pattern;
    const TextList *outermost = lists.constFirst().get();
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Only an ASCII digit counts, since digitValue() also accepts the digits of other scripts.
        // A % without 1 to 9 after it is copied alone and the next character is then looked at by
        // itself: "%0" stays "%0", and "%12" is %1 followed by 2.
        const int k = c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1).unicode() < 0x80
                          ? pattern.at(i + 1).digitValue()
                          : -1;
        if (k < 1 || k > 9) {
            out += c;
            continue;
        }
        ++i;
        const qsizetype level = k - 1;
        // A null entry among the lists is treated like a level deeper than them.
        if (level < lists.size() && lists.at(level)) {
            out += lists.at(level)->number(numbers.value(level, lists.at(level)->startingItemNumber()));
        } else if (outermost && level < outermost->levels().size()) {
            const Level &l = outermost->levels().at(level);
            out += TextList(l.markerFormat).number(l.startingItemNumber);
        } else {
            out += QString::number(1);
        }
    }
    return out;
}
