// Floating objects (text boxes, shapes, floating images) and inline images: creating them beside
// the caret, changing the selected one, and the inline image commands. Every change of the object
// list replaces it whole, as one undo step that puts the previous list back.

#include "app/editor/Editeur.h"

#include "Word/modele/AttributsVL.h"
#include "app/editor/EchangeTexte.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VueObjet.h"
#include "app/layout/ZoneTexte.h"
#include "platform/text/ImageDecoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Runs the object and image commands: each one reads the selection, builds a changed value and
// hands it over as a named undo step. Object changes copy the document's list, edit the copy and
// pass it to modifierObjets; new objects first get an anchor and a frame from
// positionPresDuCurseur, then are selected. Inline images are attachment characters instead,
// changed through the text zone by remplacerPieceJointe. rendreImageFlottante links the two,
// taking a picture out of the text and adding it to the list.
QString nomAction(const char *texte)
{
    return QCoreApplication::translate("Velmora", texte);
}

// Colours of new text boxes and shapes.
const QColor &fondClair()
{
    static const QColor c = QColor::fromRgbF(0.87f, 0.95f, 0.94f);
    return c;
}

const QColor &traitFonce()
{
    static const QColor c = QColor::fromRgbF(0.07f, 0.24f, 0.24f);
    return c;
}

// Halves away from zero, as sizes are taken to whole points.
double entier(double x)
{
    return std::round(x);
}

// The file's bytes; none when it cannot be read.
std::optional<QByteArray> lireFichier(const QUrl &fichier)
{
    // Only local files are read; a URL with another scheme gives none. An empty file still gives
    // an empty array, so callers must also check that the bytes decode.
    if (!fichier.isLocalFile())
        return std::nullopt;
    QFile f(fichier.toLocalFile());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// The attachment of the one selected character, with the zone; none when the selection is not
// exactly one character holding an attachment.
std::optional<std::pair<Range, TextAttachmentPtr>> pieceSelectionnee(ZoneTexte *z, const TextStorage &t)
{
    if (!z)
        return std::nullopt;
    const Range sel = z->selectedRange();
    // The bounds are tested before the attribute is read: in a text of 5 characters, a selection
    // at 5 is refused even with length 1.
    if (sel.length != 1 || sel.location < 0 || sel.location >= t.length())
        return std::nullopt;
    const AttributeValue v = t.attribute(Attr::Attachment, sel.location);
    if (!v.isAttachment() || !v.attachment())
        return std::nullopt;
    return std::make_pair(sel, v.attachment());
}

}  // namespace

// ---- placing and adding --------------------------------------------------------------------------------

void Editeur::modifierObjets(const QList<ObjetFlottant> &liste, const QString &nom)
{
    VueObjet::modifierObjets(*feuilles(), liste, nom);
}

// Anchors a frame of w by h at the caret, centred on the page's full width, not between its
// margins. Without an active zone the anchor is character 0.
Editeur::Emplacement Editeur::positionPresDuCurseur(double w, double h)
{
    ZoneTexte *active = zoneActive();
    TextStorage &t = manuscrit()->texte();
    const int ancre = active ? std::clamp(active->selectedRange().location, 0, t.length()) : 0;
    const FormatPage &f = manuscrit()->format();
    const double W = f.taille.width(), H = f.taille.height();
    const double T = f.marges.top, B = f.marges.bottom;

    // Stays the top when there is no active zone, the text is empty, no zone shows the anchor, or
    // its line has no rectangle.
    double y = T + 40;
    if (active && t.length() > 0) {
        if (ZoneTexte *z = feuilles()->zoneDuCaractere(ancre)) {
            // A caret at the end of the text has no character after it, so the last one stands for
            // it: length 10 and anchor 10 look up index 9.
            const int glyphe = std::min(ancre, t.length() - 1);
            const QRectF ligne = paginateur()->layoutManager().lineFragmentRectForGlyphAtIndex(glyphe);
            // The line rectangle is relative to the zone, so the zone's own position is added; the
            // object then starts 6 points under the line.
            if (!ligne.isNull())
                y = z->pos().y() + ligne.bottom() + 6;
        }
    }
    // Keeps the bottom edge above the bottom margin. With H = 842, B = 72 and h = 90 the lowest
    // top is 680, so a y of 700 becomes 680. The top margin is applied last and wins when the
    // object is taller than the text area.
    const double haut = std::max(T, std::min(y, H - B - h));
    return {ancre, QRectF((W - w) * 0.5, haut, w, h)};
}

// Common end of all the insertions. The object is selected only after the new list is in place,
// since the selection refers to it by id.
void Editeur::ajouterObjet(ObjetFlottant::Contenu contenu, QSizeF taille, ObjetFlottant::Habillage habillage,
                           const QString &nom)
{
    const Emplacement e = positionPresDuCurseur(taille.width(), taille.height());
    const ObjetFlottant objet(QUuid::createUuid(), e.ancre, e.cadre, habillage, std::move(contenu));
    QList<ObjetFlottant> liste = manuscrit()->objets();
    liste.append(objet);
    modifierObjets(liste, nom);
    feuilles()->selectionnerObjet(objet.id());
}

void Editeur::insererZoneDeTexte()
{
    ObjetFlottant::ContenuTexte texte;
    // The placeholder is real text in the body style, so it stays in the box until the user
    // replaces it.
    texte.texte = AttributedString(nomAction("Votre texte"), StyleParagraphe(StyleParagraphe::corps).attributs());
    texte.fond = fondClair();
    ajouterObjet(texte, QSizeF(200, 90), ObjetFlottant::Habillage::autour, nomAction("Zone de texte"));
}

void Editeur::insererForme(ObjetFlottant::Forme forme)
{
    ObjetFlottant::ContenuForme c;
    c.forme = forme;
    c.trait = traitFonce();
    // Lines and arrows have no inside: they get no fill, a thicker stroke, and lie in front of the
    // text instead of pushing it aside.
    const bool trace = forme == ObjetFlottant::Forme::ligne || forme == ObjetFlottant::Forme::fleche;
    if (trace) {
        c.epaisseur = 2;
        ajouterObjet(c, QSizeF(160, 20), ObjetFlottant::Habillage::devant, nomAction("Forme"));
    } else {
        c.remplissage = fondClair();
        c.epaisseur = 1.5;
        ajouterObjet(c, QSizeF(140, 90), ObjetFlottant::Habillage::autour, nomAction("Forme"));
    }
}

void Editeur::insererImageFlottante(const QUrl &fichier)
{
    const std::optional<QByteArray> octets = lireFichier(fichier);
    if (!octets)
        return;
    // Decoded only to check that the bytes are a picture and to measure it; the object stores the
    // file's own bytes, not a re-encoded copy.
    const QImage image = ImageDecoding::decode(*octets);
    if (image.isNull())
        return;
    double w = image.width(), h = image.height();
    if (w > 0 && h > 0) {
        const FormatPage &f = manuscrit()->format();
        const double largeurTexte = f.taille.width() - f.marges.left - f.marges.right;
        const double hauteurTexte = f.taille.height() - f.marges.top - f.marges.bottom;
        // The 1.0 means a picture is never enlarged; otherwise it is limited to half the text
        // width and 66.5 % of its height. With a text area of 450 by 700, a 1000 by 400 picture
        // gets min(1, 0.225, 1.16) and becomes 225 by 90.
        const double echelle = std::min({1.0, largeurTexte * 0.5 / w, hauteurTexte * 0.7 * 0.95 / h});
        w = entier(w * echelle);
        h = entier(h * echelle);
    }
    ajouterObjet(ObjetFlottant::ContenuImage{*octets, EdgeInsets()}, QSizeF(w, h), ObjetFlottant::Habillage::autour,
                 nomAction("Image"));
}

// Consumes the file: it is removed whether or not the insertion succeeded, so pass only a file
// nobody needs afterwards. Insertion comes first because it reads the bytes.
void Editeur::insererImageCreee(const QUrl &fichier)
{
    insererImageFlottante(fichier);
    if (fichier.isLocalFile())
        QFile::remove(fichier.toLocalFile());
}

void Editeur::ouvrirCreationImage()
{
    QString idee;
    if (const ZoneTexte *z = zoneActive()) {
        const Range sel = z->selectedRange();
        const QString &chaine = manuscrit()->texte().string();
        // Only a selection of 1 to 300 characters serves as the idea. Otherwise the idea is set to
        // an empty string, which also clears the previous one.
        if (sel.length >= 1 && sel.length <= 300 && sel.location >= 0 && sel.location + sel.length <= chaine.size())
            idee = chaine.mid(sel.location, sel.length);
    }
    setIdeeImage(idee.trimmed());
    setCreationImage(true);
}

void Editeur::rendreImageFlottante()
{
    ZoneTexte *z = zoneActive();
    TextStorage &t = manuscrit()->texte();
    const auto choisie = pieceSelectionnee(z, t);
    if (!choisie)
        return;
    const auto [plage, piece] = *choisie;
    const QImage image = piece->image();
    // Encoded before anything is changed, so a picture that cannot be turned into PNG leaves the
    // text untouched.
    const QByteArray png = EchangeTexte::enPNG(image);
    if (png.isEmpty())
        return;
    // Bounds of 0 by 0 mean that no display size was set; the pixel size is then used, one pixel
    // to a point.
    QSizeF taille = piece->bounds;
    if (taille.width() == 0 && taille.height() == 0)
        taille = QSizeF(image.size());

    const QString nom = nomAction("Image flottante");
    // Lives until the function returns, so the removal from the text and the new floating object
    // both fall within this one edition.
    Manuscrit::Edition etape(*manuscrit(), nom);
    remplacerPlage(plage, AttributedString(), nom);
    // The text refused the change when the attachment is still there, neither removed nor
    // struck out as a tracked deletion: the picture then stays in the text alone, never doubled
    // by a floating copy.
    const bool refuse = plage.location < t.length()
        && t.attribute(Attr::Attachment, plage.location).attachment() == piece
        && !t.attribute(AttributsVL::suppression(), plage.location).isValid();
    if (!refuse)
        ajouterObjet(ObjetFlottant::ContenuImage{png, EdgeInsets()}, taille, ObjetFlottant::Habillage::autour, nom);
}

// ---- changing the selected object --------------------------------------------------------------------

void Editeur::changerObjetSelectionne(const QString &nom, const std::function<void(ObjetFlottant &)> &changement)
{
    // The property commands below pass through here: the callback edits the element with the
    // selected id in a copy of the list. With no selection there is no step.
    if (!feuilles()->objetSelectionne())
        return;
    const QUuid id = *feuilles()->objetSelectionne();
    QList<ObjetFlottant> liste = manuscrit()->objets();
    for (ObjetFlottant &o : liste) {
        if (o.id() == id) {
            changement(o);
            break;
        }
    }
    // One step even when nothing changed (an image has no fill, an id no longer in the list).
    modifierObjets(liste, nom);
}

void Editeur::changerHabillage(const QString &nom, ObjetFlottant::Habillage habillage)
{
    changerObjetSelectionne(nom, [habillage](ObjetFlottant &o) { o.habillage = habillage; });
}

void Editeur::changerRemplissage(const QString &nom, const std::optional<QColor> &couleur)
{
    // Capturing the colour by reference is fine because the callback runs before this call
    // returns. An empty colour removes the fill.
    changerObjetSelectionne(nom, [&couleur](ObjetFlottant &o) {
        if (auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o.contenu))
            texte->fond = couleur;
        else if (auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&o.contenu))
            forme->remplissage = couleur;
    });
}

void Editeur::changerContour(const QString &nom, const std::optional<QColor> &couleur)
{
    // The outline is the border of a text box but the stroke of a shape; an image has neither and
    // stays as it is.
    changerObjetSelectionne(nom, [&couleur](ObjetFlottant &o) {
        if (auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o.contenu))
            texte->bordure = couleur;
        else if (auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&o.contenu))
            forme->trait = couleur;
    });
}

// The position in the list is the stacking order, with the front at the end. From a, b, c,
// bringing b forward gives a, c, b; sending it back gives b, a, c.
void Editeur::changerOrdre(bool devant)
{
    if (!feuilles()->objetSelectionne())
        return;
    const QUuid id = *feuilles()->objetSelectionne();
    QList<ObjetFlottant> liste = manuscrit()->objets();
    const auto i = std::find_if(liste.begin(), liste.end(), [&id](const ObjetFlottant &o) { return o.id() == id; });
    if (i != liste.end()) {
        // Copied before the erase, which invalidates the iterator.
        const ObjetFlottant objet = *i;
        liste.erase(i);
        if (devant)
            liste.append(objet);
        else
            liste.prepend(objet);
    }
    modifierObjets(liste, nomAction("Ordre"));
}

void Editeur::supprimerObjet()
{
    if (!feuilles()->objetSelectionne())
        return;
    // The id is copied before the selection is cleared, as it could not be read afterwards.
    // Clearing first keeps the selection from naming an object that has left the list.
    const QUuid id = *feuilles()->objetSelectionne();
    feuilles()->selectionnerObjet(std::nullopt);
    QList<ObjetFlottant> liste = manuscrit()->objets();
    liste.removeIf([&id](const ObjetFlottant &o) { return o.id() == id; });
    modifierObjets(liste, nomAction("Supprimer l'objet"));
}

// ---- reading the selected object ---------------------------------------------------------------------

std::optional<ObjetFlottant> Editeur::objetActif() const
{
    // Reads the editor's own m_objetSelectionne, while the commands above ask the page view. The
    // result is a copy, so changing it does not change the document.
    if (!m_objetSelectionne)
        return std::nullopt;
    for (const ObjetFlottant &o : manuscrit()->objets())
        if (o.id() == *m_objetSelectionne)
            return o;
    return std::nullopt;
}

// None has several meanings: no selected object, an image, or a box or shape without fill.
std::optional<QColor> Editeur::remplissageObjetActif() const
{
    const std::optional<ObjetFlottant> o = objetActif();
    if (!o)
        return std::nullopt;
    if (const auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o->contenu))
        return texte->fond;
    if (const auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&o->contenu))
        return forme->remplissage;
    return std::nullopt;
}

std::optional<QColor> Editeur::contourObjetActif() const
{
    const std::optional<ObjetFlottant> o = objetActif();
    if (!o)
        return std::nullopt;
    if (const auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o->contenu))
        return texte->bordure;
    if (const auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&o->contenu))
        return forme->trait;
    return std::nullopt;
}

// ---- inline images -----------------------------------------------------------------------------------

void Editeur::insererImageDansLeTexte(const QUrl &fichier)
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    const std::optional<QByteArray> octets = lireFichier(fichier);
    if (!octets)
        return;
    // Fitted to a column of the page's text, at most 95 % of its height.
    const FormatPage &f = manuscrit()->format();
    // A column count below 2 is taken as 1, which also keeps the division below from dividing by
    // zero.
    const int n = manuscrit()->colonnes() < 2 ? 1 : manuscrit()->colonnes();
    // The gaps are taken off before dividing: 450 points of text width in 2 columns with a gap of
    // 18 give (450 - 18) / 2 = 216 each.
    const QSizeF colonne((f.taille.width() - f.marges.left - f.marges.right - manuscrit()->ecartColonnes() * (n - 1)) / n,
                         f.taille.height() - f.marges.top - f.marges.bottom);
    if (const auto image = EchangeTexte::image(*octets, z->typingAttributes(), colonne))
        insererTexte(*image, nomAction("Image"));
}

// Swaps the attachment of the character at position; false when there is no zone, the position is
// outside the text, or the view refuses the change.
bool Editeur::remplacerPieceJointe(ZoneTexte *z, int position, const TextAttachmentPtr &piece, const QString &nom)
{
    TextStorage &t = manuscrit()->texte();
    if (!z || position < 0 || position >= t.length())
        return false;
    const Range r(position, 1);
    // Starts from the character's present attributes, so that only the attachment differs.
    const Attributes attributs = t.attributes(position).with(Attr::Attachment, piece);
    // Through the view's own check and entry, as formatting is: the picture is the same
    // character, so its tracked marks (if any) stay as they are and nothing is tracked anew.
    if (!z->canChangeText(r, QString(AttachmentCharacter)))
        return false;
    // Closes the current run of typing first, so that this change does not merge into it.
    z->breakUndoCoalescing();
    Manuscrit::Edition etape(*manuscrit(), nom);
    return z->replaceText(r, AttributedString(QString(AttachmentCharacter), attributs)).has_value();
}

// The fraction is of the page's whole text width, not of a column, and the height follows in
// proportion: a 200 by 100 picture at 0.5 of 450 becomes 225 by 112.5.
void Editeur::redimensionnerImage(double fraction)
{
    ZoneTexte *z = zoneActive();
    const auto choisie = pieceSelectionnee(z, manuscrit()->texte());
    if (!choisie)
        return;
    const auto [plage, piece] = *choisie;
    QSizeF taille = piece->bounds;
    if (taille.width() == 0 && taille.height() == 0) {
        const QImage image = piece->image();
        if (image.isNull())
            return;
        taille = QSizeF(image.size());
    }
    // A width of 0 with a real height gets past the test above and would divide by zero below.
    if (taille.width() == 0)
        return;
    const FormatPage &f = manuscrit()->format();
    const double largeur = fraction * (f.taille.width() - f.marges.left - f.marges.right);
    const double hauteur = taille.height() * largeur / taille.width();
    // A new attachment is made because the old one is shared and must keep its size for undo. The
    // new pointer also makes remplacerImageEnLigne drop a retouch started on the old one.
    auto nouvelle = std::make_shared<TextAttachment>(*piece);
    nouvelle->bounds = QSizeF(largeur, hauteur);
    remplacerPieceJointe(z, plage.location, nouvelle, nomAction("Taille de l'image"));
    // The picture is selected again so that further image commands still find it.
    if (ZoneTexte *zone = zoneActive())
        zone->setSelectedRange(plage);
    actualiserEtat();
}
