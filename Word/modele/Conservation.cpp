/*
 * Rebuilds, creates and compares the pieces of a document that are kept beside its text.
 * XmlConserve holds XML in which marks stand for values known only on writing, and xml() fills
 * them in through the caller's functions. ChampConserve::nouveau() wraps a field code in such
 * pieces, and the table-of-contents tests climb from a field through its parents. Bookmark names
 * go into links and come back through a matching pair of functions. The isEqual() and hash()
 * methods let attribute values be compared by content rather than by address.
 */
#include "Word/modele/Conservation.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

// A numbered mark in the XML is an index into `ressources`, so the order of that vector must match
// the numbers written in the text.
XmlConserve::XmlConserve(QString xml, std::vector<Ressource> ressources)
    : m_xml(std::move(xml)), m_ressources(std::move(ressources))
{
}

// Copies the text between marks and replaces each marked span. With | for the mark character,
// "a|0|b|#|c|0|d" becomes "arId7b12crId7d" when relation() gives "rId7" and identifiant() gives
// "12". `relation` and `identifiant` are called without a test, so they must be set if marks of
// their kind occur; `contenu` may be empty, and its mark then yields nothing.
QString XmlConserve::xml(const std::function<QString(const Ressource &)> &relation,
                         const std::function<QString()> &identifiant,
                         const std::function<QString()> &contenu) const
{
    if (!aDesMarques())
        return m_xml;
    QString r;
    r.reserve(m_xml.size());
    // One relation per resource and per call: a resource marked twice gets the same id in both
    // places. The optional tells "not asked yet" from an answer that is an empty string.
    std::vector<std::optional<QString>> ids(m_ressources.size());
    qsizetype i = 0;
    while (i < m_xml.size()) {
        const qsizetype debut = m_xml.indexOf(QChar(Marque), i);
        if (debut < 0) {
            r += QStringView(m_xml).mid(i);
            break;
        }
        const qsizetype fin = m_xml.indexOf(QChar(Marque), debut + 1);
        if (fin < 0)
            break; // never made so
        r += QStringView(m_xml).mid(i, debut - i);
        // A gap of two positions means exactly one character between the marks: opening at 5, "#"
        // at 6, closing at 7. Unlike a relation, an identifier is asked for afresh at each such
        // mark.
        if (fin == debut + 2 && m_xml.at(debut + 1) == QLatin1Char('#')) {
            r += identifiant();
            i = fin + 1;
            continue;
        }
        if (fin == debut + 2 && m_xml.at(debut + 1) == QLatin1Char('*')) {
            if (contenu)
                r += contenu();
            i = fin + 1;
            continue;
        }
        bool ok = false;
        const qsizetype n = QStringView(m_xml).mid(debut + 1, fin - debut - 1).toLongLong(&ok);
        // The sign is tested before the cast, which would turn a negative number into a huge
        // index. A mark that is not a number, or is beyond the resources, is dropped without
        // output.
        if (ok && n >= 0 && size_t(n) < m_ressources.size()) {
            if (!ids[size_t(n)])
                ids[size_t(n)] = relation(m_ressources[size_t(n)]);
            r += *ids[size_t(n)];
        }
        // Resumes after the closing mark, which would otherwise be taken for the opening of the
        // next pair.
        i = fin + 1;
    }
    return r;
}

// The cast of the address gives null for an attribute of another class, which then compares
// unequal instead of throwing. The other isEqual() methods work the same way.
bool XmlConserve::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const XmlConserve *>(&other);
    return o && *o == *this;
}

bool ChampConserve::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const ChampConserve *>(&other);
    return o && *o == *this;
}

bool PassageConserve::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const PassageConserve *>(&other);
    return o && *o == *this;
}

bool ImageConservee::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const ImageConservee *>(&other);
    return o && *o == *this;
}

QString ImageConservee::description() const
{
    return QStringLiteral("ImageConservee(%1)").arg(m_xml ? m_xml->xmlBrut().left(40) : QString());
}

QString PassageConserve::description() const
{
    return QStringLiteral("PassageConserve(%1: %2)").arg(m_numero).arg(m_texte.left(40));
}

QString XmlConserve::description() const
{
    return QStringLiteral("XmlConserve(%1)").arg(m_xml.left(60));
}

QString ChampConserve::description() const
{
    return QStringLiteral("ChampConserve(%1)").arg(m_d.instruction.trimmed());
}

// Uses memeValeur() as isEqual() does, so membership and equality of lists follow one rule.
bool Signets::contient(const SignetPtr &s) const
{
    for (const SignetPtr &l : m_liste)
        if (memeValeur(l, s))
            return true;
    return false;
}

QUrl lienVersSignet(const QString &nom)
{
    QUrl url;
    // DecodedMode takes the name literally: a percent sign in "a%20b" is encoded as a character,
    // not read as an escape, and signetDuLien() gets the same name back.
    url.setFragment(nom, QUrl::DecodedMode);
    return url;
}

// Accepts only a link made of a fragment alone: "#Titre" gives "Titre", while "page.html#Titre" is
// refused for its path and "#" for its empty name. A value that is neither URL nor string becomes
// an empty QUrl, which is not valid.
std::optional<QString> signetDuLien(const AttributeValue &lien)
{
    const QUrl url = lien.isUrl() ? lien.toUrl() : lien.isString() ? QUrl(lien.toString().trimmed()) : QUrl();
    if (!url.isValid() || !url.hasFragment() || !url.scheme().isEmpty() || !url.authority().isEmpty()
        || !url.path().isEmpty() || url.hasQuery())
        return std::nullopt;
    const QString nom = url.fragment(QUrl::FullyDecoded);
    if (nom.isEmpty())
        return std::nullopt;
    return nom;
}

std::shared_ptr<const ChampConserve> ChampConserve::nouveau(const QString &instruction,
                                                            std::shared_ptr<const ChampConserve> parent)
{
    // The code as text of a w:instrText: the characters XML cannot hold dropped.
    QString code;
    // Indexed so that a surrogate pair is consumed in one turn. The pair must be tested first,
    // because the last branch refuses any surrogate and so drops lone ones. Of the characters
    // below 0x20 only the tab stays, so line breaks go too.
    for (qsizetype i = 0; i < instruction.size(); ++i) {
        const QChar c = instruction[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < instruction.size() && instruction[i + 1].isLowSurrogate()) {
            code += c;
            code += instruction[++i];
        } else if (u == u'&')
            code += QLatin1String("&amp;");
        else if (u == u'<')
            code += QLatin1String("&lt;");
        else if (u == u'>')
            code += QLatin1String("&gt;");
        else if ((u >= 0x20 || u == u'\t') && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF)
            code += c;
    }
    Donnees d;
    // The instruction stays unescaped here, as the table-of-contents tests read its quotes and
    // backslashes; only `code` carries the escaped form.
    d.instruction = instruction;
    d.debut = XmlConserve::creer(QStringLiteral("<w:fldChar w:fldCharType=\"begin\"/>"));
    d.code = {XmlConserve::creer(QStringLiteral("<w:r><w:instrText xml:space=\"preserve\">") + code
                                 + QStringLiteral("</w:instrText></w:r>"))};
    d.parent = std::move(parent);
    return creer(std::move(d));
}

namespace {

// "TOC" must be the whole first word, in any case: "toc \o" passes, "TOCX" does not. The size test
// also keeps at(3) within the text.
bool estTableDesMatieres(const QString &instruction)
{
    const QString t = instruction.trimmed();
    return t.startsWith(QLatin1String("TOC"), Qt::CaseInsensitive) && (t.size() == 3 || t.at(3).isSpace());
}

// The nearest table of contents among the field and those whose result it lies in.
const ChampConserve *tableEnglobante(const ChampConserve *c)
{
    // Starts with the field itself, so a table counts as lying in itself. The limit of 256 fields
    // ends the climb even on a chain that loops.
    for (int n = 0; c && n < 256; c = c->parent().get(), ++n)
        if (estTableDesMatieres(c->donnees().instruction))
            return c;
    return nullptr;
}

}  // namespace

bool ChampConserve::dansTableDesMatieres() const
{
    return tableEnglobante(this) != nullptr;
}

// Judges the enclosing table's instruction, not this field's own: a page reference inside TOC \o
// "1-3" \h gives true, one inside TOC \c "Figure" gives false. A bare TOC gives true.
bool ChampConserve::dansTableDesTitres() const
{
    const ChampConserve *table = tableEnglobante(this);
    if (!table)
        return false;
    // Its switches, quoted arguments left aside: the levels (\o, \u), links (\h), the look
    // of its entries (\n, \p, \w, \x, \z) are what the command makes; any other asks for
    // entries it does not make.
    const QString &t = table->donnees().instruction;
    // Backslashes between quotes belong to an argument and must not be read as switches.
    bool entreGuillemets = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"') {
            entreGuillemets = !entreGuillemets;
        } else if (c == u'\\' && !entreGuillemets) {
            // A backslash at the very end gives a null character, which is not in the list, so the
            // answer is false.
            const QChar s = i + 1 < t.size() ? t.at(i + 1).toLower() : QChar();
            if (!QStringView(u"ohnpuwxz").contains(s))
                return false;
            ++i;
        }
    }
    return true;
}

SignetPtr Signets::nomme(const QString &nom) const
{
    for (const SignetPtr &l : m_liste)
        if (l && l->nom == nom)
            return l;
    return nullptr;
}

// Order counts: the same bookmarks in another order are unequal. Passing both ends to std::equal
// makes lists of different lengths unequal without reading past the shorter one.
bool Signets::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const Signets *>(&other);
    return o && std::equal(o->m_liste.begin(), o->m_liste.end(), m_liste.begin(), m_liste.end(),
                           [](const SignetPtr &a, const SignetPtr &b) { return memeValeur(a, b); });
}

// Only the length, names and `point` flags enter, in order; lists that differ elsewhere may
// collide and are told apart by isEqual(). A null entry counts as an unnamed one.
size_t Signets::hash() const
{
    size_t h = m_liste.size();
    for (const SignetPtr &s : m_liste)
        h = qHashMulti(h, s ? s->nom : QString(), s && s->point);
    return h;
}

QString Signets::description() const
{
    QStringList noms;
    for (const SignetPtr &s : m_liste)
        noms << s->nom;
    return QStringLiteral("Signets(%1)").arg(noms.join(QLatin1Char(',')));
}

bool ControleConserve::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const ControleConserve *>(&other);
    return o && *o == *this;
}

// Reduces a text to what matters when comparing: "Date : 3 mai" becomes "DATE:3MAI". Characters
// are raised one by one, so the result is no longer than the input and the reserve is enough.
QString ControleConserve::texteComparable(QStringView texte)
{
    QString r;
    r.reserve(texte.size());
    for (QChar c : texte)
        if (!c.isSpace() && c.category() != QChar::Other_Control && c != QChar(0xFFFC) && c != QChar(0x2028)
            && c != QChar(0x2029))
            r += c.toUpper();
    return r;
}

QString ControleConserve::description() const
{
    return QStringLiteral("ControleConserve(%1)").arg(m_d.numero);
}

bool StyleCaractere::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const StyleCaractere *>(&other);
    return o && *o == *this;
}

QString StyleCaractere::description() const
{
    return QStringLiteral("StyleCaractere(%1)").arg(m_d.id);
}

bool NumerotationConservee::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const NumerotationConservee *>(&other);
    return o && *o == *this;
}

// A level that is absent or has no XML still adds a 0, so the levels after it keep their rank in
// the hash.
size_t NumerotationConservee::hash() const
{
    size_t h = 0;
    for (const std::optional<Niveau> &n : m_niveaux)
        h = qHashMulti(h, n && n->xml ? n->xml->hash() : 0);
    return h;
}

bool ProprietesGardees::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const ProprietesGardees *>(&other);
    return o && *o == *this;
}

// `m_case` and `m_ligne` enter by their number alone, with 0 when absent.
size_t ProprietesGardees::hash() const
{
    size_t h = size_t(m_elements.size());
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        h = qHashMulti(h, it.key(), it.value());
    return qHashMulti(h, m_case ? m_case->donnees().numero : 0, m_ligne ? m_ligne->donnees().numero : 0);
}

QString ProprietesGardees::description() const
{
    return QStringLiteral("ProprietesGardees(%1)").arg(QStringList(m_elements.keys()).join(QLatin1Char(',')));
}

size_t SectionConservee::hash() const
{
    size_t h = qHashMulti(0, porteMarges, continueLu, paragrapheEnSaFin, colonnesLues.colonnes, colonnesLues.separateur);
    for (const Reference &r : references)
        h = qHashMulti(h, r.entete, r.type, int(r.modele), r.marge ? r.marge->chemin : QString());
    for (const Enfant &e : enfants)
        h = qHashMulti(h, e.nom, e.xml ? e.xml->xmlBrut() : QString());
    if (paragrapheSeul)
        h = qHashMulti(h, paragrapheSeul->xmlBrut());
    return h;
}

// Gives the first child of that name, or null. The pointer leads into `enfants`, so it must not be
// kept across a change to that list.
const SectionConservee::Enfant *SectionConservee::enfant(const QString &nom) const
{
    for (const Enfant &e : enfants)
        if (e.nom == nom)
            return &e;
    return nullptr;
}
