// Links: setting one over the selection or inserting a linked text, and taking one away. A link
// may hold any address, or "#" and a bookmark's name for a place in the document; following it
// is the pages' business (web and mail addresses, places in the document).

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "Word/modele/Conservation.h"

#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Editeur", francais);
}

// Whether an address starts with a scheme ("mailto:", "ftp://"…): letters, digits, "+", "-" and
// "." before its first colon, starting with a letter. A host with a port ("localhost:8080/…",
// "exemple.fr:8443") and a path that holds a colon ("exemple.fr/a:b") have none.
bool aUnSchema(const QString &a)
{
    const qsizetype deuxPoints = a.indexOf(QLatin1Char(':'));
    if (deuxPoints <= 0)
        return false;
    const QString avant = a.left(deuxPoints);
    const auto ascii = [](QChar c, bool chiffres) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (chiffres && c >= u'0' && c <= u'9');
    };
    if (!ascii(avant.at(0), false))
        return false;
    for (QChar c : avant)
        if (!ascii(c, true) && c != u'+' && c != u'-' && c != u'.')
            return false;
    // A host (a dotted name or "localhost") followed by a port number.
    qsizetype fin = deuxPoints + 1;
    while (fin < a.size() && a.at(fin).isDigit())
        ++fin;
    const bool port = fin > deuxPoints + 1
                      && (fin == a.size() || a.at(fin) == u'/' || a.at(fin) == u'?' || a.at(fin) == u'#');
    if (port && (avant.contains(QLatin1Char('.')) || avant.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return false;
    return true;
}

// The address as typed, without the spaces and tabs around it; with no scheme, a mail address
// (it holds an at sign) or a web address.
QString adresseComplete(const QString &saisie)
{
    const auto blanc = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype debut = 0;
    qsizetype fin = saisie.size();
    while (debut < fin && blanc(saisie.at(debut)))
        ++debut;
    while (fin > debut && blanc(saisie.at(fin - 1)))
        --fin;
    const QString a = saisie.mid(debut, fin - debut);
    // A place in the document: "#" and its bookmark's name.
    if (aUnSchema(a) || a.startsWith(QLatin1Char('#')))
        return a;
    return (a.contains(QLatin1Char('@')) ? QStringLiteral("mailto:") : QStringLiteral("https://")) + a;
}

}  // namespace

void Editeur::appliquerLien(const QString &texteLien, const QString &adresse)
{
    const QString a = adresseComplete(adresse);
    const bool place = a.startsWith(QLatin1Char('#'));
    const QUrl url = place ? lienVersSignet(a.mid(1)) : QUrl(a, QUrl::StrictMode);
    if (!url.isValid() || (place && a.size() == 1))
        return;
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    TextStorage &t = manuscrit()->texte();
    const Range sel = z->selectedRange();
    if (sel.length > 0 && (texteLien.isEmpty() || texteLien == t.string().mid(sel.location, sel.length))) {
        // The selected text itself becomes the link; a link is never a tracked change.
        if (!z->canChangeText(sel, std::nullopt))
            return;
        z->breakUndoCoalescing();
        {
            Manuscrit::Edition etape(*manuscrit(), texte("Lien"));
            z->changeInPlace(sel, [&](TextStorage &ts) { ts.addAttribute(Attr::Link, url, sel); });
        }
        actualiserEtat();
        return;
    }
    // A new linked text in place of the selection, tracked as any inserted text.
    insererTexte(AttributedString(texteLien.isEmpty() ? a : texteLien, z->typingAttributes().with(Attr::Link, url)),
                 texte("Lien"));
    // What is typed next is not linked.
    if (ZoneTexte *zone = zoneActive())
        zone->setTypingAttributes(zone->typingAttributes().without(Attr::Link));
    actualiserEtat();
}

void Editeur::retirerLien()
{
    TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();
    ZoneTexte *z = zoneActive();
    if (longueur == 0 || !z)
        return;
    const int i = std::min(z->selectedRange().location, longueur - 1);
    Range plage;
    if (!t.attribute(Attr::Link, i, &plage, Range(0, longueur)).isValid() || plage.length == 0)
        return;
    if (!z->canChangeText(plage, std::nullopt))
        return;
    z->breakUndoCoalescing();
    {
        Manuscrit::Edition etape(*manuscrit(), texte("Retirer le lien"));
        z->changeInPlace(plage, [&](TextStorage &ts) { ts.removeAttribute(Attr::Link, plage); });
    }
    actualiserEtat();
}
