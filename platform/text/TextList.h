#pragma once
// A list that paragraphs belong to (ParagraphStyle::textLists). Shared, compared by IDENTITY:
// paragraphs of one list hold the same TextList object.

#include <QList>
#include <QString>
#include <memory>

class TextList {
public:
    enum Option : unsigned {
        NoOptions = 0,
        PrependEnclosingMarker = 1 << 0,  // nested lists show the enclosing list's marker first
    };

    // Marker formats: a placeholder in braces, optionally with text around it ("{decimal}.").
    static inline const QString MarkerBox = QStringLiteral("{box}");
    static inline const QString MarkerCheck = QStringLiteral("{check}");
    static inline const QString MarkerCircle = QStringLiteral("{circle}");
    static inline const QString MarkerDiamond = QStringLiteral("{diamond}");
    static inline const QString MarkerDisc = QStringLiteral("{disc}");
    static inline const QString MarkerHyphen = QStringLiteral("{hyphen}");
    static inline const QString MarkerSquare = QStringLiteral("{square}");
    static inline const QString MarkerLowercaseHexadecimal = QStringLiteral("{lower-hexadecimal}");
    static inline const QString MarkerUppercaseHexadecimal = QStringLiteral("{upper-hexadecimal}");
    static inline const QString MarkerOctal = QStringLiteral("{octal}");
    static inline const QString MarkerLowercaseAlpha = QStringLiteral("{lower-alpha}");
    static inline const QString MarkerUppercaseAlpha = QStringLiteral("{upper-alpha}");
    static inline const QString MarkerLowercaseLatin = QStringLiteral("{lower-latin}");
    static inline const QString MarkerUppercaseLatin = QStringLiteral("{upper-latin}");
    static inline const QString MarkerLowercaseRoman = QStringLiteral("{lower-roman}");
    static inline const QString MarkerUppercaseRoman = QStringLiteral("{upper-roman}");
    static inline const QString MarkerDecimal = QStringLiteral("{decimal}");

    explicit TextList(QString markerFormat = MarkerDisc, unsigned options = NoOptions, int startingItemNumber = 1);

    const QString &markerFormat() const { return m_markerFormat; }
    unsigned listOptions() const { return m_options; }
    int startingItemNumber() const { return m_startingItemNumber; }
    void setStartingItemNumber(int n) { m_startingItemNumber = n; }

    // True for the bullet formats (box, check, circle, diamond, disc, hyphen, square).
    bool isBullet() const;
    // The placeholder name without braces ("decimal", "disc"); empty when the format has none.
    QString placeholder() const;
    // The marker text of the given item: the format with its placeholder replaced by the item's
    // label ("{decimal}." and 3 give "3."; "{lower-roman}" and 4 give "iv"; "{disc}" gives "•").
    // An unknown placeholder is replaced by the decimal number.
    QString marker(int itemNumber) const;
    // The item's number alone, as the placeholder shows it ("{lower-roman}." and 4 give "iv"):
    // the bullet for a bullet format, nothing for "{none}" or a format without placeholder.
    QString number(int itemNumber) const;

    // A label that shows more than the item's own number: %1 to %9 stand for the item numbers
    // of the paragraph's lists, outermost first (this list's own among them), each as its own
    // list's placeholder shows it ("%1.%2." gives "2.1."); any other character stands for itself.
    // Empty: the label is the marker format's (marker()). A bullet list's pattern is its bullet.
    const QString &labelPattern() const { return m_labelPattern; }
    void setLabelPattern(QString pattern) { m_labelPattern = std::move(pattern); }

    // What a list of several levels defines for each of them (kept on the outermost list): the
    // lists it makes one level down take their level's format, pattern and start from it.
    struct Level {
        QString markerFormat;
        QString labelPattern;
        int startingItemNumber = 1;
        bool operator==(const Level &) const = default;
    };
    const QList<Level> &levels() const { return m_levels; }
    void setLevels(QList<Level> levels) { m_levels = std::move(levels); }

    // The label of an item of the last of lists (a paragraph's lists, outermost first), given
    // the current item number in each of them (the last one the item's own): its list's
    // pattern filled in, else its marker. A placeholder of a level deeper than the lists shows
    // that level's start in its format as the outermost list's levels() define it, else 1.
    static QString label(const QList<std::shared_ptr<TextList>> &lists, const QList<int> &numbers);

private:
    QString m_markerFormat;
    unsigned m_options = NoOptions;
    int m_startingItemNumber = 1;
    QString m_labelPattern;
    QList<Level> m_levels;
};

using TextListPtr = std::shared_ptr<TextList>;
