// Runs of the .docx writer: a paragraph cut into segments of equal writing
// attributes, written as w:r runs with comment ranges, hyperlinks, simple fields,
// footnote references and tracked insertions and deletions around them.
#include "Word/ecrivain/EcrivainDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "Word/polices/Symboles.h"

namespace EcrivainDocx {

namespace {

bool memeRevision(const std::shared_ptr<const Revision> &a, const std::shared_ptr<const Revision> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}

std::optional<QString> lienDe(const AttributeValue &v)
{
    if (v.isUrl()) {
        const QUrl u = v.toUrl();
        if (u.isEmpty())
            return std::nullopt;
        return QString::fromUtf8(u.toEncoded());
    }
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

} // namespace

QString finCommentaire(int id)
{
    const QString n = QString::number(id);
    return QLatin1String("<w:commentRangeEnd w:id=\"") + n + QLatin1String("\"/><w:r><w:commentReference w:id=\"") + n
        + QLatin1String("\"/></w:r>");
}

QString texteDeSegment(QStringView texte, bool supprime, bool secours)
{
    const QLatin1String nom = supprime ? QLatin1String("w:delText") : QLatin1String("w:t");
    QString x;
    QString enAttente;
    auto vider = [&] {
        if (enAttente.isEmpty())
            return;
        x += QLatin1Char('<') + nom + QLatin1String(" xml:space=\"preserve\">") + echapperXML(enAttente, false)
            + QLatin1String("</") + nom + QLatin1Char('>');
        enAttente.clear();
    };
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texte[i].unicode();
        switch (c) {
        case u'\t': vider(); x += QLatin1String("<w:tab/>"); continue;
        case u'\v': vider(); x += QLatin1String("<w:br w:type=\"column\"/>"); continue;
        case u'\x1D': continue;
        case u'\u2028': vider(); x += QLatin1String("<w:br/>"); continue;
        case u'\f': vider(); x += QLatin1String("<w:br w:type=\"page\"/>"); continue;
        case u'\u00AD': vider(); x += QLatin1String("<w:softHyphen/>"); continue;
        case u'\u2011': vider(); x += QLatin1String("<w:noBreakHyphen/>"); continue;
        case u'\uFFFC': continue;
        default: break;
        }
        if (secours && c >= 0x2660 && c <= 0x2667) {
            if (const auto code = Symboles::code(QString(QChar(c)), QStringLiteral("Symbol"))) {
                vider();
                x += QLatin1String("<w:sym w:font=\"Symbol\" w:char=\"") + QString::number(*code, 16).toUpper()
                    + QLatin1String("\"/>");
                continue;
            }
        }
        enAttente += QChar(c); // surrogates are mended by echapperXML
    }
    vider();
    return x;
}

std::vector<Segment> Redaction::segments(const AttributedString &texte, Range plage, const Contexte &contexte,
                                         bool garderMarques) const
{
    std::vector<Segment> liste;
    // The text of the last link met, which the runs of the same link share: a long target is
    // held once, not once per run of the paragraph.
    AttributeValue dernierLien;
    std::optional<QString> texteDernierLien;
    texte.enumerateAttributes(plage, 0, [&](const Attributes &a, Range r, bool &) {
        if (!garderMarques && a.contains(AttributsVL::marqueListe()))
            return;
        Segment s;
        s.plage = r;
        s.texte = proprietesTexte(a);
        const AttributeValue champ = a.value(AttributsVL::champ());
        if (champ.isString())
            s.champ = champ.toString();
        const AttributeValue note = a.value(AttributsVL::appelNote());
        if (note.isInt())
            s.note = int(note.toInt());
        s.piece = a.value(Attr::Attachment).attachment();
        if (const AttributeValue lien = a.value(Attr::Link); lien.isValid()) {
            if (!(lien == dernierLien)) {
                dernierLien = lien;
                texteDernierLien = lienDe(lien);
            }
            s.lien = texteDernierLien;
        }
        if (contexte.corps) {
            const AttributeValue c = a.value(AttributsVL::commentaire());
            if (c.isInt() && doc.commentaires.contains(int(c.toInt())))
                s.commentaire = int(c.toInt());
        }
        s.insertion = a.value(AttributsVL::insertion()).object<Revision>();
        s.suppression = a.value(AttributsVL::suppression()).object<Revision>();

        if (!liste.empty()) {
            Segment &l = liste.back();
            if (l.plage.end() == r.location && !l.piece && !s.piece && l.texte == s.texte && l.champ == s.champ
                && l.note == s.note && l.lien == s.lien && l.commentaire == s.commentaire
                && memeRevision(l.insertion, s.insertion) && memeRevision(l.suppression, s.suppression)) {
                l.plage.length += r.length;
                return;
            }
        }
        liste.push_back(std::move(s));
    });
    return liste;
}

QString Redaction::envelopperRevision(const QString &run, const Segment &segment)
{
    if (run.isEmpty())
        return run;
    const auto &revision = segment.suppression ? segment.suppression : segment.insertion;
    if (!revision)
        return run;
    const QString genre = segment.suppression ? QStringLiteral("del") : QStringLiteral("ins");
    const QString m = marqueRevision(genre, *revision);
    return m.left(m.size() - 2) + QLatin1Char('>') + run + QLatin1String("</w:") + genre + QLatin1Char('>');
}

QString Redaction::ecrireSegments(const AttributedString &texte, const Paragraphe &p, const Texte &base,
                                  Partie &partie, const Contexte &contexte, bool premierDeNote, bool garderMarques, int sautes)
{
    const std::vector<Segment> liste =
        segments(texte, Range(p.debut + sautes, p.longueur - sautes), contexte, garderMarques);
    QString x;
    std::optional<QString> lienOuvert;
    bool marqueEcrite = false;

    for (size_t k = 0; k < liste.size(); ++k) {
        const Segment &s = liste[k];

        // Comment ranges (body only).
        if (contexte.corps) {
            auto ouvrir = [&](int c) {
                x += QLatin1String("<w:commentRangeStart w:id=\"") + QString::number(c) + QLatin1String("\"/>");
                if (std::find(commentairesEcrits.begin(), commentairesEcrits.end(), c) == commentairesEcrits.end())
                    commentairesEcrits.push_back(c);
                commentaireOuvert = c;
            };
            if (s.commentaire) {
                if (!commentaireOuvert) {
                    ouvrir(*s.commentaire);
                } else if (*commentaireOuvert != *s.commentaire) {
                    x += finCommentaire(*commentaireOuvert);
                    ouvrir(*s.commentaire);
                }
            } else if (commentaireOuvert) {
                x += finCommentaire(*commentaireOuvert);
                commentaireOuvert.reset();
            }
        }

        // Hyperlinks.
        if (s.lien) {
            if (!lienOuvert || *lienOuvert != *s.lien) {
                if (lienOuvert)
                    x += QLatin1String("</w:hyperlink>");
                const QString id = partie.lien(*s.lien);
                x += QLatin1String("<w:hyperlink r:id=\"") + id + QLatin1String("\" w:history=\"1\">");
                lienOuvert = s.lien;
            }
        } else if (lienOuvert) {
            x += QLatin1String("</w:hyperlink>");
            lienOuvert.reset();
        }

        // Content.
        const QString style = s.lien ? QStringLiteral("Hyperlink") : QString();
        const QString chaine = texte.string().mid(s.plage.location, s.plage.length);
        const bool supprime = s.suppression != nullptr;

        if (s.note && doc.notes.contains(*s.note)) {
            Texte t = s.texte;
            t.position = 1;
            // Calls of one note side by side merge into one run of its number repeated
            // ("11" for two calls of note 1): one reference per call.
            const QString numero = QString::number(*s.note);
            const qsizetype appels =
                !chaine.isEmpty() && chaine.size() % numero.size() == 0
                    && chaine == numero.repeated(chaine.size() / numero.size())
                ? chaine.size() / numero.size()
                : 1;
            QString run = QLatin1String("<w:r>") + differenceTexte(t, base, QStringLiteral("FootnoteReference"));
            for (qsizetype i = 0; i < appels; ++i)
                run += QLatin1String("<w:footnoteReference w:id=\"") + numero + QLatin1String("\"/>");
            run += QLatin1String("</w:r>");
            x += envelopperRevision(run, s);
        } else if (k == 0 && premierDeNote && contexte.note && s.texte.position == 1
                   && chaine == QString::number(*contexte.note)) {
            Texte t = s.texte;
            t.position = 1;
            x += QLatin1String("<w:r>") + differenceTexte(t, base, QStringLiteral("FootnoteReference"))
                + QLatin1String("<w:footnoteRef/></w:r>");
            marqueEcrite = true;
        } else if (s.champ) {
            const QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style)
                + texteDeSegment(chaine, supprime, s.texte.secours) + QLatin1String("</w:r>");
            x += QLatin1String("<w:fldSimple w:instr=\" ") + echapperXML(*s.champ, true) + QLatin1String(" \">")
                + envelopperRevision(run, s) + QLatin1String("</w:fldSimple>");
        } else if (s.piece) {
            if (const auto dessin = ecrireImage(*s.piece, partie)) {
                const int n = std::max<int>(1, int(chaine.count(QChar(0xFFFC))));
                QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base);
                for (int i = 0; i < n; ++i)
                    run += *dessin;
                run += QLatin1String("</w:r>");
                x += envelopperRevision(run, s);
            }
        } else {
            const QString t = texteDeSegment(chaine, supprime, s.texte.secours);
            if (!t.isEmpty()) {
                const QString run = QLatin1String("<w:r>") + differenceTexte(s.texte, base, style) + t
                    + QLatin1String("</w:r>");
                x += envelopperRevision(run, s);
            }
        }
    }

    if (lienOuvert)
        x += QLatin1String("</w:hyperlink>");

    if (contexte.corps && commentaireOuvert) {
        bool resteOuvert = false;
        if (p.aTerminateur() && p.terminateur < texte.length() && p.debut != dernierParagraphe) {
            const AttributeValue c = texte.attribute(AttributsVL::commentaire(), p.terminateur);
            resteOuvert = c.isInt() && int(c.toInt()) == *commentaireOuvert;
        }
        if (!resteOuvert) {
            x += finCommentaire(*commentaireOuvert);
            commentaireOuvert.reset();
        }
    }

    if (premierDeNote && !marqueEcrite)
        x.prepend(QStringLiteral("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>"
                                 "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"));
    return x;
}

} // namespace EcrivainDocx
