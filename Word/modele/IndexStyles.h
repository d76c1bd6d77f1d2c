#pragma once
// A document's paragraph styles by id, and the chain of a style up the styles it is based on.
//
//   IndexStyles index(document.styles);
//   for (const StyleDocument *s : index.chaine(QStringLiteral("Titre4")).styles) …  // the style first
//   std::optional<StyleDocument::Numerotation> n = index.numerotation(QStringLiteral("Titre4"));
//
// The first definition of an id counts. A chain stops at an id the document does not define,
// at a style already on it (a loop) and after ChaineMax styles: a damaged or hostile file's
// thousands of styles based on each other never make one lookup climb them all, and each
// lookup is one hash access per style climbed. What is worked out for a style (its numbering)
// is kept, so asking again costs nothing. The index holds the list it was made from (a shared
// copy, never changed): what it gives lives as long as it.
#include "Word/modele/StyleDocument.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class IndexStyles {
public:
    // The most styles a chain holds (the style and its nearest ancestors), as the .docx reader
    // takes them.
    static constexpr int ChaineMax = 256;

    IndexStyles() = default;
    explicit IndexStyles(const QList<StyleDocument> &styles);

    // The document's definition of the id; null when it has none.
    const StyleDocument *definition(const QString &id) const { return m_parId.value(id); }

    struct Chaine {
        std::vector<const StyleDocument *> styles;  // the id's definition first, then its parents'
        // The id the chain ends on: the parent named and not defined, else the last style's
        // (the id itself when the document does not define it).
        QString fin;
    };
    Chaine chaine(const QString &id) const;

    // The numbering the style of an id gives its paragraphs: that of the first style of its
    // chain that says anything of numbering (a null list when that one switches it off); none
    // when no style of the chain does.
    std::optional<StyleDocument::Numerotation> numerotation(const QString &id) const;

    // The styles climbed so far by the chains made (work done, for tests and benchmarks).
    qint64 pas() const { return m_pas; }

private:
    QList<StyleDocument> m_styles;
    QHash<QString, const StyleDocument *> m_parId;
    mutable QHash<QString, std::optional<StyleDocument::Numerotation>> m_numerotations;
    mutable qint64 m_pas = 0;
};
