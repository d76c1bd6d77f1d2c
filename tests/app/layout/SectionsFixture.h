#pragma once
// Documents with sections and footnotes for the page tests: pieces of body text, each ended by a
// section break with its properties, and lines of an exact height.

#include "PagesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"

// One section of a test document: its text and the properties its break carries (none: a break
// without properties; the last piece has no break).
struct Morceau {
    QString texte;
    std::shared_ptr<const FinSection> fin;
};

// Body attributes whose lines are exactly hauteur points high.
inline Attributes lignesExactes(double hauteur)
{
    Attributes a = corpsTexte();
    ParagraphStyle ps;
    ps.minimumLineHeight = hauteur;
    ps.maximumLineHeight = hauteur;
    a.insert(Attr::ParagraphStyle, ps);
    return a;
}

// The pieces one after the other, a U+001D after each but the last.
inline AttributedString corpsEnSections(const QList<Morceau> &morceaux, const Attributes &attributs = corpsTexte())
{
    MutableAttributedString t;
    for (int i = 0; i < morceaux.size(); ++i) {
        t.append(morceaux[i].texte, attributs);
        if (i + 1 == morceaux.size())
            break;
        Attributes saut = attributs;
        if (morceaux[i].fin)
            saut.insert(AttributsVL::finSection(), AttributeValue(morceaux[i].fin));
        t.append(QString(QChar(0x001D)), saut);
    }
    return t.copy();
}

inline DocumentTexte documentEnSections(const QList<Morceau> &morceaux, int colonnes = 1,
                                        const Attributes &attributs = corpsTexte())
{
    DocumentTexte d;
    d.corps = corpsEnSections(morceaux, attributs);
    d.colonnes = colonnes;
    return d;
}

inline std::shared_ptr<const FinSection> fin(int colonnes, bool continu, bool separateur = false, double ecart = 36)
{
    return FinSection::creer(colonnes, ecart, separateur, continu);
}

// n lines "tag i" each in its own paragraph.
inline QString lignes(const QString &tag, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("%1 %2\n").arg(tag).arg(i);
    return s;
}

// A character carrying a footnote call to note numero.
inline AttributedString appel(int numero, const Attributes &attributs = corpsTexte())
{
    Attributes a = attributs;
    a.insert(AttributsVL::appelNote(), numero);
    a.insert(Attr::Superscript, 1);
    return AttributedString(QString::number(numero), a);
}

// The document model of a composition as a fresh load would take it.
inline DocumentTexte documentDuPaginateur(Composition &p)
{
    DocumentTexte d;
    d.corps = p.manuscrit.texte().copy();
    d.notes = p.manuscrit.notes();
    d.colonnes = p.manuscrit.colonnes();
    d.ecartColonnes = p.manuscrit.ecartColonnes();
    d.separateurColonnes = p.manuscrit.separateurColonnes();
    d.format = p.manuscrit.format();
    d.objets = p.manuscrit.objets();
    return d;
}
