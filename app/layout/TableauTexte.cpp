#include "app/layout/TableauTexte.h"

#include "platform/text/Attributes.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {

// Some text block of the paragraph style at index is a cell of table.
bool appartient(const AttributedString &texte, int index, const TextTable *table)
{
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, index);
    if (!v.isParagraphStyle())
        return false;
    for (const auto &b : v.paragraphStyle().textBlocks)
        if (auto *c = dynamic_cast<const TextTableBlock *>(b.get()); c && c->table().get() == table)
            return true;
    return false;
}

}  // namespace

std::shared_ptr<TextTableBlock> TableauTexte::blocCase(const AttributedString &texte, int index)
{
    if (texte.isEmpty())
        return nullptr;
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, std::clamp(index, 0, texte.length() - 1));
    return v.isParagraphStyle() ? v.paragraphStyle().lastTableBlock() : nullptr;
}

QList<std::shared_ptr<TextTable>> TableauTexte::tablesA(const AttributedString &texte, int index)
{
    QList<std::shared_ptr<TextTable>> r;
    if (texte.isEmpty())
        return r;
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, std::clamp(index, 0, texte.length() - 1));
    if (!v.isParagraphStyle())
        return r;
    const auto &blocs = v.paragraphStyle().textBlocks;
    for (auto it = blocs.crbegin(); it != blocs.crend(); ++it)
        if (auto c = std::dynamic_pointer_cast<TextTableBlock>(*it); c && c->table() && !r.contains(c->table()))
            r.append(c->table());
    return r;
}

std::optional<TableauTexte> TableauTexte::lire(const AttributedString &texte, int index)
{
    const std::shared_ptr<TextTableBlock> bloc = blocCase(texte, index);
    if (!bloc || !bloc->table())
        return std::nullopt;
    return lire(texte, index, bloc->table());
}

std::optional<TableauTexte> TableauTexte::lire(const AttributedString &texte, int index,
                                               const std::shared_ptr<TextTable> &table)
{
    const int longueur = texte.length();
    if (!table || longueur == 0)
        return std::nullopt;
    const int i = std::clamp(index, 0, longueur - 1);
    if (!appartient(texte, i, table.get()))
        return std::nullopt;
    const Range p = texte.paragraphRange(Range(i, 0));
    int debut = p.location, fin = p.end();
    while (debut > 0 && appartient(texte, debut - 1, table.get()))
        debut = texte.paragraphRange(Range(debut - 1, 0)).location;
    while (fin < longueur && appartient(texte, fin, table.get()))
        fin = std::max(fin + 1, texte.paragraphRange(Range(fin, 0)).end());

    TableauTexte t;
    t.table = table;
    t.plage = Range::fromBounds(debut, fin);
    QSet<const TextTableBlock *> vus;
    texte.enumerateAttribute(Attr::ParagraphStyle, t.plage, AttributedString::NoEnumerationOptions,
                             [&](const AttributeValue &v, Range run, bool &) {
        if (!v.isParagraphStyle())
            return;
        const std::shared_ptr<TextTableBlock> c = v.paragraphStyle().lastTableBlock();
        if (!c || c->table() != table || vus.contains(c.get()))
            return;
        vus.insert(c.get());
        t.cases.append(Case{c, run});
        t.lignes = int(std::clamp<qint64>(qint64(c->startingRow()) + c->rowSpan(), t.lignes, INT_MAX));
    });
    return t;
}

QList<Range> TableauTexte::plagesSansBordsDeCases(const AttributedString &texte, Range range)
{
    const int longueur = texte.length();
    const int debut = std::clamp(range.location, 0, longueur);
    const int fin = std::clamp(range.location + std::max(range.length, 0), debut, longueur);
    // Only the characters of the range (and the one before it) are read: a keystroke's deletion
    // never puts a long document's whole text together.
    const int depuis = std::max(debut - 1, 0);
    const QString s = texte.substring(Range::fromBounds(depuis, fin));
    const auto car = [&](int index) { return s.at(index - depuis); };
    // Whether every table of one side that the other lacks lies wholly in the range.
    QHash<const TextTable *, bool> entieres;
    const auto entiere = [&](const std::shared_ptr<TextTable> &t, int index) {
        const auto connue = entieres.constFind(t.get());
        if (connue != entieres.cend())
            return connue.value();
        const std::optional<TableauTexte> lu = lire(texte, index, t);
        const bool oui = lu && lu->plage.location >= debut && lu->plage.end() <= fin;
        entieres.insert(t.get(), oui);
        return oui;
    };
    // Whether the paragraph at index lies in a table that goes whole.
    const auto dansUneTableEntiere = [&](int index) {
        const QList<std::shared_ptr<TextTable>> tables = tablesA(texte, index);
        return !tables.isEmpty() && std::all_of(tables.cbegin(), tables.cend(), [&](const auto &t) { return entiere(t, index); });
    };
    QList<Range> plages;
    int morceau = debut;
    bool debutDeParagraphe = debut == 0 || AttributedString::isParagraphSeparator(car(debut - 1));
    // The last break of the range that ends a paragraph outside the tables that go whole.
    int dernierLibre = -1;
    for (int i = debut; i < fin; ++i) {
        if (!AttributedString::isParagraphSeparator(car(i)))
            continue;
        const int avant = texte.paragraphRange(Range(i, 0)).location;
        const int apres = i + 1;
        // The text's last break, when it ends a cell, ends it as a break before text outside
        // the table would: nothing comes after it.
        const bool finDuTexte = apres >= longueur;
        const bool libre = !dansUneTableEntiere(avant);
        if (blocCase(texte, avant) == (finDuTexte ? nullptr : blocCase(texte, apres))) {
            if (libre)
                dernierLibre = i;
            continue;
        }
        // Each table whose cell differs on the two sides keeps the break unless it goes whole.
        const auto cellules = [&](int index) {
            QHash<const TextTable *, const TextBlock *> c;
            const AttributeValue v = texte.attribute(Attr::ParagraphStyle, index);
            if (v.isParagraphStyle())
                for (const TextBlockPtr &b : v.paragraphStyle().textBlocks)
                    if (const auto *k = dynamic_cast<const TextTableBlock *>(b.get()))
                        c.insert(k->table().get(), k);
            return c;
        };
        const QHash<const TextTable *, const TextBlock *> ca = cellules(avant);
        const QHash<const TextTable *, const TextBlock *> cb = finDuTexte ? QHash<const TextTable *, const TextBlock *>() : cellules(apres);
        // A cell of the paragraph before goes whole only with its table; the paragraph after
        // is joined to what comes before the deleted text unless that starts a paragraph.
        bool garde = false;
        for (const auto &t : tablesA(texte, avant))
            garde = garde || (ca.value(t.get()) != cb.value(t.get()) && !entiere(t, avant));
        bool joindrait = false;
        if (!debutDeParagraphe && !finDuTexte)
            for (const auto &t : tablesA(texte, apres))
                joindrait = joindrait || (ca.value(t.get()) != cb.value(t.get()) && !entiere(t, apres));
        if (!garde && !joindrait) {
            if (libre)
                dernierLibre = i;
            continue;
        }
        // Kept only so that the paragraph after is not joined to the text before the deletion:
        // when the paragraph before goes with a whole table, the break kept is the last one
        // before that table's (the whole table goes, none of its cells stays behind).
        int gardee = i;
        if (!garde && !libre && dernierLibre >= morceau)
            gardee = dernierLibre;
        if (gardee > morceau)
            plages.append(Range::fromBounds(morceau, gardee));
        morceau = gardee + 1;
        debutDeParagraphe = true;
        dernierLibre = -1;
    }
    if (fin > morceau)
        plages.append(Range::fromBounds(morceau, fin));
    return plages;
}

namespace {

// The tables around range's start that range holds whole.
QList<const TextTable *> tablesEntieres(const AttributedString &texte, Range range)
{
    QList<const TextTable *> r;
    if (range.length <= 0 || range.location < 0 || range.location >= texte.length())
        return r;
    for (const auto &t : TableauTexte::tablesA(texte, range.location))
        if (const std::optional<TableauTexte> lu = TableauTexte::lire(texte, range.location, t);
            lu && lu->plage.location >= range.location && lu->plage.end() <= range.end())
            r.append(t.get());
    return r;
}

Attributes sansTables(const Attributes &attributs, const QList<const TextTable *> &tables)
{
    const AttributeValue v = attributs.value(Attr::ParagraphStyle);
    if (tables.isEmpty() || !v.isParagraphStyle())
        return attributs;
    ParagraphStyle style = v.paragraphStyle();
    // A nested table's cell comes after the enclosing one: from the first cell of a table
    // that goes, every block after it goes too.
    const auto premier = std::find_if(style.textBlocks.begin(), style.textBlocks.end(), [&](const TextBlockPtr &b) {
        const auto *c = dynamic_cast<const TextTableBlock *>(b.get());
        return c && tables.contains(c->table().get());
    });
    if (premier == style.textBlocks.end())
        return attributs;
    style.textBlocks.erase(premier, style.textBlocks.end());
    return attributs.with(Attr::ParagraphStyle, style);
}

}  // namespace

Attributes TableauTexte::horsTablesEntieres(const AttributedString &texte, Range range, const Attributes &attributs)
{
    return sansTables(attributs, tablesEntieres(texte, range));
}

AttributedString TableauTexte::horsTablesEntieres(const AttributedString &texte, Range range, const AttributedString &contenu)
{
    const QList<const TextTable *> tables = tablesEntieres(texte, range);
    if (tables.isEmpty() || contenu.isEmpty())
        return contenu;
    MutableAttributedString r(contenu);
    contenu.enumerateAttributes(Range(0, contenu.length()), AttributedString::NoEnumerationOptions,
                                [&](const Attributes &a, Range run, bool &) {
        if (const Attributes b = sansTables(a, tables); b != a)
            r.setAttributes(b, run);
    });
    return r;
}
