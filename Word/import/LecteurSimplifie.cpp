/*
 * Turns a file's bytes into attributed text, then into a document ready to open. The extension
 * picks a type, lireTexteAttribue hands the bytes to the reader for that type, and document lays
 * the result over A4 defaults. Nothing is kept between calls, so the caller passes the same type
 * to both steps; document uses it only to choose a remark.
 */
#include "Word/import/LecteurSimplifie.h"

#include "Word/import/Codages.h"
#include "Word/import/LecteurDoc.h"
#include "Word/import/LecteurOdt.h"
#include "Word/import/LecteurRtf.h"
#include "Word/modele/ErreurWord.h"

#include <QFileInfo>

namespace {

// Plain text: line ends (CR LF, CR, LF and the Unicode separators U+0085, U+2029) become
// LF; other control characters but the tab are dropped, as the readers of formatted files
// drop them, so a file cannot forge page, column or section breaks.
QString paragraphesDuTexte(const QString &brut)
{
    QString r;
    r.reserve(brut.size());
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char16_t u = brut.at(i).unicode();
        // A CR swallows the LF right after it, so "a\r\nb" gives one line end, while "a\n\rb"
        // gives two and keeps its empty paragraph.
        if (u == u'\r') {
            if (i + 1 < brut.size() && brut.at(i + 1) == u'\n')
                ++i;
            r.append(QLatin1Char('\n'));
        } else if (u == u'\n' || u == 0x85 || u == 0x2029) {
            r.append(QLatin1Char('\n'));
        } else if (u >= 0x20 || u == u'\t') {
            // Surrogates are above 0x20 and pass one unit at a time, so pairs stay whole.
            r.append(QChar(u));
        }
    }
    return r;
}

} // namespace

TexteAttribueLu lireTexteAttribue(const QByteArray &octets, TypeTexteAttribue type,
                                  const Attributes &attributsSansForme)
{
    // Checked before any reader runs, so the bound holds for all types; a file of exactly
    // TailleMax bytes is accepted.
    if (octets.size() > LecteurSimplifie::TailleMax)
        throw ErreurWord(CodeTexte::TropGrand, texteWord("fichier trop volumineux"));
    switch (type) {
    case TypeTexteAttribue::Rtf:
        return LecteurRtf::lire(octets);
    case TypeTexteAttribue::Odt:
        return LecteurOdt::lire(octets);
    // This reader returns a bare string, so the page attributes and remarks stay empty and
    // document keeps its defaults.
    case TypeTexteAttribue::Doc: {
        TexteAttribueLu lu;
        lu.texte = AttributedString(LecteurDoc::lireTexte(octets), attributsSansForme);
        return lu;
    }
    case TypeTexteAttribue::TexteBrut:
        break;
    }
    TexteAttribueLu lu;
    lu.texte = AttributedString(paragraphesDuTexte(codages::texteBrut(octets)), attributsSansForme);
    return lu;
}

namespace LecteurSimplifie {

TypeTexteAttribue typeDeFichier(const QString &chemin)
{
    // Only what follows the last dot counts: "notes.v2.RTF" gives "rtf", and a name without a dot
    // falls through to plain text.
    const QString extension = QFileInfo(chemin).suffix().toLower();
    if (extension == u"rtf")
        return TypeTexteAttribue::Rtf;
    if (extension == u"odt")
        return TypeTexteAttribue::Odt;
    if (extension == u"doc")
        return TypeTexteAttribue::Doc;
    return TypeTexteAttribue::TexteBrut;
}

QString remarque()
{
    return texteWord("Ouvert avec le lecteur simplifié : la mise en page peut différer de l'original.");
}

QString remarqueTropProfond()
{
    return texteWord("contenu imbriqué trop profondément non repris");
}

QString remarqueTropLong()
{
    return texteWord("fin du document non reprise : texte trop long");
}

DocumentTexte document(const TexteAttribueLu &lu, TypeTexteAttribue type)
{
    DocumentTexte d;
    d.corps = lu.texte;
    d.format = FormatPage::a4();
    const AttributsDocument &a = lu.attributs;
    // The size is taken whole or not at all: 90 x 800 pt keeps both A4 sides.
    if (a.taillePapier && a.taillePapier->width() > 100 && a.taillePapier->height() > 100)
        d.format.taille = *a.taillePapier;
    const auto marge = [](const std::optional<double> &v, double &champ) {
        if (v && *v > 0)
            champ = *v;
    };
    marge(a.margeHaut, d.format.marges.top);
    marge(a.margeBas, d.format.marges.bottom);
    marge(a.margeGauche, d.format.marges.left);
    marge(a.margeDroite, d.format.marges.right);
    d.remarques << lu.remarques;
    // Must follow the size and margins above, so that the format is made coherent with the file's
    // values in it.
    d.remarques << d.format.rendreCoherent().remarques();
    if (type == TypeTexteAttribue::Doc || type == TypeTexteAttribue::Odt)
        d.remarques << remarque();
    return d;
}

} // namespace LecteurSimplifie
