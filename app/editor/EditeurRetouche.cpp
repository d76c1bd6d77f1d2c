// The two retouches of the selected picture: the bytes of the floating or inline image go to a
// worker thread, and the result comes back to the main thread as one undo step (or a message).

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"

#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <variant>

namespace {

QString nomAction(const char *texte)
{
    return QCoreApplication::translate("Velmora", texte);
}

bool estPNG(const QByteArray &octets)
{
    return octets.startsWith("\x89PNG");
}

}  // namespace

QString Editeur::messageEchec(RetoucheImage::Echec echec)
{
    switch (echec) {
    case RetoucheImage::Echec::rienAChanger:
        return nomAction("Cette image est déjà bien réglée : il n'y a rien à corriger.");
    case RetoucheImage::Echec::aucunSujet:
        return nomAction("Aucun sujet n'a été trouvé sur cette image : le fond ne peut pas être enlevé.");
    case RetoucheImage::Echec::illisible:
        break;
    }
    return nomAction("Cette image n'a pas pu être retouchée.");
}

std::optional<QByteArray> Editeur::donneesImage(const TextAttachment &piece)
{
    // An attachment holds its picture as bytes only: they are the picture when they decode.
    if (!piece.contents.isEmpty() && !piece.image().isNull())
        return piece.contents;
    return std::nullopt;
}

void Editeur::retoucherImage(RetoucheImage::Sorte sorte)
{
    if (m_retoucheEnCours)
        return;
    const QString nom = sorte == RetoucheImage::Sorte::enleverFond ? nomAction("Enlever le fond")
                                                                    : nomAction("Améliorer l'image");
    if (const std::optional<ObjetFlottant> objet = objetActif()) {
        if (const auto *image = std::get_if<ObjetFlottant::ContenuImage>(&objet->contenu)) {
            const QUuid id = objet->id();
            lancerRetouche(sorte, image->donnees, [id, nom](Editeur &e, const QByteArray &octets) {
                e.remplacerImageObjet(id, octets, nom);
            });
            return;
        }
    }
    if (!m_imageSelectionnee)
        return;
    ZoneTexte *z = zoneActive();
    const Range sel = z ? z->selectedRange() : Range(0, 0);
    TextStorage &t = manuscrit()->texte();
    if (sel.location < 0 || sel.location >= t.length())
        return;
    const TextAttachmentPtr piece = t.attribute(Attr::Attachment, sel.location).attachment();
    if (!piece)
        return;
    const std::optional<QByteArray> octets = donneesImage(*piece);
    if (!octets)
        return;
    lancerRetouche(sorte, *octets, [sel, piece, nom](Editeur &e, const QByteArray &nouveaux) {
        e.remplacerImageEnLigne(sel, piece, nouveaux, nom);
    });
}

void Editeur::lancerRetouche(RetoucheImage::Sorte sorte, const QByteArray &octets,
                             std::function<void(Editeur &, const QByteArray &)> etape)
{
    setRetoucheEnCours(true);
    using Resultat = std::variant<QByteArray, RetoucheImage::Echec>;
    QPointer<Editeur> moi(this);
    // The bytes are an immutable copy; the worker touches nothing else and hands its result to
    // the main thread, where the editor may be gone by then.
    QThreadPool::globalInstance()->start([moi, sorte, octets = QByteArray(octets.constData(), octets.size()),
                                          etape = std::move(etape)] {
        Resultat resultat = RetoucheImage::Echec::illisible;
        try {
            resultat = RetoucheImage::retoucher(sorte, octets);
        } catch (RetoucheImage::Echec echec) {
            resultat = echec;
        } catch (...) {
            resultat = RetoucheImage::Echec::illisible;  // an error of the image analysis
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [moi, resultat = std::move(resultat), etape] {
                if (!moi)
                    return;
                moi->setRetoucheEnCours(false);
                if (const auto *nouveaux = std::get_if<QByteArray>(&resultat))
                    etape(*moi, *nouveaux);
                else
                    moi->setAvisImage(messageEchec(std::get<RetoucheImage::Echec>(resultat)));
            },
            Qt::QueuedConnection);
    });
}

void Editeur::remplacerImageObjet(const QUuid &id, const QByteArray &octets, const QString &nom)
{
    QList<ObjetFlottant> liste = manuscrit()->objets();
    for (ObjetFlottant &o : liste) {
        if (o.id() != id)
            continue;
        // The crop, the frame and the rest stay: the crop keeps its fractions of the new picture.
        if (auto *image = std::get_if<ObjetFlottant::ContenuImage>(&o.contenu))
            image->donnees = octets;
        break;
    }
    modifierObjets(liste, nom);
}

void Editeur::remplacerImageEnLigne(Range plage, const TextAttachmentPtr &piece, const QByteArray &octets,
                                    const QString &nom)
{
    TextStorage &t = manuscrit()->texte();
    // The text changed meanwhile (the picture deleted or replaced): the result is dropped.
    if (plage.location < 0 || plage.location >= t.length()
        || t.attribute(Attr::Attachment, plage.location).attachment() != piece)
        return;
    const QString type = TextAttachment::typeForFormat(estPNG(octets) ? "png" : "jpeg");
    // The displayed size and the rotation stay.
    auto nouvelle = std::make_shared<TextAttachment>(octets, type, piece->bounds);
    nouvelle->rotation = piece->rotation;
    remplacerPieceJointe(zoneActive(), plage.location, nouvelle, nom);
    if (ZoneTexte *z = zoneActive())
        z->setSelectedRange(plage);
    actualiserEtat();
}
