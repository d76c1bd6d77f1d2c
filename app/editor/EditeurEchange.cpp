// The editor's side of the exchanges with other programs: the clipboard's other formats and
// drops, turned into text by EchangeTexte and put in through the editor's own insertion.

#include "app/editor/Editeur.h"

#include "app/editor/EchangeTexte.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <QMimeData>

// The caller supplies the typing attributes, column size and paragraph-start flag; unlike deposer,
// nothing here reads the selection or changes the text.
std::optional<AttributedString> Editeur::contenuExterieur(const QMimeData *donnees, const Attributes &frappe,
                                                          QSizeF colonne, bool debutParagraphe) const
{
    return EchangeTexte::depuisDonnees(donnees, frappe, colonne, debutParagraphe);
}

// Adds to the formats donnees already holds; a null donnees or an empty passage leaves it
// untouched.
void Editeur::completerCopie(QMimeData *donnees, const AttributedString &passage) const
{
    if (!donnees || passage.length() == 0)
        return;
    donnees->setHtml(EchangeTexte::versHtml(passage));
    donnees->setText(EchangeTexte::texteBrut(passage));
    if (const QByteArray png = EchangeTexte::imageSeule(passage); !png.isEmpty())
        donnees->setData(QStringLiteral("image/png"), png);
}

bool Editeur::deposer(const QMimeData *donnees, QSizeF colonne)
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return false;
    const TextStorage &t = manuscrit()->texte();
    const int position = z->selectedRange().location;
    // The bounds are tested first, so characterAt never gets -1 or an index past the end. In
    // "ab\n", position 3 reads the break at 2 and gives true; position 1 reads "a" and gives
    // false.
    const bool debut = position <= 0 || position > t.length()
                       || AttributedString::isParagraphSeparator(t.characterAt(position - 1));
    // Data carrying the text view's private format is declined here: contenu stays empty and the
    // method returns false with nothing inserted.
    const std::optional<AttributedString> contenu =
        donnees && donnees->hasFormat(TextView::PrivateMimeType)
            ? std::nullopt
            : EchangeTexte::depuisDonnees(donnees, z->typingAttributes(), colonne, debut);
    if (!contenu)
        return false;
    // Only a lone attachment character counts as an image; a picture with text around it is
    // labelled "Déposer".
    const bool image = contenu->length() == 1 && contenu->attribute(Attr::Attachment, 0).isAttachment();
    insererTexte(*contenu, QCoreApplication::translate("Velmora", image ? "Image" : "Déposer"));
    return true;
}
