#include "app/layout/TableauTexte.h"

#include "platform/text/Attributes.h"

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
