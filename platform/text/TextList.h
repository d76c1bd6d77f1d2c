#pragma once
// A list that paragraphs belong to (ParagraphStyle::textLists). Shared, compared by IDENTITY:
// paragraphs of one list hold the same TextList object.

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

private:
    QString m_markerFormat;
    unsigned m_options = NoOptions;
    int m_startingItemNumber = 1;
};

using TextListPtr = std::shared_ptr<TextList>;
