#include "app/editor/ComptageTexte.h"

#include "app/layout/Listes.h"

#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// Left out of the character count.
bool estSeparateur(char16_t c)
{
    return c == 0x000A || c == 0x000B || c == 0x000C || c == 0x000D || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// Ends a paragraph (\r\n counts as one).
bool estFinParagraphe(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2029;
}

int motsDe(const QChar *s, qsizetype n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s, n);
    int mots = 0;
    for (qsizetype p = f.position(); p != -1; p = f.toNextBoundary()) {
        if (f.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ++mots;
    }
    return mots;
}

struct Grappes {
    int nombre = 0;
    QString derniere;  // the last cluster
};

Grappes grappesDe(const QChar *s, qsizetype n)
{
    Grappes g;
    if (n <= 0)
        return g;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s, n);
    qsizetype precedente = 0, derniereDebut = 0;
    for (qsizetype p = f.toNextBoundary(); p != -1; p = f.toNextBoundary()) {
        ++g.nombre;
        derniereDebut = precedente;
        precedente = p;
    }
    g.derniere = QString(s + derniereDebut, n - derniereDebut);
    return g;
}

Grappes grappesDe(const QString &s) { return grappesDe(s.constData(), s.size()); }

// The text without its separators and breaks.
QString filtre(const QChar *s, qsizetype n)
{
    QString r;
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (!estSeparateur(s[i].unicode()))
            r.append(s[i]);
    }
    return r;
}

char32_t premierPoint(const QString &s)
{
    if (s.isEmpty())
        return 0;
    if (s.size() > 1 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(s.at(0), s.at(1));
    return s.at(0).unicode();
}

// The characters of a range of a text as shown: its hidden text taken out. masque: whether it
// held some.
QString texteMontre(const AttributedString &texte, Range plage, bool *masque = nullptr)
{
    QString r;
    bool cache = false;
    texte.enumerateAttribute(Attr::Hidden, plage, 0, [&](const AttributeValue &v, Range morceau, bool &) {
        if (v.toBool())
            cache = true;
        else
            r += texte.substring(morceau);  // never the whole text, put together again after each edit
    });
    if (masque)
        *masque = cache;
    return r;
}

} // namespace

ComptageTexte::Comptes ComptageTexte::compter(const QString &texte)
{
    Comptes c;
    c.mots = motsDe(texte.constData(), texte.size());
    c.caracteres = grappesDe(filtre(texte.constData(), texte.size())).nombre;
    return c;
}

ComptageTexte::Comptes ComptageTexte::compter(const AttributedString &texte)
{
    return compter(texteMontre(texte, texte.fullRange()));
}

ComptageTexte::ComptageTexte(TextStorage *storage)
{
    if (storage)
        storage->addObserver(this);  // tells observedTextStorageChanged
}

ComptageTexte::~ComptageTexte()
{
    if (m_storage)
        m_storage->removeObserver(this);
}

void ComptageTexte::observedTextStorageChanged(TextStorage *storage)
{
    m_storage = storage;
    toutReprendre();
}

void ComptageTexte::toutReprendre()
{
    m_paragraphes = m_storage ? decouper(0, m_storage->length()) : std::vector<Paragraphe>();
    m_mots = m_caracteres = 0;
    m_premierACompter = 0;
    m_dernierACompter = int(m_paragraphes.size()) - 1;
    m_repereIndice = m_repereDebut = 0;
}

std::vector<ComptageTexte::Paragraphe> ComptageTexte::decouper(int debut, int fin) const
{
    std::vector<Paragraphe> r;
    // Only the characters of [debut, fin): the edited paragraphs, not the whole text.
    const QString texte = m_storage->substring(Range::fromBounds(debut, fin));
    const QChar *s = texte.constData();
    const int n = int(texte.size());
    int i = 0;
    while (i < n) {
        int j = i;
        while (j < n && !estFinParagraphe(s[j].unicode()))
            ++j;
        if (j < n)
            j += (s[j] == u'\r' && j + 1 < n && s[j + 1] == u'\n') ? 2 : 1;
        Paragraphe p;
        p.longueur = j - i;
        r.push_back(std::move(p));
        i = j;
    }
    return r;
}

int ComptageTexte::indiceDe(int position, int *debut)
{
    const int n = int(m_paragraphes.size());
    int i = m_repereIndice, d = m_repereDebut;
    if (i < 0 || i > n)
        i = d = 0;
    while (i > 0 && (i == n || d > position))
        d -= m_paragraphes[size_t(--i)].longueur;
    while (i + 1 < n && d + m_paragraphes[size_t(i)].longueur <= position)
        d += m_paragraphes[size_t(i++)].longueur;
    m_repereIndice = i;
    m_repereDebut = d;
    *debut = d;
    return i;
}

int ComptageTexte::debutDe(int indice)
{
    const int n = int(m_paragraphes.size());
    int i = m_repereIndice, d = m_repereDebut;
    if (i < 0 || i > n)
        i = d = 0;
    while (i > indice)
        d -= m_paragraphes[size_t(--i)].longueur;
    while (i < indice)
        d += m_paragraphes[size_t(i++)].longueur;
    m_repereIndice = i;
    m_repereDebut = d;
    return d;
}

void ComptageTexte::textStorageEdited(TextStorage *storage, unsigned editMask, Range r, int delta)
{
    if (storage != m_storage)
        return;
    if (!(editMask & MutableAttributedString::EditedCharacters)) {
        if (editMask & MutableAttributedString::EditedAttributes)
            attributsModifies(r);
        return;
    }
    const int nouvelle = storage->length();
    const int ancienne = nouvelle - delta;
    const int debutEdition = r.location;
    const int finAncienne = r.end() - delta;  // end of the replaced characters in the old text
    if (m_paragraphes.empty() || ancienne <= 0 || debutEdition < 0 || debutEdition > nouvelle
        || finAncienne < debutEdition || finAncienne > ancienne) {
        toutReprendre();
        return;
    }
    // The paragraphs from the one before the edit (a line feed typed after a carriage return
    // joins them) to the one after it, laid out again from the new text.
    int debutA = 0, debutB = 0;
    const int a = indiceDe(std::max(debutEdition - 1, 0), &debutA);
    const int b = indiceDe(std::min(finAncienne, ancienne - 1), &debutB);
    const int finB = debutB + m_paragraphes[size_t(b)].longueur;
    std::vector<Paragraphe> nouveaux = decouper(debutA, finB + delta);

    for (int i = a; i <= b; ++i) {
        m_mots -= m_paragraphes[size_t(i)].mots;
        m_caracteres -= m_paragraphes[size_t(i)].caracteres;
    }
    const int k = int(nouveaux.size());
    const int decalage = k - (b - a + 1);
    // The new paragraphs take the old ones' places; only a change in their number moves the
    // paragraphs after them (a keystroke in a long text moves none).
    const int communs = std::min(k, b - a + 1);
    std::move(nouveaux.begin(), nouveaux.begin() + communs, m_paragraphes.begin() + a);
    if (decalage < 0)
        m_paragraphes.erase(m_paragraphes.begin() + a + communs, m_paragraphes.begin() + b + 1);
    else if (decalage > 0)
        m_paragraphes.insert(m_paragraphes.begin() + a + communs, std::make_move_iterator(nouveaux.begin() + communs),
                             std::make_move_iterator(nouveaux.end()));

    if (m_premierACompter != INT_MAX) {
        if (m_premierACompter > b)
            m_premierACompter += decalage;
        if (m_dernierACompter > b)
            m_dernierACompter += decalage;
        else if (m_dernierACompter >= a)
            m_dernierACompter = a;
    }
    // The new paragraphs, and the one after them whose predecessor changed.
    m_premierACompter = std::min(m_premierACompter, a);
    m_dernierACompter = std::max(m_dernierACompter, a + std::max(k, 1) - 1);
    m_repereIndice = a;
    m_repereDebut = debutA;
}

void ComptageTexte::attributsModifies(Range r)
{
    // Only a change of what is hidden changes the counts: the paragraphs of the range are
    // counted again when they held hidden text or hold some now.
    const int longueur = m_storage->length();
    if (m_paragraphes.empty() || r.location < 0 || r.location >= longueur)
        return;
    const Range plage(r.location, std::min(r.length, longueur - r.location));
    bool masque = false;
    m_storage->enumerateAttribute(Attr::Hidden, plage, 0, [&](const AttributeValue &v, Range, bool &stop) {
        masque = masque || v.toBool();
        stop = masque;
    });
    int debut = 0;
    const int a = indiceDe(plage.location, &debut);
    const int b = indiceDe(std::max(plage.location, plage.end() - 1), &debut);
    for (int i = a; i <= b; ++i) {
        Paragraphe &p = m_paragraphes[size_t(i)];
        if (masque || p.masque) {
            p.aCompter = true;
            m_premierACompter = std::min(m_premierACompter, i);
            m_dernierACompter = std::max(m_dernierACompter, i);
        }
    }
}

void ComptageTexte::compterParagraphe(Paragraphe &p, int debut, const QString &contexte)
{
    // The paragraph as shown, without its list marker: neither the marker's characters nor its
    // number count.
    const int marque = longueurMarque(*m_storage, Range(debut, p.longueur));
    const QString texte = texteMontre(*m_storage, Range(debut + marque, p.longueur - marque), &p.masque);
    const QChar *s = texte.constData();
    const qsizetype n = texte.size();
    auto texteFiltre = [&] { return filtre(s, n); };
    if (p.aCompter) {
        p.mots = motsDe(s, n);
        const QString f = texteFiltre();
        const Grappes g = grappesDe(f);
        p.seuls = g.nombre;
        p.dernier = g.derniere;
        p.premier = premierPoint(f);
        p.aCompter = false;
        ++m_paragraphesComptes;
    }
    p.contexte = contexte;
    p.caracteres = p.seuls;
    if (p.seuls == 0) {
        p.queue = contexte;
        return;
    }
    p.queue = p.dernier;
    if (contexte.isEmpty())
        return;
    // Does its first character join the last one before it (a combining mark, the second half
    // of a flag, a joined emoji…)? Then it is counted after that character.
    QString jonction = contexte;
    if (QChar::requiresSurrogates(p.premier)) {
        jonction.append(QChar(QChar::highSurrogate(p.premier)));
        jonction.append(QChar(QChar::lowSurrogate(p.premier)));
    } else {
        jonction.append(QChar(char16_t(p.premier)));
    }
    if (grappesDe(jonction).nombre != 1)
        return;
    const Grappes g = grappesDe(contexte + texteFiltre());
    p.caracteres = g.nombre - 1;
    p.queue = g.derniere;
}

ComptageTexte::Comptes ComptageTexte::comptes()
{
    if (m_storage && m_premierACompter != INT_MAX) {
        const int n = int(m_paragraphes.size());
        int i = std::clamp(m_premierACompter, 0, n);
        int debut = debutDe(i);
        QString contexte = i > 0 ? m_paragraphes[size_t(i - 1)].queue : QString();
        for (; i < n; ++i) {
            Paragraphe &p = m_paragraphes[size_t(i)];
            if (p.aCompter || p.contexte != contexte) {
                m_mots -= p.mots;
                m_caracteres -= p.caracteres;
                compterParagraphe(p, debut, contexte);
                m_mots += p.mots;
                m_caracteres += p.caracteres;
            } else if (i > m_dernierACompter) {
                break;
            }
            contexte = p.queue;
            debut += p.longueur;
        }
    }
    m_premierACompter = INT_MAX;
    m_dernierACompter = -1;
    return Comptes{m_mots, m_caracteres};
}
