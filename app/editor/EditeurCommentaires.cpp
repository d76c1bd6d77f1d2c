// Comments: the list the comments panel shows, adding, editing and deleting a comment. A
// comment lives in two places that change together, in one step: its entry in the manuscript's
// comments and the "vl.commentaire" marks over its passage.

#include "app/editor/Editeur.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/text/TextAttachment.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Editeur", francais);
}

// Characters a passage is quoted to in the list.
constexpr int LongueurExtrait = 80;

// The first letter of each word of the author's name, as written.
QString initialesDe(const QString &auteur)
{
    QString r;
    for (const QString &mot : auteur.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, mot);
        const qsizetype fin = f.toNextBoundary();
        r += mot.left(fin > 0 ? fin : 1);
    }
    return r;
}

// The words of a passage as the list quotes them: without note calls (their numbers are no
// part of the words) nor the characters that stand for pictures and objects, its breaks as
// spaces, cut after LongueurExtrait user-perceived characters.
QString extraitDe(const TextStorage &t, Range plage)
{
    QString passage;
    t.enumerateAttributes(plage, 0, [&](const Attributes &a, Range run, bool &) {
        if (a.contains(AttributsVL::appelNote()) || a.contains(AttributsVL::appelNoteFin()))
            return;
        passage += t.string().mid(run.location, run.length);
    });
    passage.remove(QChar(AttachmentCharacter));
    for (const char16_t saut : {u'\n', u'\u2028', u'\u2029', u'\f', u'\v'})
        passage.replace(QChar(saut), QLatin1Char(' '));
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, passage);
    int n = 0;
    qsizetype coupe = 0;
    for (qsizetype p = f.toNextBoundary(); p > 0; p = f.toNextBoundary()) {
        if (++n == LongueurExtrait)
            coupe = p;
        else if (n > LongueurExtrait)
            return passage.left(coupe) + QStringLiteral("…");
    }
    return passage;
}

}  // namespace

QList<Editeur::EntreeCommentaire> Editeur::listeCommentaires() const
{
    const TextStorage &t = manuscrit()->texte();
    // Each id's passage runs from its first marked character to its last.
    QMap<int, Range> plages;
    t.enumerateAttribute(AttributsVL::commentaire(), Range(0, t.length()), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (!v.isInt())
            return;
        const int id = int(v.toInt());
        const auto it = plages.find(id);
        if (it == plages.end())
            plages.insert(id, r);
        else
            *it = Range::fromBounds(it->location, r.end());
    });
    QList<EntreeCommentaire> liste;
    for (auto it = plages.cbegin(); it != plages.cend(); ++it) {
        const auto c = manuscrit()->commentaires().constFind(it.key());
        if (c == manuscrit()->commentaires().cend())
            continue;
        liste.append({*c, *it, extraitDe(t, *it)});
    }
    std::stable_sort(liste.begin(), liste.end(),
                     [](const EntreeCommentaire &a, const EntreeCommentaire &b) { return a.plage.location < b.plage.location; });
    return liste;
}

void Editeur::ajouterCommentaire(const QString &texteCommentaire)
{
    ZoneTexte *z = zoneActive();
    if (!z || texteCommentaire.isEmpty())
        return;
    TextStorage &t = manuscrit()->texte();
    Range plage = z->selectedRange();
    if (plage.length == 0)
        plage = t.length() > 0 ? z->wordRangeAt(plage.location) : Range(0, 0);
    // A comment is about words: paragraph breaks and spaces at its ends are left out, and a
    // passage of nothing else (an empty paragraph, a space) takes none (a file could not hold it).
    auto vide = [&t](int i) { return AttributedString::isParagraphSeparator(t.characterAt(i)) || t.characterAt(i).isSpace(); };
    while (plage.length > 0 && vide(plage.location + plage.length - 1))
        --plage.length;
    while (plage.length > 0 && vide(plage.location)) {
        ++plage.location;
        --plage.length;
    }
    // A comment mark is never a tracked change: the text view's own check and entry.
    if (plage.length <= 0 || !z->canChangeText(plage, std::nullopt))
        return;

    // A new id is above every id this document has ever used, also those of deleted comments
    // whose marks an undo may bring back, and those marked in the text without an entry.
    int plusGrand = m_dernierCommentaire;
    if (!manuscrit()->commentaires().isEmpty())
        plusGrand = std::max(plusGrand, manuscrit()->commentaires().lastKey());
    t.enumerateAttribute(AttributsVL::commentaire(), Range(0, t.length()), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isInt())
            plusGrand = int(std::clamp<qint64>(std::max<qint64>(plusGrand, v.toInt()), 0, INT_MAX));
    });
    if (plusGrand == INT_MAX)
        return;
    const int id = std::max(plusGrand, 0) + 1;
    m_dernierCommentaire = id;

    const QString nom = auteur();
    z->breakUndoCoalescing();
    {
        // The entry and the marks are one undo step.
        Manuscrit::Edition etape(*manuscrit(), texte("Commentaire"));
        QMap<int, Commentaire> commentaires = manuscrit()->commentaires();
        commentaires.insert(id, Commentaire(id, nom, initialesDe(nom), QDateTime::currentDateTimeUtc(), texteCommentaire, false));
        manuscrit()->setCommentaires(commentaires);
        z->changeInPlace(plage, [&](TextStorage &ts) { ts.addAttribute(AttributsVL::commentaire(), id, plage); });
    }
    actualiserEtat();
    setPanneauCommentaires(true);
}

void Editeur::modifierCommentaire(int id, const QString &texteCommentaire)
{
    QMap<int, Commentaire> commentaires = manuscrit()->commentaires();
    const auto it = commentaires.find(id);
    if (it == commentaires.end())
        return;
    it->texte = texteCommentaire;
    // A comment's text is no undo step: the document is only marked edited.
    Manuscrit::Silence silence(*manuscrit());
    manuscrit()->setCommentaires(commentaires);
}

void Editeur::supprimerCommentaire(int id)
{
    TextStorage &t = manuscrit()->texte();
    const Range tout(0, t.length());
    QList<Range> runs;
    t.enumerateAttribute(AttributsVL::commentaire(), tout, 0, [&](const AttributeValue &v, Range r, bool &) {
        if (v.isInt() && v.toInt() == id)
            runs.append(r);
    });
    m_dernierCommentaire = std::max(m_dernierCommentaire, id);
    ZoneTexte *z = zoneActive();
    // The marks go through the text view's own check and entry (never a tracked change): marks
    // it may not change keep their comment.
    const Range plage = runs.isEmpty() ? Range() : Range::fromBounds(runs.first().location, runs.last().end());
    if (z && !runs.isEmpty() && !z->canChangeText(plage, std::nullopt))
        return;
    if (z)
        z->breakUndoCoalescing();
    {
        // The marks and the entry are one undo step: undoing it gives back the entry with the
        // marks, so the passage is never left marked with an id that has no comment.
        Manuscrit::Edition etape(*manuscrit(), texte("Supprimer le commentaire"));
        if (!runs.isEmpty() && z) {
            z->changeInPlace(plage, [&](TextStorage &ts) {
                for (const Range &r : std::as_const(runs))
                    ts.removeAttribute(AttributsVL::commentaire(), r);
            });
        }
        QMap<int, Commentaire> commentaires = manuscrit()->commentaires();
        commentaires.remove(id);
        manuscrit()->setCommentaires(commentaires);
    }
    actualiserEtat();
}
