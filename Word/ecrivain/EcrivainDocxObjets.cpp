// Floating objects and pictures of the .docx writer.
//
// Floating objects (pictures, text boxes, preset shapes) are written as anchored
// DrawingML drawings (wp:anchor) in a run of the paragraph that holds their anchor
// character; text boxes and shapes use the wordprocessingShape vocabulary behind a
// markup-compatibility choice, pictures the DrawingML picture vocabulary. Inline
// pictures (attachment characters) are written as wp:inline drawings. Image data
// is stored as package media: PNG, JPEG, GIF, BMP and TIFF as they are, any other
// format decoded and stored as PNG; a picture whose bytes are neither one of those
// formats nor decodable stops the save with an error, so no picture is ever lost
// without the user knowing.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/FormatsImages.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/modele/ErreurWord.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/SvgDecoding.h"
#include "platform/text/TextAttachment.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace EcrivainDocx {

namespace {

const QLatin1String EspaceImage("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QLatin1String EspaceForme("http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
const QLatin1String EspaceSvg("http://schemas.microsoft.com/office/drawing/2016/SVG/main");

// The opening of a drawing holding that blip: the namespace of an SVG extension declared on it,
// where a drawing kept as it came declares it when written again.
QString debutDessin(const QString &blip)
{
    return blip.contains(QLatin1String("<asvg:")) ? QLatin1String("<w:drawing xmlns:asvg=\"") + EspaceSvg + QLatin1String("\">")
                                                   : QStringLiteral("<w:drawing>");
}


// An image re-encoded as PNG, or empty when that fails.
QByteArray versPNG(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer tampon(&png);
    if (!tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, "PNG"))
        return QByteArray();
    return png;
}

[[noreturn]] void imageNonEnregistrable()
{
    throw ErreurWord(CodeDocx::ImageNonEnregistrable,
                     texteWord("une image du document ne peut pas être enregistrée : son format n’est pas reconnu"));
}

// The bytes to store and their extension for the bytes of a picture: those of the
// formats a package holds as they are (PNG, JPEG, GIF, BMP, TIFF: the very bytes that
// came, an animation or a palette kept), anything else decoded (or taken as `image`
// when given) and re-encoded as PNG. Throws when the picture cannot be stored at all.
std::pair<QByteArray, QString> donneesImage(const QByteArray &octets, const QImage &dejaDecodee = QImage())
{
    if (const std::optional<QString> extension = FormatsImages::telleQuelle(octets))
        return {octets, *extension};
    const QImage image = dejaDecodee.isNull() ? ImageDecoding::decode(octets) : dejaDecodee;
    const QByteArray png = versPNG(image);
    if (!png.isEmpty())
        return {png, QStringLiteral("png")};
    imageNonEnregistrable();
}

// The a:xfrm of a drawing of that size, turned by rotation degrees clockwise (in
// 60000ths of a degree; none written when it rounds to 0).
QString transformation(qint64 cx, qint64 cy, double rotation = 0)
{
    const qint64 rot = arrondi(TextAttachment::normalizedRotation(rotation) * 60000.0, 0) % 21600000;
    const QString tourne = rot > 0 ? QLatin1String(" rot=\"") + QString::number(rot) + QLatin1Char('"') : QString();
    return QLatin1String("<a:xfrm") + tourne + QLatin1String("><a:off x=\"0\" y=\"0\"/><a:ext cx=\"") + QString::number(cx)
        + QLatin1String("\" cy=\"") + QString::number(cy) + QLatin1String("\"/></a:xfrm>");
}

bool memeDecalage(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || std::fabs(*a - *b) < 0.01);
}

// Whether an object is as it was read: of its size, where it stood (by its offsets while it
// follows its column or paragraph, else on its page), wrapped and showing alike (a text box's
// text aside: the model's is written in it).
bool commeLu(const ObjetFlottant &o, const ObjetFlottant &lu)
{
    const auto proche = [](double a, double b) { return std::fabs(a - b) < 0.01; };
    const auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&o.contenu);
    const auto *texteLu = std::get_if<ObjetFlottant::ContenuTexte>(&lu.contenu);
    const bool memeContenu = texte || texteLu
                                 ? texte && texteLu && texte->fond == texteLu->fond && texte->bordure == texteLu->bordure
                                 : o.contenu == lu.contenu;
    return memeContenu && proche(o.cadre.width(), lu.cadre.width()) && proche(o.cadre.height(), lu.cadre.height())
        && memeDecalage(o.depuisColonne, lu.depuisColonne) && (o.depuisColonne || proche(o.cadre.x(), lu.cadre.x()))
        && memeDecalage(o.depuisParagraphe, lu.depuisParagraphe)
        && (o.depuisParagraphe || proche(o.cadre.y(), lu.cadre.y())) && o.habillage == lu.habillage
        && o.hautEtBas == lu.hautEtBas && o.ecartsTexte == lu.ecartsTexte
        && o.alignementParagraphe == lu.alignementParagraphe;
}

} // namespace

qint64 emu(double points)
{
    return arrondi(points * UnitesDocx::EmuParPoint, 0);
}

QString remplissageXML(const std::optional<QColor> &couleur)
{
    if (couleur && couleur->isValid() && couleur->alphaF() > 0) {
        if (const auto h = hexa(*couleur))
            return QLatin1String("<a:solidFill><a:srgbClr val=\"") + *h + QLatin1String("\"/></a:solidFill>");
    }
    return QStringLiteral("<a:noFill/>");
}

QString traitXML(const std::optional<QColor> &couleur, double epaisseur)
{
    if (couleur && couleur->isValid() && couleur->alphaF() > 0 && hexa(*couleur)) {
        const double w = std::max(fini(epaisseur, 0.25), 0.25);
        return QLatin1String("<a:ln w=\"") + QString::number(emu(w)) + QLatin1String("\">") + remplissageXML(couleur)
            + QLatin1String("</a:ln>");
    }
    return QStringLiteral("<a:ln><a:noFill/></a:ln>");
}

QString Redaction::contenuZoneTexte(const AttributedString &texte, double largeur, Partie &partie)
{
    Contexte contexte;
    contexte.styleParDefaut = QStringLiteral("Normal");
    contexte.largeur = std::max(fini(largeur, 0) - 14.4, 18.0);
    contexte.corps = false;
    const auto paragraphes = decouperParagraphes(texte);
    const TexteEmboite emboite(*this);
    const QString contenu = ecrireBlocs(texte, paragraphes, 0, int(paragraphes.size()), 0, partie, contexte);
    return contenu.isEmpty() ? QStringLiteral("<w:p/>") : contenu;
}

std::optional<QString> Redaction::ecrireObjet(const ObjetFlottant &objet, Partie &partie)
{
    // Left as it was read: the drawing as it came, a text box's text as the model holds it
    // (written once, in each form of the box).
    if (objet.dessinLu && objet.dessinLu->xml && objet.dessinLu->objet && commeLu(objet, *objet.dessinLu->objet)) {
        const auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&objet.contenu);
        std::optional<QString> contenu;
        const QString xml = xmlConserve(*objet.dessinLu->xml, partie, [&] {
            if (!contenu)
                contenu = texte ? contenuZoneTexte(texte->texte, objet.cadre.width(), partie) : QStringLiteral("<w:p/>");
            return *contenu;
        });
        return QLatin1String("<w:r>") + xml + QLatin1String("</w:r>");
    }

    const int n = ++idDessin;
    const qint64 cx = std::max<qint64>(0, emu(objet.cadre.width()));
    const qint64 cy = std::max<qint64>(0, emu(objet.cadre.height()));

    const std::array<qint64, 4> ecarts = objet.ecartsTexte.value_or(std::array<qint64, 4>{0, 0, 114300, 114300});
    QString ancre = QLatin1String("<wp:anchor distT=\"") + QString::number(ecarts[0]) + QLatin1String("\" distB=\"")
        + QString::number(ecarts[1]) + QLatin1String("\" distL=\"") + QString::number(ecarts[2])
        + QLatin1String("\" distR=\"") + QString::number(ecarts[3]) + QLatin1String("\" simplePos=\"0\" relativeHeight=\"")
        + QString::number(qint64(251658240) + qint64(1024) * n) + QLatin1String("\" behindDoc=\"")
        + QLatin1String(objet.habillage == ObjetFlottant::Habillage::derriere ? "1" : "0")
        + QLatin1String("\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>");
    // Each axis as the file gave it while the object stands where it was read, else from the
    // page, or from its column and paragraph when it follows them.
    const auto &lue = objet.positionLue;
    if (lue && memeDecalage(objet.depuisColonne, lue->depuisColonne)
        && (objet.depuisColonne || std::fabs(objet.cadre.x() - lue->x) < 0.01)) {
        ancre += lue->horizontal->xmlBrut();
    } else {
        if (objet.depuisColonne)
            ancre += QLatin1String("<wp:positionH relativeFrom=\"column\"><wp:posOffset>")
                + QString::number(emu(*objet.depuisColonne));
        else
            ancre += QLatin1String("<wp:positionH relativeFrom=\"page\"><wp:posOffset>") + QString::number(emu(objet.cadre.x()));
        ancre += QLatin1String("</wp:posOffset></wp:positionH>");
    }
    if (lue && memeDecalage(objet.depuisParagraphe, lue->depuisParagraphe)
        && (objet.depuisParagraphe || std::fabs(objet.cadre.y() - lue->y) < 0.01)) {
        ancre += lue->vertical->xmlBrut();
    } else {
        // (A frame aligned in its paragraph stands where the pages last placed it.)
        if (objet.depuisParagraphe && !(objet.alignementParagraphe > 0))
            ancre += QLatin1String("<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>")
                + QString::number(emu(*objet.depuisParagraphe));
        else
            ancre += QLatin1String("<wp:positionV relativeFrom=\"page\"><wp:posOffset>") + QString::number(emu(objet.cadre.y()));
        ancre += QLatin1String("</wp:posOffset></wp:positionV>");
    }
    ancre += QLatin1String("<wp:extent cx=\"") + QString::number(cx) + QLatin1String("\" cy=\"") + QString::number(cy)
        + QLatin1String("\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>");
    if (objet.habillage != ObjetFlottant::Habillage::autour)
        ancre += QLatin1String("<wp:wrapNone/>");
    else if (objet.hautEtBas)
        ancre += QLatin1String("<wp:wrapTopAndBottom/>");
    else
        ancre += QLatin1String("<wp:wrapSquare wrapText=\"bothSides\"/>");
    const QString X = transformation(cx, cy);

    if (const auto *texte = std::get_if<ObjetFlottant::ContenuTexte>(&objet.contenu)) {
        const QString contenu = contenuZoneTexte(texte->texte, objet.cadre.width(), partie);
        ancre += QLatin1String("<wp:docPr id=\"") + QString::number(n) + QLatin1String("\" name=\"Zone de texte ")
            + QString::number(n) + QLatin1String("\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"")
            + EspaceForme + QLatin1String("\"><wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr>") + X
            + QLatin1String("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>") + remplissageXML(texte->fond)
            + traitXML(texte->bordure, 0.75) + QLatin1String("</wps:spPr><wps:txbx><w:txbxContent>") + contenu
            + QLatin1String("</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" "
                            "lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" anchor=\"t\" anchorCtr=\"0\">"
                            "<a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor>");
        return QLatin1String("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>") + ancre
            + QLatin1String("</w:drawing></mc:Choice></mc:AlternateContent></w:r>");
    }

    if (const auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&objet.contenu)) {
        const char *prst = "rect";
        switch (forme->forme) {
        case ObjetFlottant::Forme::rectangle: prst = "rect"; break;
        case ObjetFlottant::Forme::rectangleArrondi: prst = "roundRect"; break;
        case ObjetFlottant::Forme::ellipse: prst = "ellipse"; break;
        case ObjetFlottant::Forme::ligne: prst = "line"; break;
        case ObjetFlottant::Forme::fleche: prst = "rightArrow"; break;
        }
        const QString fond = forme->forme == ObjetFlottant::Forme::ligne ? QStringLiteral("<a:noFill/>")
                                                                         : remplissageXML(forme->remplissage);
        ancre += QLatin1String("<wp:docPr id=\"") + QString::number(n) + QLatin1String("\" name=\"Forme ")
            + QString::number(n) + QLatin1String("\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"")
            + EspaceForme + QLatin1String("\"><wps:wsp><wps:cNvSpPr/><wps:spPr>") + X
            + QLatin1String("<a:prstGeom prst=\"") + QLatin1String(prst) + QLatin1String("\"><a:avLst/></a:prstGeom>")
            + fond + traitXML(forme->trait, forme->epaisseur)
            + QLatin1String("</wps:spPr><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" anchor=\"ctr\" "
                            "anchorCtr=\"0\"><a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic>"
                            "</wp:anchor>");
        return QLatin1String("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>") + ancre
            + QLatin1String("</w:drawing></mc:Choice></mc:AlternateContent></w:r>");
    }

    const auto &image = std::get<ObjetFlottant::ContenuImage>(objet.contenu);
    const QString XI = transformation(cx, cy, image.rotation);
    if (image.donnees.isEmpty())
        return std::nullopt; // no picture at all: nothing to store
    QString nom;
    const QString blip = blipImage(image.donnees, QImage(), partie, nom);

    QString recadrage;
    const EdgeInsets &c = image.recadrage;
    auto coupe = [](double v) { return std::isfinite(v) && std::fabs(v) > 0.00001; };
    if (coupe(c.top) || coupe(c.left) || coupe(c.bottom) || coupe(c.right)) {
        auto cent = [](double v) { return QString::number(arrondi(v * 100000.0, 0)); };
        recadrage = QLatin1String("<a:srcRect l=\"") + cent(c.left) + QLatin1String("\" t=\"") + cent(c.top)
            + QLatin1String("\" r=\"") + cent(c.right) + QLatin1String("\" b=\"") + cent(c.bottom) + QLatin1String("\"/>");
    }
    ancre += QLatin1String("<wp:docPr id=\"") + QString::number(n) + QLatin1String("\" name=\"Image ") + QString::number(n)
        + QLatin1String("\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                        "<a:graphic><a:graphicData uri=\"")
        + EspaceImage + QLatin1String("\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"") + QString::number(n)
        + QLatin1String("\" name=\"") + nom + QLatin1String("\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>") + blip
        + recadrage + QLatin1String("<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>") + XI
        + QLatin1String("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                        "</a:graphic></wp:anchor>");
    return QLatin1String("<w:r>") + debutDessin(blip) + ancre + QLatin1String("</w:drawing></w:r>");
}

std::optional<QString> Redaction::ecrireImage(const TextAttachment &piece, Partie &partie)
{
    const QByteArray &contenu = piece.contents;
    if (contenu.isEmpty())
        return std::nullopt; // an attachment without data: nothing to store
    const QImage image = FormatsImages::telleQuelle(contenu) ? QImage() : piece.image();

    QSizeF taille = piece.bounds;
    if (!(taille.width() > 0) || !(taille.height() > 0)) {
        const QSizeF propre = piece.image().isNull() ? QSizeF() : QSizeF(piece.image().size());
        taille = (propre.width() > 0 && propre.height() > 0) ? propre : QSizeF(100, 100);
    }
    const qint64 cx = std::max<qint64>(0, emu(taille.width()));
    const qint64 cy = std::max<qint64>(0, emu(taille.height()));

    QString nom;
    const QString blip = blipImage(contenu, image, partie, nom);
    const int n = ++idDessin;

    return debutDessin(blip) + QLatin1String("<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"")
        + QString::number(cx) + QLatin1String("\" cy=\"") + QString::number(cy)
        + QLatin1String("\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"") + QString::number(n)
        + QLatin1String("\" name=\"Image ") + QString::number(n)
        + QLatin1String("\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                        "<a:graphic><a:graphicData uri=\"")
        + EspaceImage + QLatin1String("\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"") + QString::number(n)
        + QLatin1String("\" name=\"") + nom + QLatin1String("\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>") + blip
        + QLatin1String("<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>")
        + transformation(cx, cy, piece.rotation)
        + QLatin1String("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                        "</a:graphic></wp:inline></w:drawing>");
}

QString Redaction::blipImage(const QByteArray &octets, const QImage &image, Partie &partie, QString &nom)
{
    const bool svg = !FormatsImages::telleQuelle(octets) && SvgDecoding::looksLikeSvg(octets);
    const auto [stockes, extension] = donneesImage(octets, image);
    nom = media(stockes, extension);
    const QString r = partie.relation(QStringLiteral("image"), QLatin1String("media/") + nom);
    if (!svg)
        return QLatin1String("<a:blip r:embed=\"") + r + QLatin1String("\"/>");
    const QString rSvg = relationMedia(octets, QStringLiteral("svg"), partie);
    return QLatin1String("<a:blip r:embed=\"") + r
        + QLatin1String("\"><a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
                        "r:embed=\"")
        + rSvg + QLatin1String("\"/></a:ext></a:extLst></a:blip>");
}

} // namespace EcrivainDocx
